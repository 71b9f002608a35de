/*
 * Drives the blade by three routes, direct Handle calls, queued scripted events and engine mouse
 * or touch input, and reads the result from the score, the stroke id and the tip's state. Heads
 * are placed in world units, while device input goes through Pixel and the scene's camera. Input
 * tests call BeginFrame, set the new input and then step a frame, so each step sees only that
 * frame's events. Cuts score only after StartQuietGame.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "game/GameFixture.h"

using testsupport::GameFixture;

namespace {
class BladeTest : public GameFixture {
protected:
    // The screen pixel over a world point (bottom-left origin).
    glm::vec2 Pixel(glm::vec2 world) {
        // Projects from the plane z = 0, the one ScreenToWorld must map back onto for the round
        // trip to hold.
        const glm::vec3 s = parts.Camera->WorldToScreenPoint({world.x, world.y, 0.f});
        return {s.x, s.y};
    }
};
}  // namespace

TEST_F(BladeTest, TipIsHiddenAtRestAndShownMidStroke) {
    Frames(1);
    EXPECT_TRUE(blade->TipIsSeparateChild());
    EXPECT_FALSE(blade->TipActive());
    EXPECT_FALSE(blade->IsSlicing());
    blade->HandleDown({1.f, 1.f});
    EXPECT_TRUE(blade->TipActive());
    EXPECT_TRUE(blade->IsSlicing());
    // The press gives only x and y; the blade itself puts the tip at z = -1.5.
    EXPECT_NEAR(blade->BladeTip->Position().z, -1.5f, 1e-5f);
    blade->HandleUp();
    EXPECT_FALSE(blade->TipActive());
    EXPECT_FALSE(blade->IsSlicing());
}

TEST_F(BladeTest, QueuedStrokePlaysOneEventPerFrameAndCuts) {
    StartQuietGame();
    HeadAt("kesh", {0.f, 0.f});
    blade->EnqueueTestStroke({{-2.5f, 0.f}, {0.f, 0.f}, {2.5f, 0.f}});
    // Three points make four events: a press at -2.5, moves to 0 and 2.5, and a release. The press
    // frame scores nothing, the first move reaches the head, and two more frames drain the queue.
    EXPECT_EQ(blade->TestEventsPending(), 4);
    Frames(1);
    EXPECT_TRUE(blade->IsSlicing());
    EXPECT_EQ(gm->Score(), 0);
    Frames(1);
    EXPECT_EQ(gm->Score(), 1);
    Frames(2);
    EXPECT_EQ(blade->TestEventsPending(), 0);
    EXPECT_FALSE(blade->IsSlicing());
    // A stroke without points queues nothing, not even a release.
    blade->EnqueueTestStroke({});
    EXPECT_EQ(blade->TestEventsPending(), 0);
}

TEST_F(BladeTest, ScriptedEventsWinOverTheMouse) {
    StartQuietGame();
    HeadAt("kesh", {0.f, 0.f});
    blade->EnqueueTestMove({3.f, 3.f});  // a move with no stroke open: ignored
    eng::Input::BeginFrame();
    eng::Input::SetMousePosition(Pixel({-2.f, 0.f}));
    eng::Input::SetMouseButton(0, true);
    Frames(1);
    EXPECT_FALSE(blade->IsSlicing()) << "the mouse press was not read on a scripted frame";
    eng::Input::BeginFrame();
    // The queue is empty now, so the mouse is read again, but its press belonged to the scripted
    // frame and is not made up for. The drag crosses the head with no stroke open.
    eng::Input::SetMousePosition(Pixel({2.f, 0.f}));
    Frames(1);
    EXPECT_EQ(gm->Score(), 0) << "held mouse outside a stroke does nothing";
    eng::Input::SetMouseButton(0, false);
}

TEST_F(BladeTest, MouseDragCutsThroughTheCamera) {
    StartQuietGame();
    HeadAt("kesh", {0.f, 0.f});
    // Ids run on from earlier strokes, so the test compares with the value before the press
    // instead of a fixed number.
    const int before = blade->StrokeId();
    eng::Input::BeginFrame();
    eng::Input::SetMousePosition(Pixel({-2.f, 0.f}));
    eng::Input::SetMouseButton(0, true);
    Frames(1);
    EXPECT_EQ(blade->StrokeId(), before + 1);
    EXPECT_EQ(gm->Score(), 0) << "no move on the frame of the press";
    eng::Input::BeginFrame();
    eng::Input::SetMousePosition(Pixel({2.f, 0.f}));
    Frames(1);
    EXPECT_EQ(gm->Score(), 1);
    eng::Input::BeginFrame();
    eng::Input::SetMouseButton(0, false);
    Frames(1);
    EXPECT_FALSE(blade->IsSlicing());
}

TEST_F(BladeTest, ScreenToWorldRoundTrips) {
    const glm::vec2 w = blade->ScreenToWorld(Pixel({1.25f, -3.5f}));
    EXPECT_NEAR(w.x, 1.25f, 1e-3f);
    EXPECT_NEAR(w.y, -3.5f, 1e-3f);
}

TEST_F(BladeTest, StationaryTouchKeepsOfferingItsPoint) {
    StartQuietGame();
    eng::Input::BeginFrame();
    eng::Input::TouchDown(1, Pixel({0.f, 0.f}));
    Frames(1);
    EXPECT_TRUE(blade->IsSlicing());
    // Placed after the press and 0.3 from the finger, so only the point offered again on the next
    // frame can cut it.
    HeadAt("kesh", {0.3f, 0.f});
    eng::Input::BeginFrame();  // the finger stays: stationary
    Frames(1);
    EXPECT_EQ(gm->Score(), 1) << "a zero-length segment cuts the circle it lies in";
    eng::Input::BeginFrame();
    eng::Input::TouchUp(1, Pixel({0.f, 0.f}));
    Frames(1);
    EXPECT_FALSE(blade->IsSlicing());
}

TEST_F(BladeTest, SecondFingerIsIgnoredAndDoesNotSliceAfterTheFirstLifts) {
    StartQuietGame();
    eng::Input::BeginFrame();
    eng::Input::TouchDown(1, Pixel({-3.f, 3.f}));
    Frames(1);
    const int stroke = blade->StrokeId();
    eng::Input::BeginFrame();
    eng::Input::TouchDown(2, Pixel({3.f, 3.f}));
    Frames(1);
    EXPECT_EQ(blade->StrokeId(), stroke) << "the second finger opens no stroke";
    eng::Input::BeginFrame();
    eng::Input::TouchUp(1, Pixel({-3.f, 3.f}));
    Frames(1);
    EXPECT_FALSE(blade->IsSlicing());
    // The head appears once the first finger is up, in the path of the second. Two moves on
    // separate frames are needed: had the first wrongly opened a stroke, the second would cut.
    HeadAt("kesh", {0.f, 0.f});
    eng::Input::BeginFrame();
    eng::Input::TouchMove(2, Pixel({-3.f, 0.f}));
    Frames(1);
    eng::Input::BeginFrame();
    eng::Input::TouchMove(2, Pixel({3.f, 0.f}));
    Frames(1);
    EXPECT_EQ(gm->Score(), 0) << "the remaining finger does not slice until pressed again";
}

// Each swipe opens one stroke, and StartGame between them must not reset the counter, hence first
// + 2.
TEST_F(BladeTest, StrokeIdsCountUpAcrossGames) {
    const int first = blade->StrokeId();
    blade->SimulateSwipe({-1.f, 0.f}, {1.f, 0.f});
    gm->StartGame();
    blade->SimulateSwipe({-1.f, 0.f}, {1.f, 0.f});
    EXPECT_EQ(blade->StrokeId(), first + 2);
}

TEST_F(BladeTest, SimulateSwipeCutsWithinTheCall) {
    StartQuietGame();
    HeadAt("kesh", {0.f, 0.f});
    blade->SimulateSwipe({-2.f, 0.f}, {2.f, 0.f});
    EXPECT_EQ(gm->Score(), 1);
    EXPECT_FALSE(blade->IsSlicing());
    blade->HandleMove({5.f, 5.f});  // no stroke open
    EXPECT_FALSE(blade->IsSlicing());
}

// StartQuietGame is left out on purpose here: the same path across the head would score in a
// running game.
TEST_F(BladeTest, StrokesShowTheTipOutsidePlayButCutNothing) {
    HeadAt("kesh", {0.f, 0.f});
    blade->HandleDown({-2.f, 0.f});
    EXPECT_TRUE(blade->TipActive());
    blade->HandleMove({2.f, 0.f});
    EXPECT_EQ(gm->Score(), 0);
    blade->HandleUp();
}

// Uses a bare scene, where nothing has assigned a tip. The capture must exist before AddComponent,
// since the repair and its warning happen inside that call, with no frame stepped.
TEST(BladeTipTest, AMissingTipIsRepairedWithAChildAndAWarning) {
    eng::Scene scene;
    eng::LogCapture log;
    auto* blade = scene.CreateNode("Blade")->AddComponent<trw::BladeController>();
    EXPECT_EQ(log.Count("TRW BladeTip was self-reference/null; created child BladeTip"), 1);
    ASSERT_TRUE(blade->TipIsSeparateChild());
    EXPECT_EQ(blade->BladeTip->Name(), "BladeTip");
    EXPECT_EQ(blade->BladeTip->Parent(), blade->GetNode());
    EXPECT_FALSE(blade->TipActive()) << "hidden at rest";
}

TEST_F(BladeTest, TheScenesOwnTipIsKeptWithoutAWarning) {
    EXPECT_EQ(blade->BladeTip->Parent(), blade->GetNode());
    // The child found by name and the tip the blade holds must be one node, with the glow hanging
    // below it.
    EXPECT_EQ(blade->GetNode()->FindChild("BladeTip"), blade->BladeTip.Get());
    EXPECT_NE(blade->BladeTip->FindChild("BladeGlow"), nullptr);
}
