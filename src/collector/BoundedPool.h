#pragma once
// The HTTP server's workers: a fixed number of threads, one connection each. When every worker is busy the server
// stops accepting until one is free, so further clients wait in the system's listen queue instead of piling up in
// memory: this is the connection limit.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

namespace collector {

class BoundedPool : public httplib::TaskQueue {
public:
    explicit BoundedPool(std::size_t workers);
    ~BoundedPool() override;
    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

private:
    void Work();

    std::mutex _mutex;
    std::condition_variable _jobReady;
    std::condition_variable _workerFree;
    std::deque<std::function<void()>> _jobs;
    std::size_t _idle = 0;
    bool _shutdown = false;
    std::vector<std::thread> _threads;
};

}  // namespace collector
