/*
 * Keeps the game records in one SQLite file over two connections: batches, migrations and Execute
 * go through _writer, queries through _reader. Open has to run first, because it makes both
 * connections, brings the schema up to date and prepares the insert statement that each batch
 * reuses. Failures are thrown as StorageError with the file path in the message, after the
 * transaction they interrupt has been rolled back. _readMutex admits one Read at a time to the
 * reader connection; the writer connection has no lock here, so its callers must not overlap.
 */
#include "collector/SqliteStorage.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "collector/Schema.h"

namespace collector {

namespace {

// How long a statement waits for a lock that another process holds before it reports a failure.
constexpr int BusyTimeoutMs = 2000;

// Closes a statement when a scope ends, however it ends.
struct Statement {
    sqlite3_stmt* S = nullptr;
    ~Statement() { sqlite3_finalize(S); }
};

}  // namespace

SqliteStorage::SqliteStorage(std::string path, bool fullSync) : _path(std::move(path)), _fullSync(fullSync) {}

SqliteStorage::~SqliteStorage() {
    // The statement goes before the connection it belongs to. Null handles are ignored by all
    // three calls, so this also works when Open never ran or stopped half way.
    sqlite3_finalize(_insert);
    sqlite3_close_v2(_reader);
    sqlite3_close_v2(_writer);
}

std::string SqliteStorage::Describe() const {
    return "sqlite:" + _path;
}

void SqliteStorage::Fail(sqlite3* db, const std::string& what) {
    // sqlite3_errmsg tells of the latest call on the connection, so Fail must come before any
    // reset or rollback.
    throw StorageError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory") + " (" + _path + ")");
}

void SqliteStorage::Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied before sqlite3_free, because the buffer belongs to SQLite.
        const std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw StorageError(text + " (" + _path + ")");
    }
}

sqlite3* SqliteStorage::Connect(bool create) {
    sqlite3* db = nullptr;
    // With NOMUTEX SQLite does not lock the connection itself, so two threads must never use it at
    // once.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(_path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        // A failed open can still hand back a handle that needs closing; its message is copied
        // first because it dies with the handle.
        sqlite3_close_v2(db);
        throw StorageError("cannot open the database " + _path + ": " + message);
    }
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    return db;
}

void SqliteStorage::Open() {
    const std::filesystem::path parent = std::filesystem::path(_path).parent_path();
    // A bare file name such as "stats.db" has no parent and needs no folder.
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) throw StorageError("cannot create the folder of the database " + _path + ": " + ec.message());
    }
    _writer = Connect(true);
    // WAL: readers never wait for the writer. synchronous=FULL: a commit is on the disk before it returns, so an
    // acknowledged record survives a crash of the process and of the machine; NORMAL: a commit is in the system's
    // file cache, which survives the process (kill -9) but not a power cut.
    Exec(_writer, "PRAGMA journal_mode=WAL");
    Exec(_writer, _fullSync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    Exec(_writer, "PRAGMA foreign_keys=ON");
    // Reading and writing the file once proves it usable now, not at the first record.
    Migrate();
    // Prepared only after Migrate, since SQLite compiles a statement against the tables that exist
    // at that moment.
    if (sqlite3_prepare_v2(_writer, Schema::InsertRecord, -1, &_insert, nullptr) != SQLITE_OK)
        Fail(_writer, "cannot prepare the insert");
    // Opened without the create flag, so it relies on the writer having made the file.
    _reader = Connect(false);
}

