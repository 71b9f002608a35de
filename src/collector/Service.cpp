/*
 * Puts the collector behind HTTP. Bind builds the server, with or without TLS, sets its limits and
 * routes and takes the port; Run then serves until Stop. A posted record passes the rate limit and
 * the checks of type, size and format, then goes to the writer, whose outcome decides the status.
 * The summary is guarded by ReadAllowed, and so are the dashboard's files when no token is set.
 * Handlers run on several pool threads at once, so what they share must bear concurrent calls.
 */
#include "collector/Service.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "collector/BoundedPool.h"
#include "collector/DashboardFiles.h"
#include "collector/Summary.h"
#include "stats/StatsFormat.h"

namespace collector {

namespace {

// How long a browser may keep a preflight's answer.
constexpr int PreflightMaxAgeSec = 86400;
// How long a request waits for its record's commit before it answers 503.
constexpr auto CommitWait = std::chrono::seconds(10);
// Connections the system holds for the server while every worker is busy.
constexpr int ListenBacklog = 1024;
// The web page's statistics setting as it is built (none: records are only logged), and as this collector serves
// it: a path, which the page reads as its own origin.
constexpr const char* StatsMetaUnset = "<meta name=\"trw-stats\" content=\"\">";
// This path must stay equal to RecordPath, or the page's records would miss their route.
constexpr const char* StatsMetaHere = "<meta name=\"trw-stats\" content=\"/api/game-stats\">";

// The lambda takes unsigned char because tolower is undefined for negative values, which bytes
// above 127 have where char is signed. The length does not change, so ServeWeb can use a position
// found in the lowered copy on the original text.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    // Some character is not a blank here, so the second search finds one as well.
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

void JsonError(httplib::Response& res, int status, const std::string& message, const std::string& field = "") {
    nlohmann::json body = {{"error", message}};
    if (!field.empty()) body["field"] = field;
    res.status = status;
    res.set_content(body.dump() + "\n", "application/json");
}

// application/json, with at most a charset parameter, which must then be UTF-8.
bool IsJsonType(const std::string& header) {
    const std::string value = Lower(header);
    const std::size_t semi = value.find(';');
    // Without a semicolon semi is npos, and substr(0, npos) is the whole value.
    if (Trim(value.substr(0, semi)) != "application/json") return false;
    if (semi == std::string::npos) return true;
    std::stringstream params(value.substr(semi + 1));
    std::string param;
    // 'application/json; charset="UTF-8"' passes, since the value is already in lower case and the
    // quotes come off. "charset=latin1" and "version=1" are refused, while an empty piece, as
    // after a trailing semicolon, is passed over.
    while (std::getline(params, param, ';')) {
        param = Trim(param);
        if (param.empty()) continue;
        if (param.rfind("charset=", 0) != 0) return false;
        std::string charset = Trim(param.substr(8));
        if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"')
            charset = charset.substr(1, charset.size() - 2);
        if (charset != "utf-8" && charset != "utf8") return false;
    }
    return true;
}

// The last form is an IPv4 address mapped into IPv6, which is how a socket that serves both
// families reports a local IPv4 client.
bool IsLoopback(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

// Compares without stopping at the first difference, so the time taken says nothing about the token.
bool SameSecret(const std::string& a, const std::string& b) {
    // Unequal lengths settle the result here, yet the loop still runs over the whole of a. The
    // index wraps round b when b is shorter; for an empty b the divisor becomes 1, which avoids a
    // division by zero and reads the string's terminating NUL. An empty b matches nothing, not
    // even an empty a.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i % (b.size() ? b.size() : 1)]);
    return diff == 0 && !b.empty();
}

// Wall-clock time, because stored times must stay comparable after a restart, which a steady clock
// does not promise.
long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

const char* TypeOf(const std::string& path) {
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".wasm", "application/wasm"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
        {".md", "text/plain; charset=utf-8"},
        {".map", "application/json"},
        {".woff2", "font/woff2"},
        {".ogg", "audio/ogg"},
    };
    // Compares the end of the path, dot included, so "a.mjs" is not taken for ".js". An unknown
    // extension gets the general binary type.
    for (const auto& [ext, type] : types) {
        const std::string e = ext;
        if (path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0) return type;
    }
    return "application/octet-stream";
}

// Loads the file whole. out stays untouched when the file cannot be opened, and ServeWeb counts on
// that when it moves on from a packed copy to the original.
bool ReadFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// A file name with a content hash in it ("game.3f9a1c2b.wasm") never changes: it may be cached for a year.
bool IsHashedName(const std::string& name) {
    // Eight lower-case hex digits in a row are enough, wherever they stand: "3f9a1c2b" reaches 8,
    // while "deadbee.wasm" stops at 7 because the dot resets the run.
    int run = 0;
    for (char c : name) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) {
            if (++run >= 8) return true;
        } else {
            run = 0;
        }
    }
    return false;
}

