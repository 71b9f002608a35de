#pragma once
// The schema of the records, versioned: each migration moves a database from the version before it to its own.
// Both databases get the same tables and columns; only the spelling of a few types differs.
#include <vector>

namespace collector {

struct Migration {
    int Version;
    const char* Sqlite;
    const char* Postgres;
};

class Schema {
public:
    // The migrations in order; the newest version is the last one's.
    static const std::vector<Migration>& Migrations();
    static int NewestVersion();
    // The table that holds the version a database is at (one row).
    static constexpr const char* VersionTable = "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)";
    // The insert of one record, parameters $1..$10 in the order of the columns below.
    static constexpr const char* InsertRecord =
        "INSERT INTO game_records (received_ms, game, score, sliced, max_combo, end_reason, duration_sec, platform, "
        "lang, build) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)";
};

}  // namespace collector
