#pragma once
// The embedded database: one SQLite file in WAL mode, a writer connection and a reader connection, so reading the
// summary never waits for a commit.
#include <mutex>
#include <string>

#include "collector/Storage.h"

struct sqlite3;
struct sqlite3_stmt;

namespace collector {

class SqliteStorage : public Storage {
public:
    SqliteStorage(std::string path, bool fullSync);
    ~SqliteStorage() override;

    void Open() override;
    void Insert(const std::vector<StoredRecord>& records) override;
    void Read(const std::function<void(const Selector& select)>& body) override;
    void Execute(const std::string& sql) override;
    bool Ping() override;
    std::string Describe() const override;

private:
    sqlite3* Connect(bool create);
    void Migrate();
    void Exec(sqlite3* db, const char* sql);
    [[noreturn]] void Fail(sqlite3* db, const std::string& what);

    std::string _path;
    bool _fullSync;
    sqlite3* _writer = nullptr;
    sqlite3* _reader = nullptr;
    sqlite3_stmt* _insert = nullptr;
    std::mutex _readMutex;
};

}  // namespace collector