// The listening socket, which the library keeps to itself (a protected member, reached through a derived name).
struct ListeningSocket : httplib::Server {
    // Naming the member through the derived struct gives access to it, but the pointer's type
    // belongs to httplib::Server, so it can be applied to a server that is no ListeningSocket.
    static int Of(httplib::Server& server) { return static_cast<int>((server.*(&ListeningSocket::svr_sock_)).load()); }
};

}  // namespace

Service::Service(const Options& options, Storage& storage, Writer& writer)
    : _options(options), _storage(storage), _writer(writer), _rate(options.RatePerMinute) {}

Service::~Service() = default;

// The wildcard host is no address to visit, so the loopback address stands in for it, and an IPv6
// host gets brackets to keep its colons apart from the port. _port is used instead of the option
// because port 0 becomes a real number only in Bind.
std::string Service::BaseUrl() const {
    const std::string host = _options.Host == "0.0.0.0"                     ? "127.0.0.1"
                             : _options.Host.find(':') != std::string::npos ? "[" + _options.Host + "]"
                                                                            : _options.Host;
    return std::string(_options.TlsCert.empty() ? "http" : "https") + "://" + host + ":" + std::to_string(_port);
}

bool Service::Bind(std::string& error) {
    if (!_options.TlsCert.empty()) {
        auto tls = std::make_unique<httplib::SSLServer>(_options.TlsCert.c_str(), _options.TlsKey.c_str());
        // A certificate or key that does not load raises no exception in the constructor; is_valid
        // has to be asked.
        if (!tls->is_valid()) {
            error = "cannot load the TLS certificate " + _options.TlsCert + " and key " + _options.TlsKey;
            return false;
        }
        _server = std::move(tls);
    } else {
        _server = std::make_unique<httplib::Server>();
    }
    const std::size_t workers = static_cast<std::size_t>(_options.MaxConnections);
    // The library calls this when it starts listening and then owns the pool. workers is captured
    // by value, because this frame is gone by then.
    _server->new_task_queue = [workers] { return new BoundedPool(workers); };
    _server->set_read_timeout(_options.ReadTimeoutSec, 0);
    _server->set_write_timeout(5, 0);
    // An idle kept-alive connection is cut off as soon as a half-sent request would be.
    _server->set_keep_alive_timeout(_options.ReadTimeoutSec);
    // The library closes a connection after a set number of requests; with a count this high it is
    // in practice the idle timeout that ends it.
    _server->set_keep_alive_max_count(1000000);
    // The library itself answers 413 to a larger body, and the error handler in Routes supplies
    // the text.
    _server->set_payload_max_length(MaxRecordBytes);
    _server->set_tcp_nodelay(true);
    Routes();
    if (_options.Port == 0) {
        // Returns the port the system picked, or a negative number on failure.
        _port = _server->bind_to_any_port(_options.Host);
        if (_port <= 0) {
            error = "cannot listen on " + _options.Host + " (any port)";
            return false;
        }
    } else {
        if (!_server->bind_to_port(_options.Host, _options.Port)) {
            error = "cannot listen on " + _options.Host + ":" + std::to_string(_options.Port) +
                    " (in use, or not an address of this machine)";
            return false;
        }
        _port = _options.Port;
    }
    // The library listens with a queue of 5 connections; many clients connecting at once would then wait for a
    // second for their retransmitted SYN. A deeper queue lets them wait for a free worker instead.
    ::listen(ListeningSocket::Of(*_server), ListenBacklog);
    return true;
}

void Service::Run() {
    // Blocks until Stop is called from elsewhere, and needs a Bind that succeeded.
    _server->listen_after_bind();
}

void Service::Stop() {
    // Before Bind there is no server yet, and then there is nothing to stop.
    if (_server) _server->stop();
}

