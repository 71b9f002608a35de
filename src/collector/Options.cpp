/*
 * Turns the command line into an Options value in one pass from left to right. It starts from the
 * struct's defaults and the token in the environment, so a flag wins over both, and a later use of
 * a single-valued flag wins over an earlier one. Parse splits off an inline value, picks the
 * branch for the name and fetches the value through one shared lambda, while the helpers turn text
 * into checked numbers and a host with its port. The first mistake ends the pass with a message
 * and no options. The TLS pair is checked after the loop, because its halves may come in either
 * order.
 */
#include "collector/Options.h"

#include <charconv>
#include <cstdlib>

namespace collector {

namespace {

// The text has to be a number from its first character to its last: from_chars skips no blanks and
// takes no plus sign, and the check on end refuses leftovers, so "80" passes while " 80", "+80"
// and "80x" fail. A number too big for an int comes back as an error code. out is written only on
// success, so a refused value leaves the target as it was.
bool WholeNumber(const std::string& text, int lo, int hi, int& out) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < lo || n > hi) return false;
    out = n;
    return true;
}

// HOST:PORT, [IPV6]:PORT or :PORT (every interface).
bool HostAndPort(const std::string& text, std::string& host, int& port) {
    // The last colon splits, so an IPv6 host in brackets keeps its own colons. host is already
    // overwritten when the port is refused, which does no harm because Parse then drops the whole
    // Options.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) host = "0.0.0.0";
    return WholeNumber(text.substr(colon + 1), 0, 65535, port);
}

}  // namespace

// The defaults quoted in this text are typed by hand and must be kept in step with the
// initialisers in Options.
const char* Options::Usage() {
    return "usage: tarrowick-stats [options]\n"
           "Receives the game's statistics records, keeps them, and shows them on a dashboard.\n"
           "\n"
           "  --listen HOST:PORT      where to listen (default 127.0.0.1:8787; port 0 picks a free one)\n"
           "  --db PATH_OR_URL        a SQLite file, or postgresql://user@host/db\n"
           "                          (default $XDG_DATA_HOME/tarrowick-stats/stats.db)\n"
           "  --allow-origin ORIGIN   an origin whose pages may post records (repeatable; default any)\n"
           "  --tls-cert FILE         serve HTTPS with this certificate chain (PEM) ...\n"
           "  --tls-key FILE          ... and this private key (PEM)\n"
           "  --dashboard-token T     the dashboard's figures answer anyone who sends this token; without it they\n"
           "                          answer only this machine (also read from TRW_STATS_DASHBOARD_TOKEN)\n"
           "  --web DIR               serve the web game's folder at /; the dashboard moves to /dashboard/\n"
           "  --rate N                records a minute one client address may send (default 120; 0: no limit)\n"
           "  --max-connections N     connections served at once (default 256)\n"
           "  --read-timeout S        seconds a client may take to send a request, or stay idle (default 5)\n"
           "  --sqlite-sync full|normal  full (default): a record is on the disk before it is acknowledged;\n"
           "                          normal: in the system's hands, safe if the process dies, not if the machine "
           "does\n"
           "  --help                  this text\n";
}

std::optional<Options> Options::Parse(int argc, char** argv, std::string& error, bool& help) {
    Options o;
    help = false;
    // getenv gives null for an unset variable, and a std::string must not be assigned from null.
    if (const char* token = std::getenv("TRW_STATS_DASHBOARD_TOKEN")) o.DashboardToken = token;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::optional<std::string> value;
        // Only the first = splits, so a value may hold more of them: "--db=x?a=b" gives "--db" and
        // "x?a=b". An argument without the leading -- stays whole.
        if (const std::size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // Help ends the parse at once: later arguments are not looked at and the TLS pair is not
        // checked, so a caller has to test help before it uses the options.
        if (name == "--help" || name == "-h") {
            help = true;
            return o;
        }
        // Without an inline value this consumes the next argument by moving i, whatever it looks
        // like: "--db --web" makes "--web" the database. Each branch calls it once, since a second
        // call would swallow another argument.
        const auto next = [&]() -> std::optional<std::string> {
            if (value) return value;
            if (i + 1 < argc) return std::string(argv[++i]);
            error = name + " needs a value";
            return std::nullopt;
        };
        std::optional<std::string> v;
        if (name == "--listen") {
            if (!(v = next())) return std::nullopt;
            if (!HostAndPort(*v, o.Host, o.Port)) {
                error = "--listen wants HOST:PORT, not " + *v;
                return std::nullopt;
            }
        } else if (name == "--db") {
            if (!(v = next())) return std::nullopt;
            o.Database = *v;
        } else if (name == "--allow-origin") {
            if (!(v = next())) return std::nullopt;
            // An empty list already stands for any origin, so "*" adds no entry.
            if (*v != "*") o.AllowOrigins.push_back(*v);
        } else if (name == "--tls-cert") {
            if (!(v = next())) return std::nullopt;
            o.TlsCert = *v;
        } else if (name == "--tls-key") {
            if (!(v = next())) return std::nullopt;
            o.TlsKey = *v;
        } else if (name == "--dashboard-token") {
            if (!(v = next())) return std::nullopt;
            o.DashboardToken = *v;
        } else if (name == "--web") {
            if (!(v = next())) return std::nullopt;
            o.WebDir = *v;
        } else if (name == "--sqlite-sync") {
            if (!(v = next())) return std::nullopt;
            if (*v != "full" && *v != "normal") {
                error = "--sqlite-sync wants full or normal, not " + *v;
                return std::nullopt;
            }
            o.SqliteFullSync = *v == "full";
        } else if (name == "--rate" || name == "--max-connections" || name == "--read-timeout") {
            if (!(v = next())) return std::nullopt;
            // The three numeric options share one branch and differ in the field they fill and in
            // the lower bound. Only the rate may be 0, which switches the limit off; 0 connections
            // would mean a pool without a worker.
            int* target = name == "--rate"              ? &o.RatePerMinute
                          : name == "--max-connections" ? &o.MaxConnections
                                                        : &o.ReadTimeoutSec;
            const int lo = name == "--rate" ? 0 : 1;
            if (!WholeNumber(*v, lo, 1000000, *target)) {
                error = name + " wants a whole number from " + std::to_string(lo) + ", not " + *v;
                return std::nullopt;
            }
        } else {
            error = "unknown option " + name;
            return std::nullopt;
        }
    }
    // The two differ only when one is given without the other. Both empty means plain HTTP.
    if (o.TlsCert.empty() != o.TlsKey.empty()) {
        error = "--tls-cert and --tls-key go together";
        return std::nullopt;
    }
    return o;
}

}  // namespace collector
