/*
 * Checks the frame clock and the random number generator. The clock belongs to no object but is
 * shared by the whole program, so its test resets it first, steps a scene by hand, and resets it
 * again at the end, or the zero time scale would carry over into later tests. The random tests
 * draw from fixed seeds.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

using namespace eng;

TEST(TimeTest, ManualClockAdvancesScaledAndUnscaledTime) {
    Time::Reset();
    Scene scene;
    scene.StepFrames(60, 1.f / 60.f);
    EXPECT_EQ(Time::FrameCount(), 60);
    EXPECT_NEAR(Time::TimeSinceStart(), 1.0, 1e-5);
    Time::SetTimeScale(0.5f);
    scene.StepFrames(60, 1.f / 60.f);
    // Sixty frames at half scale add 0.5 s to the scaled clock (1.0 to 1.5) but a full second to
    // the real one (1.0 to 2.0).
    EXPECT_NEAR(Time::TimeSinceStart(), 1.5, 1e-5);
    EXPECT_NEAR(Time::RealtimeSinceStart(), 2.0, 1e-5);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.5f / 60.f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.f / 60.f);
    Time::SetTimeScale(0.f);
    scene.StepFrames(1, 1.f / 60.f);
    EXPECT_EQ(Time::DeltaTime(), 0.f);
    Time::SetTimeScale(-3.f);
    EXPECT_EQ(Time::TimeScale(), 0.f) << "a negative scale clamps to a freeze";
    Time::Reset();
}

TEST(RandomTest, RangesStayInBoundsAndReachTheirEnds) {
    Rng rng(7);
    std::set<int> ints;
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 20000; ++i) {
        const int n = rng.RangeInt(-2, 3);
        ASSERT_GE(n, -2);
        ASSERT_LT(n, 3);
        ints.insert(n);
        const float f = rng.Range(2.f, 4.f);
        ASSERT_GE(f, 2.f);
        ASSERT_LE(f, 4.f);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    // The upper end is exclusive for ints, which leaves -2, -1, 0, 1 and 2; the floats need only
    // come within 0.01 of each end.
    EXPECT_EQ(ints.size(), 5u);
    EXPECT_LT(lo, 2.01f);
    EXPECT_GT(hi, 3.99f);
    EXPECT_EQ(rng.RangeInt(5, 5), 5) << "an empty range gives its start";
    EXPECT_EQ(rng.Range(1.f, 1.f), 1.f);
}

TEST(RandomTest, SameSeedSameSequence) {
    Rng a(12345), b(12345), c(54321);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const float x = a.Range(0.f, 1.f);
        EXPECT_EQ(x, b.Range(0.f, 1.f));
        // One differing draw is enough, as two seeds may agree on a single value by chance.
        differs |= x != c.Range(0.f, 1.f);
    }
    EXPECT_TRUE(differs);
    Random::Seed(99);
    const int first = Random::RangeInt(0, 1000000);
    Random::Seed(99);
    EXPECT_EQ(Random::RangeInt(0, 1000000), first);
}
