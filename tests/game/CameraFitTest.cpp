/*
 * Checks how the controller fits the camera's half height to the screen's aspect and moves the
 * spawn, miss and despawn lines along with it. The aspect comes from eng::Screen or from a test
 * override; an override takes effect at once, while a resize needs one frame to be noticed.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "game/GameFixture.h"

using testsupport::GameFixture;

namespace {
class CameraFitTest : public GameFixture {};
}  // namespace

TEST_F(CameraFitTest, FitsEveryAspect) {
    // The rows follow half = 4.5 / aspect, held between 5 and 12, with spawn at -(half + 1.2) and
    // despawn at -(half + 4). Aspect 0.75 gives 6, -7.2 and -10; aspect 0.3 would give 15, is
    // capped at 12, and so shows only 3.6 to each side.
    const struct {
        float aspect, half, halfWidth, spawn, despawn;
    } cases[] = {
        {0.3f, 12.f, 3.6f, -13.2f, -16.f},  {0.375f, 12.f, 4.5f, -13.2f, -16.f}, {0.45f, 10.f, 4.5f, -11.2f, -14.f},
        {0.5625f, 8.f, 4.5f, -9.2f, -12.f}, {0.75f, 6.f, 4.5f, -7.2f, -10.f},    {0.9f, 5.f, 4.5f, -6.2f, -9.f},
        {1.0f, 5.f, 5.f, -6.2f, -9.f},      {1.7778f, 5.f, 8.889f, -6.2f, -9.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aspect);
        gm->TestSetAspectOverride(c.aspect);
        EXPECT_NEAR(gm->CurrentOrthoSize(), c.half, 1e-3f);
        EXPECT_NEAR(gm->HalfWidth(), c.halfWidth, 2e-3f);
        EXPECT_NEAR(gm->SpawnY(), c.spawn, 1e-3f);
        EXPECT_NEAR(gm->MissY(), c.spawn, 1e-3f);
        EXPECT_NEAR(gm->DespawnY(), c.despawn, 1e-3f);
    }
    // An aspect of zero or less falls back to the base height.
    EXPECT_EQ(trw::GameManager::TargetOrthoSize(0.f), 5.f);
    EXPECT_EQ(trw::GameManager::TargetOrthoSize(-1.f), 5.f);
}

TEST_F(CameraFitTest, OverrideWinsUntilCleared) {
    gm->TestSetAspectOverride(0.5f);
    EXPECT_NEAR(gm->CurrentOrthoSize(), 9.f, 1e-4f);
    eng::Screen::SetSize(1920, 1080, 1920, 1080);
    Frames(1);
    EXPECT_NEAR(gm->CurrentOrthoSize(), 9.f, 1e-4f) << "a resize re-fits with the override";
    gm->TestClearAspectOverride();
    EXPECT_NEAR(gm->CurrentOrthoSize(), 5.f, 1e-4f);
}

TEST_F(CameraFitTest, WindowResizeRefitsInTheNextFrame) {
    eng::Screen::SetSize(1600, 900, 1600, 900);
    Frames(1);
    EXPECT_NEAR(gm->CurrentOrthoSize(), 5.f, 1e-4f);
    eng::Screen::SetSize(900, 1600, 900, 1600);
    Frames(1);
    EXPECT_NEAR(gm->CurrentOrthoSize(), 8.f, 1e-4f);
}

TEST_F(CameraFitTest, RestoreBaseCameraOnANarrowScreen) {
    eng::Screen::SetSize(450, 1000, 450, 1000);
    Frames(1);
    EXPECT_NEAR(gm->CurrentOrthoSize(), 10.f, 1e-4f);
    // Base height returns although aspect 0.45 calls for 10, and the next resize fits again.
    gm->TestRestoreBaseCamera();
    EXPECT_NEAR(gm->CurrentOrthoSize(), 5.f, 1e-4f);
    EXPECT_NEAR(gm->SpawnY(), -6.2f, 1e-4f);
    eng::Screen::SetSize(900, 1600, 900, 1600);
    Frames(1);
    EXPECT_NEAR(gm->CurrentOrthoSize(), 8.f, 1e-4f);
}

TEST_F(CameraFitTest, NoCameraMeansHalfHeightFive) {
    scene.Destroy(parts.Camera->GetNode());
    Frames(1);
    EXPECT_EQ(eng::Camera::Main(scene), nullptr);
    EXPECT_EQ(gm->CurrentOrthoSize(), 5.f);
    gm->AdaptCamera();  // nothing to fit, nothing breaks
    // Still -(5 + 4), from the fallback height.
    EXPECT_NEAR(gm->DespawnY(), -9.f, 1e-5f);
}
