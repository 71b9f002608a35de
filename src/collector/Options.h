#pragma once
// The collector's command line.
#include <optional>
#include <string>
#include <vector>

namespace collector {

struct Options {
    std::string Host = "127.0.0.1";
    int Port = 8787;
    std::string Database;                   // empty: the default SQLite file
    std::vector<std::string> AllowOrigins;  // empty: any origin ("*")
    std::string TlsCert;
    std::string TlsKey;
    std::string DashboardToken;  // empty: the read side answers only this machine
    std::string WebDir;          // empty: no game page; the dashboard is at /
    int RatePerMinute = 120;
    int MaxConnections = 256;
    int ReadTimeoutSec = 5;
    // SQLite: every commit flushed to the disk before it is acknowledged (true), or handed to the system, which
    // keeps it through a crash of the process but not of the machine (false, --sqlite-sync normal).
    bool SqliteFullSync = true;

    // Reads argv; on an error `error` says what is wrong. `help` is set by --help.
    static std::optional<Options> Parse(int argc, char** argv, std::string& error, bool& help);
    static const char* Usage();
};

}  // namespace collector
