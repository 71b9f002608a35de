#include <gtest/gtest.h>

#include "engine/core/ResolutionScaler.h"

using namespace eng;

namespace {

// Feeds frames of one length for a stretch of time; returns how often the ratio changed.
int Feed(ResolutionScaler& s, double frameMs, double forMs) {
    int changes = 0;
    for (double t = 0.0; t < forMs; t += frameMs) changes += s.Frame(frameMs) ? 1 : 0;
    return changes;
}

}  // namespace

TEST(ResolutionScalerTest, StartsAtTheDeviceRatioCappedAtTwo) {
    struct Case {
        float device, expected;
    };
    for (const Case c : {Case{3.f, 2.f}, Case{2.625f, 2.f}, Case{2.f, 2.f}, Case{1.5f, 1.5f}, Case{1.f, 1.f},
                         Case{0.75f, 0.75f}, Case{0.f, 1.f}, Case{-2.f, 1.f}}) {
        ResolutionScaler s;
        s.Reset(c.device);
        EXPECT_FLOAT_EQ(s.Ratio(), c.expected) << "device ratio " << c.device;
    }
}

TEST(ResolutionScalerTest, SlowFramesStepDownANotchAtATimeAndNeverBelowOne) {
    ResolutionScaler s;
    s.Reset(3.f);
    // The first seconds are loading, not pace: nothing changes however slow they are.
    EXPECT_EQ(Feed(s, 40.0, ResolutionScaler::WarmupMs - 50.0), 0);
    EXPECT_FLOAT_EQ(s.Ratio(), 2.f);
    // 25 frames a second: one notch per judged stretch, down to 1 and no further.
    Feed(s, 40.0, 4000.0);
    EXPECT_LT(s.Ratio(), 2.f);
    EXPECT_GE(s.Ratio(), 1.75f - 1e-4f);
    Feed(s, 40.0, 60000.0);
    EXPECT_FLOAT_EQ(s.Ratio(), 1.f);
    EXPECT_NEAR(s.LastMedianMs(), 40.0, 1e-9);
}

TEST(ResolutionScalerTest, AFewHitchesInSteadyFramesChangeNothing) {
    ResolutionScaler s;
    s.Reset(2.f);
    int changes = 0;
    for (int i = 0; i < 3000; ++i) changes += s.Frame(i % 10 == 0 ? 45.0 : 16.6) ? 1 : 0;
    EXPECT_EQ(changes, 0);
    EXPECT_FLOAT_EQ(s.Ratio(), 2.f);
}

TEST(ResolutionScalerTest, SteadyFramesStepBackUpAndAFailedTrialWaitsTwiceAsLong) {
    ResolutionScaler s;
    s.Reset(2.f);
    Feed(s, 40.0, 60000.0);
    ASSERT_FLOAT_EQ(s.Ratio(), 1.f);
    // Steady at 60: a notch higher after the steady stretch.
    Feed(s, 16.6, ResolutionScaler::StepUpAfterMs + ResolutionScaler::WindowMs * 2);
    EXPECT_FLOAT_EQ(s.Ratio(), 1.25f);
    // That notch is too much: back down, and the next trial comes only after twice the wait.
    Feed(s, 30.0, ResolutionScaler::WindowMs * 3);
    ASSERT_FLOAT_EQ(s.Ratio(), 1.f);
    Feed(s, 16.6, ResolutionScaler::StepUpAfterMs + ResolutionScaler::WindowMs * 2);
    EXPECT_FLOAT_EQ(s.Ratio(), 1.f);
    Feed(s, 16.6, ResolutionScaler::StepUpAfterMs + ResolutionScaler::WindowMs);
    EXPECT_FLOAT_EQ(s.Ratio(), 1.25f);
}

TEST(ResolutionScalerTest, APauseOrAGapIsNotSlowness) {
    ResolutionScaler s;
    s.Reset(2.f);
    Feed(s, 16.6, ResolutionScaler::WarmupMs + 1000.0);
    // Half a window of slow frames, then the page is hidden: the window starts afresh with a new warm-up.
    Feed(s, 40.0, ResolutionScaler::WindowMs / 2);
    EXPECT_FALSE(s.Frame(5000.0));
    Feed(s, 16.6, ResolutionScaler::WarmupMs + ResolutionScaler::WindowMs);
    EXPECT_FLOAT_EQ(s.Ratio(), 2.f);
    s.Pause();
    EXPECT_EQ(Feed(s, 40.0, ResolutionScaler::WarmupMs - 50.0), 0);
}
