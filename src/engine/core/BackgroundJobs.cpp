/*
 * Runs jobs one at a time in the order posted, on a single worker thread, and queues the finishing
 * step each returns until Poll runs it on the caller's thread. The mutex guards both queues and
 * the running count. On the web there is no worker, so Poll and FinishAll run the jobs themselves.
 */
#include "engine/core/BackgroundJobs.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"

namespace eng {

// Jobs still waiting are dropped and the one running is waited for, but finishing steps not yet
// polled never run. The flag is set under the lock so the worker cannot miss it between its check
// and its sleep.
BackgroundJobs::~BackgroundJobs() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        _waiting.clear();
    }
    _wake.notify_all();
    if (_worker.joinable()) _worker.join();
}

// An exception becomes a finishing step that logs it, so the line is written by whoever polls, not
// by the worker. The text is copied because the exception is gone by then.
BackgroundJobs::Finish BackgroundJobs::Run(const Job& job) {
    try {
        return job();
    } catch (const std::exception& e) {
        std::string what = e.what();
        return [what] { Log::Error(App::Tagged("a background job failed: ") + what); };
    } catch (...) {
        return [] { Log::Error(App::Tagged("a background job failed")); };
    }
}

void BackgroundJobs::Post(Job job) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _waiting.push_back(std::move(job));
#ifndef __EMSCRIPTEN__
        if (!_worker.joinable()) _worker = std::thread([this] { WorkerLoop(); });
#endif
    }
    _wake.notify_one();
}

void BackgroundJobs::WorkerLoop() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || !_waiting.empty(); });
        if (_stopping) return;
        Job job = std::move(_waiting.front());
        _waiting.pop_front();
        // Counted before the lock is released; otherwise FinishAll could find nothing waiting or
        // running while this job is under way.
        ++_running;
        lock.unlock();
        Finish finish = Run(job);
        job = nullptr;  // what the job held goes with it, off the main thread
        lock.lock();
        --_running;
        // A job without a finishing step still queues an empty one, because calling an empty
        // std::function throws, and so that it counts towards Poll's limit.
        if (finish)
            _done.push_back(std::move(finish));
        else
            _done.push_back([] {});
        _finished.notify_all();
    }
}

int BackgroundJobs::Poll(int maxFinished) {
#ifdef __EMSCRIPTEN__
    // No worker: one waiting job a frame runs here, before the finishing steps.
    if (!_waiting.empty() && static_cast<int>(_done.size()) < maxFinished) {
        Job job = std::move(_waiting.front());
        _waiting.pop_front();
        Finish finish = Run(job);
        _done.push_back(finish ? std::move(finish) : Finish([] {}));
    }
#endif
    int ran = 0;
    while (ran < maxFinished) {
        Finish finish;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_done.empty()) break;
            finish = std::move(_done.front());
            _done.pop_front();
        }
        finish();  // outside the lock: it may give more jobs
        ++ran;
    }
    return ran;
}

void BackgroundJobs::FinishAll() {
    for (;;) {
#ifdef __EMSCRIPTEN__
        while (!_waiting.empty()) {
            Job job = std::move(_waiting.front());
            _waiting.pop_front();
            Finish finish = Run(job);
            _done.push_back(finish ? std::move(finish) : Finish([] {}));
        }
#else
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _finished.wait(lock, [this] { return _waiting.empty() && _running == 0; });
        }
#endif
        // Outstanding is taken once, so steps posted meanwhile wait for the next round.
        Poll(Outstanding());
        if (Outstanding() == 0) return;  // a finishing step may have given another job
    }
}

// A job counts once wherever it stands: 2 waiting, 1 running and 3 done make 6.
int BackgroundJobs::Outstanding() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<int>(_waiting.size() + _done.size()) + _running;
}

}  // namespace eng
