#pragma once
// The group commit: every request thread hands its record to the one writer thread and waits; the writer stores
// all records waiting at that moment in one transaction, and wakes each request once its record is committed (or
// the commit failed). So an answer of "stored" always follows the commit, and many records share one disk flush.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "collector/Storage.h"

namespace collector {

class Writer {
public:
    enum class Outcome { Stored, Failed, Closed, TimedOut };

    // maxBatch: the most records in one transaction.
    Writer(Storage& storage, std::size_t maxBatch = 1024);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Blocks until the record is committed (Stored), its transaction failed (Failed), the writer is closed
    // (Closed), or `wait` passed (TimedOut: it may still be committed later, but it was not acknowledged).
    Outcome Submit(const StoredRecord& record, std::chrono::milliseconds wait = std::chrono::seconds(10));
    // Stops taking records, commits what is already waiting, and ends the thread.
    void Close();
    // The last transaction committed (false after a failure, until the next success).
    bool Healthy() const { return _healthy.load(); }
    std::uint64_t Committed() const { return _committed.load(); }

private:
    struct Pending {
        const StoredRecord* Record = nullptr;
        Outcome Result = Outcome::Failed;
        bool Done = false;
        // Each waiting request has its own, so a commit wakes only the requests of its batch.
        std::condition_variable Woken;
    };
    void Run();

    Storage& _storage;
    std::size_t _maxBatch;
    std::mutex _mutex;
    std::condition_variable _work;
    std::deque<Pending*> _queue;
    bool _closing = false;
    std::atomic<bool> _healthy{true};
    std::atomic<std::uint64_t> _committed{0};
    std::thread _thread;
};

}  // namespace collector
