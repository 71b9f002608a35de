/*
 * Starts coroutines on a component, steps the scene frame by frame, and compares the log they
 * leave with the expected one. Most entries carry the frame number, so an entry shows in which
 * frame a wait ended. The frame count is reset before each test, so a routine started before any
 * stepping begins in frame 0 and the first step is frame 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

using namespace eng;

namespace {
struct Host : Component {
    std::vector<std::string> log;
    int64_t Frame() const { return Time::FrameCount(); }

    Routine CountFrames(int n) {
        log.push_back("begin@" + std::to_string(Frame()));
        co_await WaitFrames(n);
        log.push_back("end@" + std::to_string(Frame()));
    }
    Routine Scaled(float s) {
        co_await WaitSeconds(s);
        log.push_back("scaled@" + std::to_string(Frame()));
    }
    Routine Real(float s) {
        co_await WaitRealSeconds(s);
        log.push_back("real@" + std::to_string(Frame()));
    }
    // Takes a pointer so that the condition reads the current value at each check. The caller's
    // bool has to outlive the routine.
    Routine Until(const bool* flag) {
        co_await WaitUntil([flag] { return *flag; });
        log.push_back("until@" + std::to_string(Frame()));
    }
    Routine Inner() {
        log.push_back("inner-begin");
        co_await WaitFrames(2);
        log.push_back("inner-end@" + std::to_string(Frame()));
    }
    Routine Outer() {
        co_await Inner();
        log.push_back("outer-after@" + std::to_string(Frame()));
        co_await Inner();
        log.push_back("outer-done@" + std::to_string(Frame()));
    }
    Routine Forever() {
        // Has no end of its own: it runs until it is stopped by its handle or through its owner.
        for (;;) {
            log.push_back("tick");
            co_await WaitFrames(1);
        }
    }
    Routine Immediate() {
        log.push_back("immediate");
        // Without a co_await, this co_return is what makes the function a coroutine.
        co_return;
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(); }
    Scene scene;
    Host* host = scene.CreateNode("host")->AddComponent<Host>();
};
}  // namespace

TEST_F(RoutineTest, RunsAtOnceToFirstWaitThenCountsFrames) {
    scene.Frame(0.016f);  // frame 1
    // Started after frame 1, it logs at once and then waits for frames 2, 3 and 4, hence end@4.
    host->StartRoutine(host->CountFrames(3));
    EXPECT_EQ(host->log, (std::vector<std::string>{"begin@1"}));
    scene.StepFrames(2);
    EXPECT_EQ(host->log.size(), 1u);
    scene.StepFrames(1);
    EXPECT_EQ(host->log.back(), "end@4");
    EXPECT_EQ(scene.RunningRoutineCount(), 0);
}

TEST_F(RoutineTest, RoutineStartedInsideUpdateWaitsAFullFrame) {
    struct Starter : Host {
        void Update() override {
            // Starts in the middle of frame 1. If the rest of that frame counted as the wait, the
            // log would say end@1.
            if (Time::FrameCount() == 1) StartRoutine(CountFrames(1));
        }
    };
    auto* s = scene.CreateNode("s")->AddComponent<Starter>();
    scene.StepFrames(2);
    EXPECT_EQ(s->log, (std::vector<std::string>{"begin@1", "end@2"}));
}

TEST_F(RoutineTest, TimeScaleZeroFreezesScaledWaitsButNotRealOnes) {
    host->StartRoutine(host->Scaled(0.5f));
    host->StartRoutine(host->Real(0.5f));
    Time::SetTimeScale(0.f);
    // Half a second is 30 frames of 1/60 s, so the real wait ends in frame 30. The scaled one has
    // gained nothing after 40 frames, and needs 30 more once the scale is 1 again: frame 70.
    scene.StepFrames(40, 1.f / 60.f);  // 0.667 s of real time
    EXPECT_EQ(host->log, (std::vector<std::string>{"real@30"}));
    Time::SetTimeScale(1.f);
    scene.StepFrames(30, 1.f / 60.f);
    EXPECT_EQ(host->log.back(), "scaled@70");
}

TEST_F(RoutineTest, WaitUntilChecksOncePerFrame) {
    bool flag = false;
    host->StartRoutine(host->Until(&flag));
    scene.StepFrames(3);
    EXPECT_TRUE(host->log.empty());
    // Set between frames 3 and 4, so the check in frame 4 is the first to see it.
    flag = true;
    scene.StepFrames(1);
    EXPECT_EQ(host->log, (std::vector<std::string>{"until@4"}));
}

TEST_F(RoutineTest, NestedAwaitsRunTheChildToItsEnd) {
    host->StartRoutine(host->Outer());
    // A child's end costs no extra frame: in frame 2 the first Inner ends, Outer resumes and the
    // second Inner begins. That one ends in frame 4, and frame 5 adds nothing.
    scene.StepFrames(5);
    EXPECT_EQ(host->log, (std::vector<std::string>{"inner-begin", "inner-end@2", "outer-after@2", "inner-begin",
                                                   "inner-end@4", "outer-done@4"}));
}

TEST_F(RoutineTest, StopByHandleAndByOwner) {
    RoutineHandle h = host->StartRoutine(host->Forever());
    scene.StepFrames(2);
    host->StopRoutine(h);
    scene.StepFrames(3);
    // One tick at the start and one in each of two frames; the three frames after the stop add
    // none.
    EXPECT_EQ(host->log.size(), 3u);
    host->StopRoutine(h);  // stale handle: harmless

    host->StartRoutine(host->Forever());
    host->StartRoutine(host->Outer());
    EXPECT_EQ(scene.RunningRoutineCount(), 2);
    // The node goes at the end of a frame, so the count is checked after one more step.
    scene.Destroy(host->GetNode());
    scene.StepFrames(1);
    EXPECT_EQ(scene.RunningRoutineCount(), 0);
}

TEST_F(RoutineTest, DeactivatingTheOwnerStopsItsRoutines) {
    host->StartRoutine(host->Forever());
    host->GetNode()->SetActive(false);
    scene.StepFrames(3);
    EXPECT_EQ(host->log.size(), 1u);
    EXPECT_EQ(scene.RunningRoutineCount(), 0);
    EXPECT_FALSE(host->StartRoutine(host->Forever()).Valid()) << "an inactive component cannot start routines";
}

TEST_F(RoutineTest, RoutineThatEndsAtOnceLeavesNothingRunning) {
    host->StartRoutine(host->Immediate());
    EXPECT_EQ(host->log, (std::vector<std::string>{"immediate"}));
    EXPECT_EQ(scene.RunningRoutineCount(), 0);
}

TEST_F(RoutineTest, RoutineCanStopItselfAndStartAnother) {
    struct Self : Host {
        // Filled from what StartRoutine returns, which is after the routine has run to its first
        // wait. The routine may therefore use it only after that wait.
        RoutineHandle mine;
        Routine StopsItself() {
            co_await WaitFrames(1);
            // Stopping itself does not cut the routine off here: it runs on to its next wait, so
            // the StartRoutine call still happens, but it is not resumed after that.
            StopRoutine(mine);
            StartRoutine(CountFrames(1));
            co_await WaitFrames(1);
            log.push_back("not reached");
        }
    };
    auto* s = scene.CreateNode("s")->AddComponent<Self>();
    s->mine = s->StartRoutine(s->StopsItself());
    scene.StepFrames(4);
    EXPECT_EQ(s->log, (std::vector<std::string>{"begin@1", "end@2"}));
}
