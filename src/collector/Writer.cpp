#include "collector/Writer.h"

#include <cstdio>
#include <vector>

namespace collector {

namespace {

// The longest a commit waits for more records to join it.
constexpr auto GatherWindow = std::chrono::microseconds(1000);

}  // namespace

Writer::Writer(Storage& storage, std::size_t maxBatch) : _storage(storage), _maxBatch(maxBatch) {
    _thread = std::thread([this] { Run(); });
}

Writer::~Writer() {
    Close();
}

Writer::Outcome Writer::Submit(const StoredRecord& record, std::chrono::milliseconds wait) {
    Pending p;
    p.Record = &record;
    std::unique_lock lock(_mutex);
    if (_closing) return Outcome::Closed;
    _queue.push_back(&p);
    _work.notify_one();
    if (p.Woken.wait_for(lock, wait, [&] { return p.Done; })) return p.Result;
    // Still queued: take it back, so the writer never reads a record whose owner has gone. Already taken by the
    // writer (it is in the transaction being committed): wait for that transaction, which ends by itself.
    for (auto it = _queue.begin(); it != _queue.end(); ++it) {
        if (*it == &p) {
            _queue.erase(it);
            return Outcome::TimedOut;
        }
    }
    p.Woken.wait(lock, [&] { return p.Done; });
    return p.Result == Outcome::Stored ? Outcome::Stored : Outcome::TimedOut;
}

void Writer::Close() {
    {
        std::lock_guard lock(_mutex);
        if (_closing && !_thread.joinable()) return;
        _closing = true;
    }
    _work.notify_one();
    if (_thread.joinable()) _thread.join();
}

void Writer::Run() {
    std::vector<Pending*> batch;
    std::vector<StoredRecord> records;
    std::size_t lastBatch = 0;
    for (;;) {
        {
            std::unique_lock lock(_mutex);
            _work.wait(lock, [&] { return !_queue.empty() || _closing; });
            if (_queue.empty()) return;  // closing, and nothing left to commit
            // Under load the answers of the last commit bring the next records back within a moment: waiting that
            // moment makes one commit of them instead of several small ones. A lone client never waits.
            if (lastBatch > 1 && !_closing)
                _work.wait_for(lock, GatherWindow, [&] { return _queue.size() >= lastBatch || _closing; });
            while (!_queue.empty() && batch.size() < _maxBatch) {
                batch.push_back(_queue.front());
                _queue.pop_front();
            }
        }
        records.clear();
        for (const Pending* p : batch) records.push_back(*p->Record);
        Outcome result = Outcome::Stored;
        try {
            _storage.Insert(records);
            if (!_healthy.exchange(true)) std::fprintf(stderr, "tarrowick-stats: the database stores again\n");
            _committed += records.size();
        } catch (const StorageError& e) {
            result = Outcome::Failed;
            // One line when the database starts failing, not one per batch.
            if (_healthy.exchange(false)) std::fprintf(stderr, "tarrowick-stats: cannot store records: %s\n", e.what());
        }
        {
            std::lock_guard lock(_mutex);
            for (Pending* p : batch) {
                p->Result = result;
                p->Done = true;
                p->Woken.notify_one();
            }
        }
        lastBatch = batch.size();
        batch.clear();
    }
}

}  // namespace collector
