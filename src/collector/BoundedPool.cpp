#include "collector/BoundedPool.h"

namespace collector {

BoundedPool::BoundedPool(std::size_t workers) {
    for (std::size_t i = 0; i < workers; ++i) _threads.emplace_back([this] { Work(); });
}

BoundedPool::~BoundedPool() {
    shutdown();
}

void BoundedPool::enqueue(std::function<void()> fn) {
    std::unique_lock lock(_mutex);
    // Called from the accepting thread: it waits here, not accepting, while no worker is free.
    _workerFree.wait(lock, [&] { return _idle > _jobs.size() || _shutdown; });
    _jobs.push_back(std::move(fn));
    _jobReady.notify_one();
}

void BoundedPool::shutdown() {
    {
        std::lock_guard lock(_mutex);
        if (_shutdown) return;
        _shutdown = true;
    }
    _jobReady.notify_all();
    _workerFree.notify_all();
    for (std::thread& t : _threads) t.join();
}

void BoundedPool::Work() {
    for (;;) {
        std::function<void()> fn;
        {
            std::unique_lock lock(_mutex);
            ++_idle;
            _workerFree.notify_one();
            _jobReady.wait(lock, [&] { return !_jobs.empty() || _shutdown; });
            --_idle;
            // Connections already accepted are still served when the server stops.
            if (_jobs.empty()) return;
            fn = std::move(_jobs.front());
            _jobs.pop_front();
        }
        fn();
    }
}

}  // namespace collector
