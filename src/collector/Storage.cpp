/*
 * Holds what does not depend on one database: a single-query shortcut over Read, the choice of
 * implementation, and the default file path.
 */
#include "collector/Storage.h"

#include <cstdlib>
#include <filesystem>

#include "collector/PostgresStorage.h"
#include "collector/SqliteStorage.h"

namespace collector {

std::vector<Row> Storage::Select(const std::string& sql, const std::vector<long long>& params) {
    std::vector<Row> rows;
    Read([&](const Selector& select) { rows = select(sql, params); });
    return rows;
}

std::unique_ptr<Storage> MakeStorage(const std::string& database, bool sqliteFullSync) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test,
    // and a case-sensitive one.
    if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0)
        return std::make_unique<PostgresStorage>(database);
    return std::make_unique<SqliteStorage>(database, sqliteFullSync);
}

std::string DefaultDatabasePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative or empty XDG_DATA_HOME is ignored; without HOME too, the path starts at the
    // current directory.
    std::filesystem::path base = xdg && *xdg == '/' ? std::filesystem::path(xdg)
                                 : home && *home    ? std::filesystem::path(home) / ".local" / "share"
                                                    : std::filesystem::path(".");
    return (base / "tarrowick-stats" / "stats.db").string();
}

}  // namespace collector
