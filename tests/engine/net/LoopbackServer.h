/*
 * The constructor binds to a port picked by the system and listens before it starts the thread, so
 * a test may use Url() as soon as the object exists. The thread serves one connection at a time:
 * it polls, accepts, reads and parses one request, stores it under the mutex and only then
 * answers. A client that holds its answer can therefore already find its request in Received().
 * The destructor raises the stop flag, joins the thread and closes the listening socket last.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for the client's tests. It runs on its own thread (tests only), answers every
// request with a fixed status and records what it received. In the silent mode it listens but never accepts, so
// a client connects and then waits for an answer that never comes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

struct ReceivedRequest {
    std::string method;
    // The target exactly as sent, with any query string still attached.
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

class LoopbackServer {
public:
    enum class Mode { Answer, Silent };

    explicit LoopbackServer(int status = 200, Mode mode = Mode::Answer) : _status(status) {
        _listen = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, so servers in parallel tests do not collide;
        // getsockname then reads back the number chosen.
        address.sin_port = 0;
        ::bind(_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(_listen, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        ::listen(_listen, 16);
        // Started once every member exists, since Serve() uses _mutex and _received, which are
        // declared after _thread. Without a thread, the listen backlog alone still lets a client's
        // connect succeed.
        if (mode == Mode::Answer) _thread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        _stop = true;
        // Joining before the close keeps the thread from polling a descriptor that is already
        // closed. There is nothing to join in the silent mode.
        if (_thread.joinable()) _thread.join();
        ::close(_listen);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return _port; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
    // Returns a copy made under the lock, so the caller can walk it while the thread goes on
    // adding requests.
    std::vector<ReceivedRequest> Received() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _received;
    }

    // A port on which nothing listens (bound for a moment, then released).
    static int DeadPort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(s);
        return ntohs(address.sin_port);
    }

private:
    void Serve() {
        while (!_stop) {
            pollfd p{_listen, POLLIN, 0};
            // The 20 ms limit bounds how long the idle loop goes without looking at _stop.
            if (::poll(&p, 1, 20) <= 0) continue;
            const int client = ::accept(_listen, nullptr, nullptr);
            if (client < 0) continue;
            Handle(client);
            ::close(client);
        }
    }

    // Reads one request (headers, then Content-Length bytes of body) within half a second.
    void Handle(int client) {
        std::string data;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        size_t headerEnd = std::string::npos;
        size_t wanted = 0;
        ReceivedRequest request;
        while (std::chrono::steady_clock::now() < end && !_stop) {
            // The 4 is the length of the blank-line marker "\r\n\r\n". With headerEnd at 60 and a
            // Content-Length of 5, reading ends at 69 bytes; without that header wanted stays 0
            // and the head alone is enough.
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + wanted) break;
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buffer[4096];
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            data.append(buffer, static_cast<size_t>(got));
            // Searches all the data so far, because the marker may be split between two reads.
            // Once it is found the search stops, so the head is parsed only once.
            if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
                ParseHead(data.substr(0, headerEnd), request);
                if (auto it = request.headers.find("content-length"); it != request.headers.end())
                    wanted = std::stoul(it->second);
            }
        }
        // Without a complete head nothing is recorded or answered, and Serve() just closes the
        // connection. A body cut short by the deadline is still recorded.
        if (headerEnd == std::string::npos) return;
        request.body = data.substr(headerEnd + 4);
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _received.push_back(request);
        }
        const std::string body = "ok";
        const std::string answer = "HTTP/1.1 " + std::to_string(_status) +
                                   " Status\r\nContent-Length: " + std::to_string(body.size()) +
                                   "\r\nConnection: close\r\n\r\n" + body;
        ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
    }

    // For "POST /a?b=1 HTTP/1.1" the spaces are at 4 and 11, so the path is the 6 characters from
    // 5, "/a?b=1".
    static void ParseHead(const std::string& head, ReceivedRequest& out) {
        size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        const size_t a = first.find(' ');
        const size_t b = first.find(' ', a + 1);
        out.method = first.substr(0, a);
        out.path = first.substr(a + 1, b - a - 1);
        while (lineEnd != std::string::npos) {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line =
                head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            // lineEnd has already moved on, so skipping a line without a colon cannot loop
            // forever.
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon);
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            size_t v = colon + 1;
            while (v < line.size() && line[v] == ' ') ++v;
            // A repeated header overwrites the earlier one, so the last value stays.
            out.headers[name] = line.substr(v);
        }
    }

    int _listen = -1;
    int _port = 0;
    int _status;
    std::atomic<bool> _stop{false};
    std::thread _thread;
    std::mutex _mutex;
    std::vector<ReceivedRequest> _received;
};

}  // namespace nettest