void Service::AllowOrigin(const httplib::Request& req, httplib::Response& res) const {
    if (_options.AllowOrigins.empty()) {
        res.set_header("Access-Control-Allow-Origin", "*");
        return;
    }
    // Sent for unlisted origins as well: the answer depends on the origin, so a cache must not
    // reuse one origin's answer for another.
    res.set_header("Vary", "Origin");
    const std::string origin = req.get_header_value("Origin");
    // A listed origin is echoed back because the header can hold just one origin, not a list. For
    // others it is left out, and the browser keeps the answer from the page.
    if (std::find(_options.AllowOrigins.begin(), _options.AllowOrigins.end(), origin) != _options.AllowOrigins.end())
        res.set_header("Access-Control-Allow-Origin", origin);
}

void Service::Routes() {
    httplib::Server& s = *_server;
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The library also comes here for error statuses that a handler set itself; a body already
        // written by JsonError must stay.
        if (!res.body.empty()) return;
        const char* message = res.status == 413   ? "the record is larger than 4096 bytes"
                              : res.status == 404 ? "no such address"
                              : res.status == 400 ? "malformed request"
                                                  : "the request cannot be served";
        JsonError(res, res.status, message);
    });
    // An exception that leaves a handler becomes a plain 500, without its text.
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        JsonError(res, 500, "internal error");
    });

    s.Post(RecordPath, [this](const httplib::Request& req, httplib::Response& res) { Receive(req, res); });
    s.Options(RecordPath, [this](const httplib::Request& req, httplib::Response& res) { Preflight(req, res); });
    // Without these routes a GET here would fall through to the catch-all at the end and be
    // treated as a file or an unknown address.
    const auto notAllowed = [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Allow", "POST, OPTIONS");
        JsonError(res, 405, "records are sent with POST");
    };
    s.Get(RecordPath, notAllowed);
    s.Put(RecordPath, notAllowed);
    s.Patch(RecordPath, notAllowed);
    s.Delete(RecordPath, notAllowed);

    s.Get("/api/summary", [this](const httplib::Request& req, httplib::Response& res) { SummaryPage(req, res); });
    s.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) { Health(res); });

    // The routes below copy this lambda, since it is a local that ends with Routes while they live
    // on in the server.
    const auto dashboardFile = [this](const httplib::Request& req, httplib::Response& res, const std::string& name) {
        // With a token the page itself is public (it holds no figures); without one, it is for this machine only.
        if (_options.DashboardToken.empty() && !ReadAllowed(req, res)) return;
        if (!ServeEmbedded(name, res)) JsonError(res, 404, "no such address");
    };
    // A browser resolves a page's relative links under /dashboard/ only when the address ends in
    // the slash.
    s.Get("/dashboard", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/dashboard/"); });
    s.Get("/dashboard/", [dashboardFile](const httplib::Request& req, httplib::Response& res) {
        dashboardFile(req, res, "index.html");
    });
    s.Get(R"(/dashboard/(.+))", [dashboardFile](const httplib::Request& req, httplib::Response& res) {
        // The part after the prefix: "/dashboard/vendor/chart.umd.js" asks for
        // "vendor/chart.umd.js".
        dashboardFile(req, res, req.matches[1]);
    });
    // Must be registered last: the library takes the first matching route, and this pattern
    // matches every path.
    s.Get(R"(/(.*))", [this, dashboardFile](const httplib::Request& req, httplib::Response& res) {
        if (!_options.WebDir.empty())
            ServeWeb(req, res);
        else if (req.path == "/")
            dashboardFile(req, res, "index.html");
        else
            JsonError(res, 404, "no such address");
    });
}

