/*
 * Pins down the conventions of the camera and the light with figures worked out by hand: pixels
 * count from the bottom-left corner, depth is the distance along the view in world units, and +z
 * leads into the screen. The tests put components on the nodes of a fresh Scene and compare what
 * they compute. Camera results also depend on the global screen size, so tests that need a certain
 * size hold a ScreenSize for their whole length.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderTarget.h"

using namespace eng;

namespace {
// Compares each axis by itself, so a failure names the one that is off; the tolerance absorbs
// rounding in the matrix work.
void ExpectVec(const glm::vec3& got, const glm::vec3& want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Must be a named local, since its destructor resets the size. It goes back to 540 by 960, not to
// whatever was set before.
struct ScreenSize {
    ScreenSize(int w, int h) { Screen::SetSize(w, h, w, h); }
    ~ScreenSize() { Screen::SetSize(540, 960, 540, 960); }
};
}  // namespace

TEST(CameraTest, OrthographicScreenToWorldCoversTheView) {
    ScreenSize screen(540, 960);
    Scene scene;
    Node* n = scene.CreateNode("Main Camera");
    n->LocalPosition = {1.f, 2.f, -10.f};
    auto* cam = n->AddComponent<Camera>();
    cam->OrthographicSize = 8.f;
    // 540 / 960 = 0.5625. OrthographicSize is half the view's height, so half its width is 8 *
    // 0.5625 = 4.5, the offset used for the corners below.
    EXPECT_FLOAT_EQ(cam->Aspect(), 0.5625f);
    // Pixels from the bottom-left corner; depth 10 reaches the plane z = 0.
    ExpectVec(cam->ScreenToWorldPoint({0.f, 0.f, 10.f}), {1.f - 4.5f, 2.f - 8.f, 0.f});
    ExpectVec(cam->ScreenToWorldPoint({540.f, 960.f, 10.f}), {1.f + 4.5f, 2.f + 8.f, 0.f});
    ExpectVec(cam->ScreenToWorldPoint({270.f, 480.f, 10.f}), {1.f, 2.f, 0.f});
    // The depth moves the point along the view only.
    ExpectVec(cam->ScreenToWorldPoint({0.f, 960.f, 3.f}), {-3.5f, 10.f, -7.f});
}

TEST(CameraTest, ScreenAndWorldRoundTrip) {
    ScreenSize screen(800, 600);
    Scene scene;
    Node* n = scene.CreateNode("cam");
    n->LocalPosition = {0.5f, -1.f, -10.f};
    auto* cam = n->AddComponent<Camera>();
    for (bool ortho : {true, false}) {
        cam->Orthographic = ortho;
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        for (const glm::vec3 world : {glm::vec3(0.f), glm::vec3(3.f, 2.f, 0.f), glm::vec3(-4.f, -3.f, 5.f)}) {
            const glm::vec3 screen = cam->WorldToScreenPoint(world);
            ExpectVec(cam->ScreenToWorldPoint(screen), world);
        }
        // A point straight ahead lands in the middle of 800 by 600. Its depth is 0 - (-10) = 10 in
        // both projections, not a value scaled to the clip range.
        const glm::vec3 s = cam->WorldToScreenPoint({0.5f, -1.f, 0.f});
        ExpectVec(s, {400.f, 300.f, 10.f});
    }
}

TEST(CameraTest, WorldPlusZGoesIntoTheScreenAndXToTheRight) {
    ScreenSize screen(100, 100);
    Scene scene;
    Node* n = scene.CreateNode("cam");
    n->LocalPosition = {0.f, 0.f, -10.f};
    auto* cam = n->AddComponent<Camera>();
    const glm::mat4 vp = cam->ViewProjectionMatrix();
    const glm::vec4 near = vp * glm::vec4(0.f, 0.f, -5.f, 1.f), far = vp * glm::vec4(0.f, 0.f, 5.f, 1.f);
    // Dividing by w gives the depth that is compared when drawing; the two points lie 5 and 15
    // units ahead of the camera.
    EXPECT_LT(near.z / near.w, far.z / far.w) << "smaller z is nearer";
    const glm::vec4 right = vp * glm::vec4(1.f, 1.f, 0.f, 1.f);
    EXPECT_GT(right.x, 0.f);
    EXPECT_GT(right.y, 0.f);
}

TEST(CameraTest, AspectFollowsOverrideThenTargetThenScreen) {
    ScreenSize screen(1920, 1080);
    Scene scene;
    auto* cam = scene.CreateNode("cam")->AddComponent<Camera>();
    EXPECT_NEAR(cam->Aspect(), 1.7778f, 1e-4f);
    // 64 / 128 = 0.5. Each setting stays in place when the next is added, so the checks prove
    // precedence and not just the effect of one setting.
    RenderTarget target(64, 128);
    cam->TargetTexture = &target;
    EXPECT_FLOAT_EQ(cam->Aspect(), 0.5f);
    cam->AspectOverride = 0.75f;
    EXPECT_FLOAT_EQ(cam->Aspect(), 0.75f);
}

TEST(CameraTest, MainIsTheFirstActiveEnabledCameraOfItsScene) {
    Scene scene;
    EXPECT_EQ(Camera::Main(scene), nullptr);
    auto* first = scene.CreateNode("a")->AddComponent<Camera>();
    auto* second = scene.CreateNode("b")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(scene), first);
    first->GetNode()->SetActive(false);
    EXPECT_EQ(Camera::Main(scene), second);
    second->SetEnabled(false);
    EXPECT_EQ(Camera::Main(scene), nullptr);
    first->GetNode()->SetActive(true);
    // The node is active again by now, so only its destruction can explain why the second camera
    // is chosen. A frame is stepped before the check.
    scene.Destroy(first->GetNode());
    scene.StepFrames(1);
    second->SetEnabled(true);
    EXPECT_EQ(Camera::Main(scene), second);
}

TEST(LightTest, DirectionComesFromTheNodeRotation) {
    Scene scene;
    // Euler angles compose about z, then x, then y.
    Node* key = scene.CreateNode("TRW_KeyLight");
    key->SetLocalEulerAngles({32.f, -24.f, 0.f});
    auto* light = key->AddComponent<Light>();
    // With pitch 32 and yaw -24 the direction is (sin(yaw) * cos(pitch), -sin(pitch), cos(yaw) *
    // cos(pitch)): -0.407 * 0.848 = -0.345, then -0.530, then 0.914 * 0.848 = 0.775.
    ExpectVec(light->Direction(), {-0.345f, -0.530f, 0.775f});
    Node* rim = scene.CreateNode("TRW_RimLight");
    rim->SetLocalEulerAngles({-18.f, 155.f, 0.f});
    ExpectVec(rim->AddComponent<Light>()->Direction(), {0.402f, 0.309f, -0.862f});
    EXPECT_EQ(scene.Find("TRW_KeyLight")->GetComponent<Light>(), light);
}
