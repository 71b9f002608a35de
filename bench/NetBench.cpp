// The main thread's share of an HTTPS send: each iteration posts one statistics record to a TLS server on
// 127.0.0.1 (Python's, with a certificate made for the run and trusted through a bundle that also holds the
// system's authorities, so the whole store is loaded as the game loads it) and polls it once a frame until it is
// done. The time reported is the longest single main-thread call of that send (Post or a poll): the frame time a
// send can add. Skipped when openssl or python3 is missing.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/net/HttpClient.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* ServerScript = R"(import http.server, ssl, sys
class H(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", "0")))
        self.send_response(200); self.send_header("Content-Length", "2"); self.end_headers(); self.wfile.write(b"{}")
    def log_message(self, *a): pass
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), H)
c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); c.load_cert_chain(sys.argv[1], sys.argv[2])
s.socket = c.wrap_socket(s.socket, server_side=True)
print(s.server_address[1], flush=True)
s.serve_forever()
)";

struct TlsServer {
    fs::path dir;
    pid_t pid = -1;
    int port = 0;
    TlsServer() {
        dir = fs::temp_directory_path() / ("trw-bench-tls-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
        const std::string make =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
            "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
            key + " -out " + cert + " > /dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return;
        std::ofstream(dir / "server.py") << ServerScript;
        {
            std::ofstream bundle(dir / "bundle.pem");
            bundle << std::ifstream("/etc/ssl/certs/ca-certificates.crt").rdbuf() << std::ifstream(cert).rdbuf();
        }
        int out[2];
        if (::pipe(out) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::execlp("python3", "python3", (dir / "server.py").c_str(), cert.c_str(), key.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        char line[32] = {};
        const ssize_t got = ::read(out[0], line, sizeof line - 1);
        ::close(out[0]);
        port = got > 0 ? std::atoi(line) : 0;
        eng::HttpClient::SetCaBundle((dir / "bundle.pem").string());
    }
    ~TlsServer() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        eng::HttpClient::SetCaBundle("");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

}  // namespace

static void BM_HttpsSendLongestMainThreadCall(benchmark::State& state) {
    TlsServer server;
    if (server.port <= 0) {
        state.SkipWithError("no TLS server (openssl and python3 are needed)");
        return;
    }
    const std::string url = "https://127.0.0.1:" + std::to_string(server.port) + "/api/game-stats";
    int answered = 0;
    for (auto _ : state) {
        double longest = 0.0;
        auto timed = [&](auto&& call) {
            const auto start = Clock::now();
            auto result = call();
            longest = std::max(longest, std::chrono::duration<double>(Clock::now() - start).count());
            return result;
        };
        auto request = timed([&] {
            return eng::HttpClient::Post(url, R"({"game":"tarrowick","score":57})",
                                         {{"Content-Type", "application/json"}}, 5.f);
        });
        while (!timed([&] { return request->Done(); })) std::this_thread::sleep_for(std::chrono::milliseconds(16));
        answered += request->Status() == 200 ? 1 : 0;
        state.SetIterationTime(longest);
    }
    state.counters["answered"] = answered;
}
BENCHMARK(BM_HttpsSendLongestMainThreadCall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