void Service::Receive(const httplib::Request& req, httplib::Response& res) {
    // Set before any check, so that refusals carry the header too and a page can read why its
    // record was turned down.
    AllowOrigin(req, res);
    // Counted before the record is looked at, so malformed ones use up the allowance as well.
    if (!_rate.Allow(req.remote_addr)) {
        res.set_header("Retry-After", std::to_string(_rate.RetryAfterSeconds()));
        JsonError(res, 429, "too many records from this address; try again later");
        return;
    }
    if (!IsJsonType(req.get_header_value("Content-Type"))) {
        JsonError(res, 415, "the record must be sent as application/json");
        return;
    }
    if (req.body.size() > MaxRecordBytes) {
        JsonError(res, 413, "the record is larger than 4096 bytes");
        return;
    }
    StoredRecord record;
    // A result means a problem, whose field name goes back to the sender; no result means
    // record.Fields is filled.
    if (const auto problem = trw::StatsFormat::Read(req.body, record.Fields)) {
        JsonError(res, 400, problem->Message, problem->Field);
        return;
    }
    // The time comes from this machine's clock, not from the sender.
    record.ReceivedMs = NowMs();
    // Holds this worker until the outcome is known or CommitWait has passed, so that 204 is sent
    // only for a stored record.
    switch (_writer.Submit(record, CommitWait)) {
        case Writer::Outcome::Stored:
            res.status = 204;
            return;
        case Writer::Outcome::Closed:
            res.set_header("Retry-After", "5");
            JsonError(res, 503, "the collector is stopping");
            return;
        case Writer::Outcome::Failed:
        case Writer::Outcome::TimedOut:
            res.set_header("Retry-After", "5");
            JsonError(res, 503, "the database cannot store records now");
            return;
    }
}

void Service::Preflight(const httplib::Request& req, httplib::Response& res) {
    AllowOrigin(req, res);
    res.set_header("Access-Control-Allow-Methods", "POST");
    // A JSON body makes the browser ask before a cross-origin POST, and it sends the record only
    // if Content-Type is allowed here.
    res.set_header("Access-Control-Allow-Headers", "Content-Type");
    res.set_header("Access-Control-Max-Age", std::to_string(PreflightMaxAgeSec));
    res.status = 204;
}

// When this returns false the refusal is already written to res, so the caller just returns.
bool Service::ReadAllowed(const httplib::Request& req, httplib::Response& res) const {
    if (_options.DashboardToken.empty()) {
        if (IsLoopback(req.remote_addr)) return true;
        JsonError(res, 403, "the dashboard answers only this machine; start the collector with --dashboard-token");
        return false;
    }
    const std::string auth = req.get_header_value("Authorization");
    const std::string bearer = "Bearer ";
    if (auth.rfind(bearer, 0) == 0 && SameSecret(auth.substr(bearer.size()), _options.DashboardToken)) return true;
    // HTTP requires a 401 to name the scheme it expects.
    res.set_header("WWW-Authenticate", "Bearer");
    JsonError(res, 401, "the dashboard's figures need the token (Authorization: Bearer ...)");
    return false;
}

void Service::SummaryPage(const httplib::Request& req, httplib::Response& res) {
    if (!ReadAllowed(req, res)) return;
    int days = Summary::DefaultDays;
    if (req.has_param("days")) {
        const std::string text = req.get_param_value("days");
        // Five digits at most keep stoi within an int, 99999 being the largest. Other text, such
        // as "-3" or "7d", becomes 0, so the range check below refuses it with the same message.
        const bool digits = !text.empty() && text.size() <= 5 &&
                            std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        days = digits ? std::stoi(text) : 0;
        if (days < 1 || days > Summary::MaxDays) {
            JsonError(res, 400, "days must be a whole number from 1 to " + std::to_string(Summary::MaxDays), "days");
            return;
        }
    }
    try {
        // The whole text is built before res is touched, so a failed read leaves no partial
        // answer.
        res.set_content(Summary::Build(_storage, days, NowMs()).dump() + "\n", "application/json");
        res.set_header("Cache-Control", "no-store");
    } catch (const StorageError& e) {
        // The details go to the log only, as they may name the database's host and user.
        std::fprintf(stderr, "tarrowick-stats: cannot read the summary: %s\n", e.what());
        JsonError(res, 503, "the database cannot be read now");
    }
}

void Service::Health(httplib::Response& res) {
    const bool reads = _storage.Ping();
    nlohmann::json body = {{"status", reads ? "ok" : "unavailable"},
                           {"database", reads},
                           {"lastCommit", _writer.Healthy() ? "ok" : "failed"}};
    // Only reading decides the status. A failed last commit shows in the body while the answer
    // stays 200.
    res.status = reads ? 200 : 503;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump() + "\n", "application/json");
}

