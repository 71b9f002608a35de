// Rectangle layout: corners under anchors and pivots, nesting, the canvas scaler, node scale and rotation, and
// world canvases.
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "UiTestSupport.h"

using namespace eng;

namespace {

// Only corners 0 (bottom left) and 2 (top right) are compared, which is enough while the sides are
// parallel to the axes. Depth is not looked at.
void ExpectCorners(const RectTransform* rt, glm::vec2 bottomLeft, glm::vec2 topRight) {
    const auto c = rt->WorldCorners();
    EXPECT_NEAR(c[0].x, bottomLeft.x, 1e-3f);
    EXPECT_NEAR(c[0].y, bottomLeft.y, 1e-3f);
    EXPECT_NEAR(c[2].x, topRight.x, 1e-3f);
    EXPECT_NEAR(c[2].y, topRight.y, 1e-3f);
}

}  // namespace

TEST(RectTransformTest, CornersFollowAnchorsPivotSizeAndPosition) {
    // The last row, worked through: the anchors span x 250..750 and y 0..800, and the size delta
    // (0, -100) is added to that span, giving 500 x 700. Pivot (0, 0) picks the span's lower-left
    // corner, moved by (5, 50) to (255, 50), so the far corner is (755, 750). Where both anchors
    // coincide the span is zero and the size delta is the whole size.
    struct Case {
        const char* name;
        glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, position;
        glm::vec2 bottomLeft, topRight;  // drawable pixels of a 1000 x 800 window
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {400, 350}, {600, 450}},
        {"pivot at the corner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {10, 20}, {510, 420}, {710, 520}},
        {"top right", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -10}, {890, 740}, {990, 790}},
        {"bottom left", {0, 0}, {0, 0}, {0, 0}, {50, 50}, {30, 40}, {30, 40}, {80, 90}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -20}, {0, 0}, {20, 10}, {980, 790}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 100}, {0, 0}, {0, 700}, {1000, 800}},
        {"stretched, pivot off centre", {0.25f, 0}, {0.75f, 1}, {0, 0}, {0, -100}, {5, 50}, {255, 50}, {755, 750}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Canvas* canvas = uitest::PixelCanvas(scene, 1000, 800);
        auto* rt = uitest::AddRect(scene, "Box", canvas->GetNode(), c.sizeDelta, c.position);
        // The fields change after the node is in the scene; the corners asked for next must
        // already show them, with no update call between.
        rt->AnchorMin = c.anchorMin;
        rt->AnchorMax = c.anchorMax;
        rt->Pivot = c.pivot;
        ExpectCorners(rt, c.bottomLeft, c.topRight);
        EXPECT_EQ(rt->GetCanvas(), canvas);
    }
}

TEST(RectTransformTest, NestedRectanglesLayOutInsideTheirParentAndWriteTheLocalPosition) {
    Scene scene;
    Canvas* canvas = uitest::PixelCanvas(scene, 1000, 800);
    auto* panel = uitest::AddRect(scene, "Panel", canvas->GetNode(), {400, 200}, {100, 0});
    auto* leftHalf = uitest::AddRect(scene, "Left", panel->GetNode(), {0, 0});
    leftHalf->AnchorMin = {0, 0};
    leftHalf->AnchorMax = {0.5f, 1};
    // The anchor is the middle of the parent's top edge, (500, 500) in pixels. Ten down puts the
    // top-centre pivot at (500, 490), so the 100 x 40 label covers 450..550 by 450..490.
    auto* label = uitest::AddRect(scene, "Label", leftHalf->GetNode(), {100, 40}, {0, -10}, {0.5f, 1});
    label->Pivot = {0.5f, 1};
    ExpectCorners(panel, {400, 300}, {800, 500});
    ExpectCorners(leftHalf, {400, 300}, {600, 500});
    ExpectCorners(label, {450, 450}, {550, 490});
    EXPECT_EQ(leftHalf->Size(), glm::vec2(200, 200));
    // The local position runs from the parent's pivot to the node's own: (500, 400) to (500, 490)
    // is (0, 90).
    EXPECT_EQ(label->GetNode()->LocalPosition.x, 0.f);
    EXPECT_EQ(label->GetNode()->LocalPosition.y, 90.f);  // the top edge of the parent (100) less 10
    // The root of a screen canvas is the window, whatever its own fields say.
    EXPECT_EQ(RectTransform::Of(canvas->GetNode())->Size(), glm::vec2(1000, 800));
    EXPECT_EQ(RectTransform::Of(scene.CreateNode("Plain")), nullptr);
}

