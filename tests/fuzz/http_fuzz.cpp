// Answers of any content from a server on 127.0.0.1 to the statistics POST: the client completes every request,
// whatever comes back, without a crash or a hang.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "FuzzSupport.h"
#include "engine/net/HttpClient.h"

namespace {

int Listener(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        std::abort();
    port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Scratch();
    static int port = 0;
    static const int listener = Listener(port);
    auto request = eng::HttpClient::Post("http://127.0.0.1:" + std::to_string(port) + "/api/game-stats", "{}",
                                         {{"Content-Type", "application/json"}}, 2.f);
    // The server's side, on this thread: take the request, send the fuzzed answer, close.
    const int conn = ::accept(listener, nullptr, nullptr);
    if (conn >= 0) {
        char buffer[4096];
        const ssize_t got = ::recv(conn, buffer, sizeof buffer, 0);
        (void)got;
        for (size_t sent = 0; sent < size;) {
            const ssize_t n = ::send(conn, data + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        ::close(conn);
    }
    const auto start = std::chrono::steady_clock::now();
    while (!request->Done()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) std::abort();  // a hang
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return 0;
}
