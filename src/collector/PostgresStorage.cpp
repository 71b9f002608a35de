/*
 * Keeps two connections to one database: the writer carries the migrations, the inserts and single
 * statements, the reader carries the read transactions, so a long read does not occupy the
 * connection that stores records. Open connects both and brings the schema up to date first. A
 * failed insert, read or statement drops its connection and the next use connects again, and
 * library exceptions are passed on as StorageError. Reads take turns on a mutex; the writer has
 * none, so Insert and Execute must not overlap.
 */
#include "collector/PostgresStorage.h"

#include <pqxx/pqxx>

#include <regex>

#include "collector/Schema.h"

namespace collector {

namespace {

// Every collector that starts at the same time takes this lock before it looks at the schema, so only one of
// them migrates.
constexpr long long MigrationLockKey = 0x7472770001LL;

}  // namespace

PostgresStorage::PostgresStorage(std::string url) : _url(std::move(url)) {}

PostgresStorage::~PostgresStorage() = default;

std::string PostgresStorage::Redacted(const std::string& url) {
    static const std::regex userinfo(R"(^(postgres(?:ql)?://[^:/@]*):[^@/]*@)");
    // Covers a password given as a parameter, up to the next &: "?password=pw&x=1" becomes
    // "?password=***&x=1".
    static const std::regex parameter(R"((password=)[^&]*)");
    return std::regex_replace(std::regex_replace(url, userinfo, "$1:***@"), parameter, "$1***");
}

std::string PostgresStorage::Describe() const {
    return Redacted(_url);
}

std::unique_ptr<pqxx::connection> PostgresStorage::Connect() {
    try {
        return std::make_unique<pqxx::connection>(_url);
    } catch (const std::exception& e) {
        // libpq's messages name the host and the user, never the password.
        throw StorageError("cannot connect to " + Redacted(_url) + ": " + e.what());
    }
}

void PostgresStorage::Open() {
    _writer = Connect();
    // A prepared statement belongs to its connection, so a new connection starts without it.
    _writerPrepared = false;
    try {
        Migrate(*_writer);
        _writer->prepare("insert_record", Schema::InsertRecord);
        _writerPrepared = true;
    } catch (const StorageError&) {
        throw;
    } catch (const std::exception& e) {
        throw StorageError("cannot prepare the database " + Redacted(_url) + ": " + e.what());
    }
    // Connected last, when the schema is committed. It needs no handler here, because Connect
    // already throws StorageError.
    _reader = Connect();
}

void PostgresStorage::Migrate(pqxx::connection& c) {
    // Everything below is one transaction: if a migration throws, w is destroyed without a commit
    // and PostgreSQL undoes the tables along with the version.
    pqxx::work w(c);
    // The lock lasts until this transaction ends, by commit or rollback. A second collector waits
    // here, then reads the version the first one left and skips the migrations already done.
    w.exec("SELECT pg_advisory_xact_lock(" + std::to_string(MigrationLockKey) + ")");
    w.exec(Schema::VersionTable);
    int version = 0;
    const pqxx::result r = w.exec("SELECT version FROM schema_version");
    // A new version table has no row; that counts as version 0, so all migrations run.
    if (!r.empty()) version = r[0][0].as<int>();
    if (version > Schema::NewestVersion())
        throw StorageError("the database " + Redacted(_url) + " is at schema version " + std::to_string(version) +
                           ", newer than this collector knows (" + std::to_string(Schema::NewestVersion()) + ")");
    for (const Migration& m : Schema::Migrations()) {
        if (m.Version <= version) continue;
        w.exec(m.Postgres);
        version = m.Version;
    }
    // Deleting and inserting, rather than updating, leaves exactly one row whether the table was
    // empty or not.
    w.exec("DELETE FROM schema_version");
    w.exec("INSERT INTO schema_version (version) VALUES (" + std::to_string(version) + ")");
    w.commit();
}

// A batch is one transaction, stored whole or not at all, so its records may be acknowledged only
// after this returns.
void PostgresStorage::Insert(const std::vector<StoredRecord>& records) {
    try {
        if (!_writer) {
            _writer = Connect();
            _writerPrepared = false;
        }
        // Execute can also make a new writer, and it does not prepare the insert; so the flag is
        // tested apart from the pointer.
        if (!_writerPrepared) {
            _writer->prepare("insert_record", Schema::InsertRecord);
            _writerPrepared = true;
        }
        pqxx::work w(*_writer);
        for (const StoredRecord& r : records) {
            const trw::StatsFields& f = r.Fields;
            // The arguments follow $1 to $10 of Schema::InsertRecord, and the two must change
            // together.
            w.exec_prepared("insert_record", r.ReceivedMs, trw::StatsFormat::Game, f.Score, f.Sliced, f.MaxCombo,
                            f.EndReason, f.DurationSec, f.Platform, f.Lang, f.Build);
        }
        w.commit();
    } catch (const StorageError&) {
        throw;
    } catch (const pqxx::in_doubt_error& e) {
        // The commit may or may not have happened: the records are not acknowledged, and the connection is
        // made again.
        _writer.reset();
        // Nothing here tries again: if the commit did happen, a second insert would store the
        // records twice.
        throw StorageError(std::string("commit in doubt: ") + e.what());
    } catch (const std::exception& e) {
        // A failed transaction may have left the connection broken: the next batch makes a new one.
        _writer.reset();
        throw StorageError(std::string("cannot store the records: ") + e.what());
    }
}

// All queries that body makes through select see one repeatable-read snapshot, so their figures
// agree while records keep arriving. select refers to the transaction on this stack frame and must
// not be kept after body returns. The mutex is held throughout, so body must not call Read again.
void PostgresStorage::Read(const std::function<void(const Selector& select)>& body) {
    std::lock_guard lock(_readMutex);
    try {
        if (!_reader) _reader = Connect();
        pqxx::transaction<pqxx::isolation_level::repeatable_read, pqxx::readwrite_policy::read_only> t(*_reader);
        const Selector select = [&t](const std::string& sql, const std::vector<long long>& params) {
            const pqxx::result r = t.exec_params(sql, pqxx::prepare::make_dynamic_params(params));
            std::vector<Row> rows;
            rows.reserve(r.size());
            for (const auto& dbRow : r) {
                Row row;
                // A NULL and an empty text both arrive as an empty string.
                for (const auto& field : dbRow) row.emplace_back(field.is_null() ? "" : field.c_str());
                rows.push_back(std::move(row));
            }
            return rows;
        };
        body(select);
        t.commit();
    } catch (const StorageError&) {
        throw;
    } catch (const std::exception& e) {
        // An ordinary exception thrown by body ends up here too and costs the connection, which
        // the next Read makes again.
        _reader.reset();
        throw StorageError(std::string("cannot read: ") + e.what());
    }
}

void PostgresStorage::Execute(const std::string& sql) {
    try {
        if (!_writer) {
            _writer = Connect();
            _writerPrepared = false;
        }
        // Without a transaction around it, a statement that PostgreSQL refuses inside one, such as
        // VACUUM, can run.
        pqxx::nontransaction n(*_writer);
        n.exec(sql);
    } catch (const StorageError&) {
        throw;
    } catch (const std::exception& e) {
        _writer.reset();
        throw StorageError(std::string("cannot run a statement: ") + e.what());
    }
}

bool PostgresStorage::Ping() {
    try {
        // A storage failure becomes false, so a health check needs no handler of its own.
        return Select("SELECT 1", {}).size() == 1;
    } catch (const StorageError&) {
        return false;
    }
}

}  // namespace collector