TEST(RectTransformTest, ScalerMatchesThePortraitReferenceToEveryWindowShape) {
    Scene scene;
    Node* node = scene.CreateNode("Canvas");
    auto* canvas = node->AddComponent<Canvas>();
    // Expand takes the smaller of w / 1080 and h / 1920: for 1080 x 2400 that is min(1, 1.25) = 1.
    // A window without area gives 1 rather than a factor of zero.
    struct Case {
        int w, h;
        CanvasScaleMode mode;
        float expected;
    } cases[] = {
        {540, 960, CanvasScaleMode::Expand, 0.5f},               // the reference shape, half size
        {1080, 2400, CanvasScaleMode::Expand, 1.f},              // a narrow 9:20 phone: width decides
        {1920, 1080, CanvasScaleMode::Expand, 1080.f / 1920},    // a wide window: height decides
        {1920, 1080, CanvasScaleMode::MatchWidthOrHeight, 1.f},  // geometric mean of 16/9 and 9/16
        {0, 0, CanvasScaleMode::Expand, 1.f},                    // a minimised window
    };
    for (const Case& c : cases) {
        canvas->ScaleMode = c.mode;
        EXPECT_NEAR(canvas->ScaleFactor(c.w, c.h), c.expected, 1e-5f) << c.w << "x" << c.h;
    }
    // The reference rectangle always fits: a centred 1080 x 1920 box spans the full height of a wide window.
    canvas->ScaleMode = CanvasScaleMode::Expand;
    // The loop passed its sizes in as arguments; from here the window size comes from Screen,
    // which is global and keeps the last size set.
    Screen::SetSize(1920, 1080, 1920, 1080);
    auto* box = uitest::AddRect(scene, "Box", node, {1080, 1920});
    // The factor is 1080 / 1920 = 0.5625, so the box is 607.5 pixels wide, 303.75 to either side
    // of 960.
    ExpectCorners(box, {960 - 303.75f, 0}, {960 + 303.75f, 1080});
    Screen::SetSize(540, 960, 540, 960);
    ExpectCorners(box, {0, 0}, {540, 960});
}

TEST(RectTransformTest, NodeScaleAndRotationTurnTheRectangleAboutItsPivot) {
    Scene scene;
    Canvas* canvas = uitest::PixelCanvas(scene, 1000, 800);
    auto* rt = uitest::AddRect(scene, "Box", canvas->GetNode(), {200, 100});
    rt->GetNode()->LocalScale = {1.5f, 1.5f, 1.f};
    ExpectCorners(rt, {350, 325}, {650, 475});
    // Back to unit scale, so that the turn is measured alone.
    rt->GetNode()->LocalScale = {1.f, 1.f, 1.f};
    rt->GetNode()->SetLocalEulerAngles({0, 0, 90});
    // A quarter turn takes corner 0 to (550, 300), so ExpectCorners no longer fits. ScreenRect
    // gives the bounds of the turned box, 100 wide and 200 high.
    const UiRect screen = rt->ScreenRect();
    EXPECT_NEAR(screen.Min.x, 450, 1e-3f);
    EXPECT_NEAR(screen.Max.x, 550, 1e-3f);
    EXPECT_NEAR(screen.Min.y, 300, 1e-3f);
    EXPECT_NEAR(screen.Max.y, 500, 1e-3f);
}

TEST(RectTransformTest, WorldCanvasCornersAreInTheWorld) {
    Scene scene;
    Node* node = scene.CreateNode("BgLinesCanvas");
    auto* root = node->AddComponent<RectTransform>();
    root->SizeDelta = {2000, 1200};
    auto* canvas = node->AddComponent<Canvas>();
    canvas->RenderMode = CanvasRenderMode::WorldSpace;
    node->LocalPosition = {0, 0, 4.2f};
    node->LocalScale = glm::vec3(0.01f);
    // In canvas units the line covers x -1000..1000 and y 210..410; the scale of 0.01 makes that
    // -10..10 and 2.1..4.1. The depth 4.2 is the canvas node's own position, which its scale does
    // not touch.
    auto* line = uitest::AddRect(scene, "BgLine1", node, {2000, 200}, {0, 310});
    const auto c = line->WorldCorners();
    EXPECT_NEAR(c[0].x, -10.f, 1e-4f);
    EXPECT_NEAR(c[0].y, 2.1f, 1e-4f);
    EXPECT_NEAR(c[0].z, 4.2f, 1e-4f);
    EXPECT_NEAR(c[2].x, 10.f, 1e-4f);
    EXPECT_NEAR(c[2].y, 4.1f, 1e-4f);
    EXPECT_NEAR(line->GetNode()->Position().y, 3.1f, 1e-4f);
    // Unlike the root of a screen canvas, this root keeps the size from its own fields.
    EXPECT_EQ(root->Size(), glm::vec2(2000, 1200));
}
