#pragma once
// PostgreSQL through libpqxx: the same schema as the embedded database, for several collectors that share one
// database behind a load balancer. A broken connection is dropped and made again at the next use.
#include <memory>
#include <mutex>
#include <string>

#include "collector/Storage.h"

#include <pqxx/connection>

namespace collector {

class PostgresStorage : public Storage {
public:
    explicit PostgresStorage(std::string url);
    ~PostgresStorage() override;

    void Open() override;
    void Insert(const std::vector<StoredRecord>& records) override;
    void Read(const std::function<void(const Selector& select)>& body) override;
    void Execute(const std::string& sql) override;
    bool Ping() override;
    std::string Describe() const override;

    // The URL with its password replaced by "***", for the log.
    static std::string Redacted(const std::string& url);

private:
    std::unique_ptr<pqxx::connection> Connect();
    void Migrate(pqxx::connection& c);

    std::string _url;
    std::unique_ptr<pqxx::connection> _writer;
    bool _writerPrepared = false;  // the insert is prepared on _writer
    std::unique_ptr<pqxx::connection> _reader;
    std::mutex _readMutex;
};

}  // namespace collector
