#pragma once
// Where the collector keeps the records: one interface over the embedded database (SQLite) and PostgreSQL, both
// with the same schema. A storage serves two callers at once: the one writer thread (Insert) and the readers
// (Select, Ping), each on a connection of its own.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "stats/StatsFormat.h"

namespace collector {

// One record as stored: when it arrived (milliseconds since 1970-01-01 UTC) and its fields.
struct StoredRecord {
    long long ReceivedMs = 0;
    trw::StatsFields Fields;
};

// A failure of the database, with a message fit for an operator.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Row = std::vector<std::string>;

class Storage {
public:
    virtual ~Storage() = default;
    // Connects, and brings the schema to the newest version. Throws StorageError.
    virtual void Open() = 0;
    // Stores every record in one transaction and returns once it is committed. Throws StorageError, and then
    // nothing of the batch is stored.
    virtual void Insert(const std::vector<StoredRecord>& records) = 0;
    // A query of the read side: the parameters are whole numbers bound as $1, $2, ...; every value comes back as
    // text ("" for NULL).
    using Selector = std::function<std::vector<Row>(const std::string& sql, const std::vector<long long>& params)>;
    // Runs `body` in one read-only snapshot, so every query it makes sees the same records. Throws StorageError.
    virtual void Read(const std::function<void(const Selector& select)>& body) = 0;
    // One query in a snapshot of its own.
    std::vector<Row> Select(const std::string& sql, const std::vector<long long>& params);
    // Runs statements on the writer's connection outside any batch (maintenance, tests). Throws StorageError.
    virtual void Execute(const std::string& sql) = 0;
    // The database answers a trivial query.
    virtual bool Ping() = 0;
    // What an operator reads in the log: the file, or the URL without its password.
    virtual std::string Describe() const = 0;
};

// postgresql:// or postgres:// URLs go to PostgreSQL, anything else is a SQLite file path. sqliteFullSync: see
// Options::SqliteFullSync.
std::unique_ptr<Storage> MakeStorage(const std::string& database, bool sqliteFullSync = true);

// The embedded database's default place: $XDG_DATA_HOME/tarrowick-stats/stats.db, or ~/.local/share/... .
std::string DefaultDatabasePath();

}  // namespace collector
