// Work off the main thread: where jobs and their finishing steps run, in which order, how many a Poll takes, and
// what a failing job or a queue destroyed mid-way leaves.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/BackgroundJobs.h"
#include "engine/core/Log.h"

using eng::BackgroundJobs;

namespace {
// Polls (at most `max` a call) until `want` finishing steps have run in all or a minute has passed.
int PollUntil(BackgroundJobs& jobs, int want, int max) {
    int ran = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The deadline turns a lost job into a wrong count for the caller to report, where the loop
    // would otherwise hang.
    while (ran < want && std::chrono::steady_clock::now() < deadline) {
        const int now = jobs.Poll(max);
        EXPECT_LE(now, max);
        ran += now;
        // Sleep just when nothing was ready, so that finished jobs are drained without delay.
        if (now == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ran;
}
}  // namespace

TEST(BackgroundJobs, JobsRunOffTheMainThreadAndFinishOnItInOrderAFewAPoll) {
    BackgroundJobs jobs;
    const std::thread::id main = std::this_thread::get_id();
    std::vector<int> finished;
    // Atomic because the jobs count it up away from the main thread. The finished list needs no
    // lock, as it is touched in finishing steps, which run on the main thread.
    std::atomic<int> offMain{0};
    for (int i = 0; i < 6; ++i) {
        // i is captured by copy, in the job and again in its finishing step, because the loop
        // variable has moved on by the time they run.
        jobs.Post([&, i]() -> BackgroundJobs::Finish {
            if (std::this_thread::get_id() != main) ++offMain;
            return [&, i] {
                EXPECT_EQ(std::this_thread::get_id(), main);
                finished.push_back(i);
            };
        });
    }
    // A job stays outstanding until a Poll has dealt with its finish. No Poll has been made yet,
    // so the count is 6 however many jobs have already run.
    EXPECT_EQ(jobs.Outstanding(), 6);
    EXPECT_EQ(PollUntil(jobs, 6, 2), 6);
    EXPECT_EQ(finished, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(offMain.load(), 6);
    EXPECT_EQ(jobs.Outstanding(), 0);
    EXPECT_EQ(jobs.Poll(5), 0);
}

TEST(BackgroundJobs, FinishAllWaitsForEveryJobAndWhatItsFinishingStepsGive) {
    BackgroundJobs jobs;
    std::vector<int> finished;
    jobs.Post([&]() -> BackgroundJobs::Finish {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return [&] {
            finished.push_back(1);
            // Posted from inside a finishing step, while FinishAll is already running. FinishAll
            // has to pick this job up too, which is why 2 follows 1.
            jobs.Post([&]() -> BackgroundJobs::Finish { return [&] { finished.push_back(2); }; });
        };
    });
    jobs.Post([]() -> BackgroundJobs::Finish { return nullptr; });  // nothing to finish
    jobs.FinishAll();
    EXPECT_EQ(finished, (std::vector<int>{1, 2}));
    EXPECT_EQ(jobs.Outstanding(), 0);
}

TEST(BackgroundJobs, AJobThatThrowsFinishesWithAnErrorLine) {
    eng::LogCapture log;
    BackgroundJobs jobs;
    bool after = false;
    // An exception that leaves a thread's function ends the process, so the queue has to catch it,
    // log its text and go on to the next job.
    jobs.Post([]() -> BackgroundJobs::Finish { throw std::runtime_error("picture too strange"); });
    jobs.Post([&]() -> BackgroundJobs::Finish { return [&] { after = true; }; });
    jobs.FinishAll();
    EXPECT_EQ(log.Count("a background job failed: picture too strange"), 1);
    EXPECT_TRUE(after) << "the jobs after it still run";
}

TEST(BackgroundJobs, DestroyedItRunsNoMoreFinishingSteps) {
    std::atomic<int> started{0};
    // Held by shared pointer and copied into the closures, so the flag lives as long as any of
    // them does.
    auto finishedAny = std::make_shared<bool>(false);
    {
        BackgroundJobs jobs;
        for (int i = 0; i < 4; ++i)
            jobs.Post([&, finishedAny]() -> BackgroundJobs::Finish {
                ++started;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return [finishedAny] { *finishedAny = true; };
            });
        while (started.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The scope above makes no Poll, so a true here could come just from the queue's destructor
    // running a finishing step.
    EXPECT_FALSE(*finishedAny);
    // The scope is left soon after the first job starts, while jobs last 5 ms. The destructor may
    // wait for a running job, but at least one of the four must never begin.
    EXPECT_LT(started.load(), 4) << "the jobs still waiting were dropped";
}
