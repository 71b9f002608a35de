#pragma once
// BackgroundJobs: work taken off the main thread (decoding files, computing pictures), its result handed back.
//
// A job runs away from the main thread and returns the step that finishes it there (storing what it made, logging
// what went wrong). Poll, once a frame, runs the finishing steps of the jobs that are done, in the order the jobs
// were given, at most as many as asked for, so a frame takes in only what it can afford. Natively one worker
// thread, started with the first job, runs the jobs one after another; the web build has no threads, so there each
// Poll first runs one waiting job itself (a frame does at most one job's work).
//
// A job must not touch what the main thread changes meanwhile: give it copies, or only what stays as it is while
// the job runs. Destroying the queue waits for the job that is running and drops the rest, finished or not, so
// a finishing step never runs after its owner is gone. Every member but the constructor runs on the main thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace eng {

class BackgroundJobs {
public:
    using Finish = std::function<void()>;
    using Job = std::function<Finish()>;

    BackgroundJobs() = default;
    ~BackgroundJobs();
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    // Queues a job. A job that throws finishes by logging the error.
    void Post(Job job);
    // Runs the finishing steps of up to maxFinished jobs that are done, oldest first; returns how many ran.
    int Poll(int maxFinished);
    // Runs every job given so far (waiting for the worker natively) and all their finishing steps, now.
    void FinishAll();
    // Jobs given whose finishing step has not run yet.
    int Outstanding() const;

private:
    static Finish Run(const Job& job);
    void WorkerLoop();

    mutable std::mutex _mutex;
    std::condition_variable _wake;      // the worker: a job was given, or the queue stops
    std::condition_variable _finished;  // FinishAll: a job is done
    std::deque<Job> _waiting;
    std::deque<Finish> _done;
    int _running = 0;
    bool _stopping = false;
    std::thread _worker;
};

}  // namespace eng
