#pragma once
// The collector's HTTP side: receiving records, the CORS preflight, the summary, the dashboard, the health check
// and, with --web, the game's own page.
#include <memory>
#include <string>

#include "collector/Options.h"
#include "collector/RateLimiter.h"
#include "collector/Storage.h"
#include "collector/Writer.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace collector {

class Service {
public:
    static constexpr std::size_t MaxRecordBytes = 4096;
    static constexpr const char* RecordPath = "/api/game-stats";

    Service(const Options& options, Storage& storage, Writer& writer);
    ~Service();

    // Binds the address (and loads the TLS files); false with a message when it cannot.
    bool Bind(std::string& error);
    // The port actually bound (the chosen one for port 0).
    int Port() const { return _port; }
    std::string BaseUrl() const;
    // Serves until Stop; connections in flight are finished before it returns.
    void Run();
    void Stop();

private:
    void Routes();
    void Receive(const httplib::Request& req, httplib::Response& res);
    void Preflight(const httplib::Request& req, httplib::Response& res);
    void SummaryPage(const httplib::Request& req, httplib::Response& res);
    void Health(httplib::Response& res);
    bool ReadAllowed(const httplib::Request& req, httplib::Response& res) const;
    bool ServeEmbedded(const std::string& name, httplib::Response& res) const;
    void ServeWeb(const httplib::Request& req, httplib::Response& res) const;
    void AllowOrigin(const httplib::Request& req, httplib::Response& res) const;

    const Options& _options;
    Storage& _storage;
    Writer& _writer;
    RateLimiter _rate;
    std::unique_ptr<httplib::Server> _server;
    int _port = 0;
};

}  // namespace collector