void SqliteStorage::Migrate() {
    // IMMEDIATE takes the write lock before the version is read, so two processes starting
    // together cannot both apply the same migration.
    Exec(_writer, "BEGIN IMMEDIATE");
    try {
        Exec(_writer, Schema::VersionTable);
        int version = 0;
        {
            // Finalized at the end of this block, so no read is open on the connection while the
            // migrations change tables.
            Statement q;
            if (sqlite3_prepare_v2(_writer, "SELECT version FROM schema_version", -1, &q.S, nullptr) != SQLITE_OK)
                Fail(_writer, "cannot read the schema version");
            if (sqlite3_step(q.S) == SQLITE_ROW) version = sqlite3_column_int(q.S, 0);
        }
        if (version > Schema::NewestVersion())
            throw StorageError("the database " + _path + " is at schema version " + std::to_string(version) +
                               ", newer than this collector knows (" + std::to_string(Schema::NewestVersion()) + ")");
        for (const Migration& m : Schema::Migrations()) {
            // At version 2 with migrations 1, 2 and 3, only 3 runs. The list must ascend: a lower
            // version placed after a higher one would be skipped.
            if (m.Version <= version) continue;
            Exec(_writer, m.Sqlite);
            version = m.Version;
        }
        Exec(_writer, "DELETE FROM schema_version");
        const std::string set = "INSERT INTO schema_version (version) VALUES (" + std::to_string(version) + ")";
        Exec(_writer, set.c_str());
        Exec(_writer, "COMMIT");
    } catch (...) {
        // Called directly instead of through Exec, so a failing rollback cannot replace the
        // exception being rethrown.
        sqlite3_exec(_writer, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteStorage::Insert(const std::vector<StoredRecord>& records) {
    Exec(_writer, "BEGIN IMMEDIATE");
    try {
        for (const StoredRecord& r : records) {
            const trw::StatsFields& f = r.Fields;
            // A statement that has been stepped must be reset before it takes new values. Old
            // bindings survive the reset, but all ten are overwritten for each record.
            sqlite3_reset(_insert);
            sqlite3_bind_int64(_insert, 1, r.ReceivedMs);
            // SQLITE_STATIC makes no copy, so this text must outlive the binding; the record's own
            // strings below are copied with SQLITE_TRANSIENT.
            sqlite3_bind_text(_insert, 2, trw::StatsFormat::Game, -1, SQLITE_STATIC);
            sqlite3_bind_int64(_insert, 3, f.Score);
            sqlite3_bind_int64(_insert, 4, f.Sliced);
            sqlite3_bind_int64(_insert, 5, f.MaxCombo);
            sqlite3_bind_text(_insert, 6, f.EndReason.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(_insert, 7, f.DurationSec);
            sqlite3_bind_text(_insert, 8, f.Platform.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(_insert, 9, f.Lang.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(_insert, 10, f.Build.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(_insert) != SQLITE_DONE) Fail(_writer, "cannot store a record");
        }
        sqlite3_reset(_insert);
        Exec(_writer, "COMMIT");
    } catch (...) {
        // Also reached when COMMIT fails, which can leave the transaction open; without the
        // rollback the next BEGIN would fail.
        sqlite3_reset(_insert);
        sqlite3_exec(_writer, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteStorage::Read(const std::function<void(const Selector& select)>& body) {
    // Held while body runs, so body must query through the selector it is given: calling Read or
    // Select on this storage again would lock the mutex twice.
    std::lock_guard lock(_readMutex);
    const Selector select = [this](const std::string& sql, const std::vector<long long>& params) {
        Statement q;
        if (sqlite3_prepare_v2(_reader, sql.c_str(), -1, &q.S, nullptr) != SQLITE_OK) Fail(_reader, "cannot read");
        // $1, $2 ... are named parameters to SQLite, numbered in the order they first appear: bind them by name.
        for (std::size_t i = 0; i < params.size(); ++i) {
            char name[24];
            std::snprintf(name, sizeof name, "$%zu", i + 1);
            // In "score / $2 ... received_ms >= $1", $2 appears first and gets index 1, so binding
            // by position would swap the values. A name the SQL does not use yields 0 and is
            // skipped.
            if (const int index = sqlite3_bind_parameter_index(q.S, name); index > 0)
                sqlite3_bind_int64(q.S, index, params[i]);
        }
        std::vector<Row> rows;
        int rc = 0;
        while ((rc = sqlite3_step(q.S)) == SQLITE_ROW) {
            Row row;
            const int n = sqlite3_column_count(q.S);
            for (int c = 0; c < n; ++c) {
                // The pointer is valid only until the next step, hence the copy; it is null for
                // NULL.
                const unsigned char* text = sqlite3_column_text(q.S, c);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
            }
            rows.push_back(std::move(row));
        }
        // Only SQLITE_DONE means the result is complete; after any other code the rows gathered so
        // far are dropped.
        if (rc != SQLITE_DONE) Fail(_reader, "cannot read");
        return rows;
    };
    // A plain BEGIN takes no snapshot yet; the first query does, and later ones share it until
    // COMMIT.
    Exec(_reader, "BEGIN");
    try {
        body(select);
    } catch (...) {
        sqlite3_exec(_reader, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    Exec(_reader, "COMMIT");
}

void SqliteStorage::Execute(const std::string& sql) {
    if (!_writer) throw StorageError("the database " + _path + " is not open");
    Exec(_writer, sql.c_str());
}

bool SqliteStorage::Ping() {
    try {
        // COUNT(*) gives one row even for an empty table, so this tests that the query ran, not
        // what it counted.
        return Select("SELECT COUNT(*) FROM schema_version", {}).size() == 1;
    } catch (const StorageError&) {
        return false;
    }
}

}  // namespace collector
