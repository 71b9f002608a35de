/*
 * Flies heads and bombs from chosen positions and speeds, steps frames at 60 per second, and
 * checks where they go and what they cost in lives. Tests with fixed heights first set a square
 * window, which gives half height 5, a miss line at -6.2 and a despawn line at -9; others place
 * objects relative to MissY(). An eng::Ref watches objects that may be removed during the steps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/GameFixture.h"

using testsupport::GameFixture;
using State = trw::GameManager::State;

namespace {
class FlightTest : public GameFixture {};
}  // namespace

TEST_F(FlightTest, PeakAndMissTimeAtHalfHeightFive) {
    eng::Screen::SetSize(1000, 1000, 1000, 1000);
    Frames(1);
    ASSERT_NEAR(gm->CurrentOrthoSize(), 5.f, 1e-4f);
    StartQuietGame();
    auto* s = HeadAt("kesh", {0.f, -6.2f}, {0.f, 13.f});
    eng::Ref<trw::Sliceable> ref(s);
    float peak = -100.f;
    int frames = 0;
    // The raw pointer is read only after Alive() confirms the head still exists, and the frame cap
    // ends the loop if it is not removed.
    while (ref.Alive() && frames < 400) {
        Frames(1);
        ++frames;
        if (ref.Alive()) peak = std::max(peak, s->GetNode()->Position().y);
    }
    // The figures fit a constant pull of about 9.8: the rise is 13 * 13 / 19.6 = 8.62, from -6.2
    // up to 2.42, and the return to the miss line takes 26 / 9.8 = 2.65 seconds.
    EXPECT_NEAR(peak, 2.42f, 0.12f);
    EXPECT_NEAR(frames / 60.f, 2.65f, 0.05f);
    EXPECT_EQ(gm->Lives(), 2);
}

TEST_F(FlightTest, UpwardBelowTheMissLineIsNotMissedUntilItComesBackDown) {
    eng::Screen::SetSize(1000, 1000, 1000, 1000);
    Frames(1);
    StartQuietGame();
    auto* s = HeadAt("kesh", {0.f, -7.f}, {0.f, 6.f});  // below MissY (-6.2), rising
    eng::Ref<trw::Sliceable> ref(s);
    // After half a second the head is above the line and still rising. It falls back through -6.2
    // after about 1.07 seconds, within the next 60 frames.
    Frames(30);
    EXPECT_TRUE(ref.Alive());
    EXPECT_EQ(gm->Lives(), 3);
    Frames(60);
    EXPECT_FALSE(ref.Alive());
    EXPECT_EQ(gm->Lives(), 2);
}

TEST_F(FlightTest, BelowTheDespawnLineIsRemovedAtOnceWithoutCost) {
    eng::Screen::SetSize(1000, 1000, 1000, 1000);
    Frames(1);
    StartQuietGame();
    // Already under the despawn line, where rising does not save it as it does under the miss
    // line.
    eng::Ref<trw::Sliceable> ref(HeadAt("kesh", {0.f, -9.5f}, {0.f, 3.f}));
    Frames(2);
    EXPECT_FALSE(ref.Alive());
    EXPECT_EQ(gm->Lives(), 3);
    EXPECT_EQ(spawner->ActiveCount(), 0);
}

TEST_F(FlightTest, CutObjectIsNeverMissed) {
    StartQuietGame();
    // Below the line and falling, this head would cost a life in the next frame if it were not
    // marked as sliced.
    auto* s = HeadAt("kesh", {0.f, gm->MissY() - 0.1f}, {0.f, -1.f});
    s->MarkSliced();
    Frames(1);
    EXPECT_EQ(gm->Lives(), 3);
}

TEST_F(FlightTest, BombThatFallsAwayCostsNothing) {
    StartQuietGame();
    // At speed 5 it drops about 0.083 a frame, so it crosses the 0.05 gap in the first one.
    eng::Ref<trw::Sliceable> bomb(spawner->ForceSpawnBomb({0.f, gm->MissY() + 0.05f}, {0.f, -5.f}));
    Frames(3);
    EXPECT_FALSE(bomb.Alive());
    EXPECT_EQ(gm->Lives(), 3);
    EXPECT_EQ(gm->CurrentState, State::Playing);
}

TEST_F(FlightTest, PauseFreezesFlightAndResumeContinuesIt) {
    StartQuietGame();
    auto* s = HeadAt("kesh", {0.f, 0.f}, {1.f, 5.f});
    Frames(10);
    const glm::vec3 p = s->GetNode()->Position();
    const glm::vec2 v = s->Velocity;
    const glm::quat r = s->GetNode()->Rotation();
    gm->PauseToggle();
    Frames(60);
    EXPECT_EQ(s->GetNode()->Position(), p);
    EXPECT_EQ(s->Velocity, v);
    EXPECT_EQ(s->GetNode()->Rotation(), r);
    gm->ResumeGame();
    Frames(1);
    EXPECT_NE(s->GetNode()->Position(), p);
    gm->TestForceGameOver();
}

TEST_F(FlightTest, WobbleStaysWithinItsBounds) {
    StartQuietGame();
    auto* head = HeadAt("kesh", {0.f, 0.f}, {0.f, 0.f});
    auto* bomb = spawner->ForceSpawnBomb({2.f, 0.f}, {0.f, 0.f});
    head->SpinDegPerSec = bomb->SpinDegPerSec = 0.f;
    float maxHead[2] = {0, 0}, maxBomb[2] = {0, 0};
    for (int i = 0; i < 240; ++i) {
        // Clearing speed and height before each frame cancels gravity, so both objects stay in
        // play for the four seconds while the wobble goes on.
        head->Velocity = bomb->Velocity = {0.f, 0.f};
        head->GetNode()->LocalPosition.y = bomb->GetNode()->LocalPosition.y = 0.f;
        Frames(1);
        // With no spin the rotation is about x then y only: read the tilt of the forward axis.
        for (auto [s, out] : {std::pair{head, maxHead}, std::pair{bomb, maxBomb}}) {
            const glm::vec3 e = eng::QuatToEuler(s->GetNode()->Rotation());
            // Angles above 180 are turned into negative tilts: 350 becomes -10, which counts as 10
            // degrees.
            auto wrap = [](float a) { return a > 180.f ? a - 360.f : a; };
            out[0] = std::max(out[0], std::abs(wrap(e.x)));
            out[1] = std::max(out[1], std::abs(wrap(e.y)));
        }
    }
    EXPECT_LE(maxHead[0], 12.001f);
    EXPECT_LE(maxHead[1], 9.601f);
    // The lower bound proves that the head really tilts; without it, a wobble of zero would pass.
    EXPECT_GT(maxHead[0], 8.f);
    EXPECT_LE(maxBomb[0], 6.001f);
    EXPECT_LE(maxBomb[1], 4.801f);
}

TEST_F(FlightTest, NothingMovesOutsidePlay) {
    // No game has been started, so the head keeps its exact position despite its upward speed.
    auto* s = HeadAt("kesh", {0.f, 0.f}, {0.f, 5.f});
    Frames(30);
    EXPECT_EQ(s->GetNode()->Position(), glm::vec3(0.f));
}