bool Service::ServeEmbedded(const std::string& name, httplib::Response& res) const {
    const EmbeddedFile* file = FindDashboardFile(name);
    // res is still untouched here, so the caller can write its own 404.
    if (!file) return false;
    res.set_content(reinterpret_cast<const char*>(file->Data), file->Size, TypeOf(name));
    // The browser may keep a copy but must ask before using it, so files of a newly built
    // collector are picked up.
    res.set_header("Cache-Control", "no-cache");
    res.set_header("X-Content-Type-Options", "nosniff");
    // Scripts and styles load only from this server and inline ones do not run; images may also be
    // data: URLs.
    res.set_header("Content-Security-Policy",
                   "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:");
    return true;
}

void Service::ServeWeb(const httplib::Request& req, httplib::Response& res) const {
    namespace fs = std::filesystem;
    std::string rel = req.path.substr(1);
    // "/" becomes "index.html" and "/docs/" becomes "docs/index.html".
    if (rel.empty() || rel.back() == '/') rel += "index.html";
    // Only plain names below the folder: no "..", no hidden files, no back-slashes or NULs.
    std::stringstream parts(rel);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part[0] == '.' || part.find('\\') != std::string::npos ||
            part.find('\0') != std::string::npos) {
            JsonError(res, 404, "no such address");
            return;
        }
    }
    std::error_code ec;
    const fs::path root = fs::canonical(_options.WebDir, ec);
    // Unlike canonical, this accepts a path that does not exist; is_regular_file below refuses it.
    const fs::path file = fs::weakly_canonical(root / rel, ec);
    // Symbolic links are resolved on both sides by now, so one that leads out of the folder is
    // refused. The paths are compared part by part, and rootEnd reaches the end only if every part
    // of root matched; a comparison of text would take "/srv/web2" for something inside
    // "/srv/web".
    const auto [rootEnd, fileIt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (ec || rootEnd != root.end() || !fs::is_regular_file(file, ec)) {
        JsonError(res, 404, "no such address");
        return;
    }
    const std::string name = file.filename().string();
    std::string body;
    // This branch returns before the packed copies are considered, because they would lack the
    // changed tag.
    if (name == "index.html") {
        // The page posts its records to this collector, its own origin.
        if (!ReadFile(file, body)) return JsonError(res, 500, "cannot read the page");
        // An unset tag is replaced. A tag written in some other way is left alone, so a page can
        // name another receiver. Only a page without the tag gets a new one.
        if (const std::size_t unset = body.find(StatsMetaUnset); unset != std::string::npos) {
            body.replace(unset, std::char_traits<char>::length(StatsMetaUnset), StatsMetaHere);
        } else if (body.find("name=\"trw-stats\"") == std::string::npos) {
            const std::size_t head = Lower(body).find("<head>");
            // 6 is the length of "<head>", so the tag goes right behind it, or to the very start
            // if there is no such tag.
            body.insert(head == std::string::npos ? 0 : head + 6, StatsMetaHere);
        }
        res.set_header("Cache-Control", "no-cache");
        res.set_content(body, TypeOf(name));
        return;
    }
    const std::string accepts = req.get_header_value("Accept-Encoding");
    const std::string type = TypeOf(name);
    // Text the HTTP library compresses by itself; the rest (the wasm, the asset package) goes out as the build's
    // compressed copies when the browser takes them.
    const bool compressedByLibrary = type.rfind("text/", 0) == 0 || type == "application/json" ||
                                     type == "image/svg+xml" || type == "application/javascript";
    // Brotli is tried before gzip, and the first copy that is accepted, present and readable wins:
    // for "game.wasm", "game.wasm.br" comes before "game.wasm.gz".
    for (const auto& [encoding, suffix] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
        if (compressedByLibrary) break;
        const fs::path packed = file.string() + suffix;
        if (accepts.find(encoding) != std::string::npos && fs::is_regular_file(packed, ec) && ReadFile(packed, body)) {
            res.set_header("Content-Encoding", encoding);
            break;
        }
    }
    // An empty body means no packed copy was taken, so the file itself is read.
    if (body.empty() && !ReadFile(file, body)) return JsonError(res, 500, "cannot read the file");
    // Sent with the uncompressed file too, so that a cache keeps the variants apart.
    res.set_header("Vary", "Accept-Encoding");
    res.set_header("Cache-Control", IsHashedName(name) ? "public, max-age=31536000, immutable" : "no-cache");
    // The type comes from the original name, not from the packed copy's: browsers compile wasm
    // while it loads only when it is labelled application/wasm.
    res.set_content(body, type);
}

}  // namespace collector
