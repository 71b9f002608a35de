// What the canvases put on screen, read back from a real GL ES 3 framebuffer: text where it is laid out (Latin and
// Chinese), nothing for glyphs the font lacks, groups' alpha, rounded corners, the pressed look, and a world canvas
// sorted among the scene's sprites. Set TRW_UI_SHOTS=1 to also save each picture under /tmp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/GlTestContext.h"
#include "UiTestSupport.h"

using namespace eng;
using testsupport::GlTestContext;

namespace {

constexpr int W = 400, H = 200;

struct Picture {
    std::vector<Color32> rgba;  // bottom row first
    int Red(int x, int y) const { return rgba[static_cast<size_t>(y) * W + static_cast<size_t>(x)].r; }
    int Green(int x, int y) const { return rgba[static_cast<size_t>(y) * W + static_cast<size_t>(x)].g; }
    // Pixels whose red is above 128, inside [x0, x1) x [y0, y1).
    int Lit(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(H, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(W, x1); ++x) n += Red(x, y) > 128;
        return n;
    }
    int Lit() const { return Lit(0, 0, W, H); }
};

Picture Capture(RenderTarget& target, const std::string& name) {
    Picture p{target.ReadPixels()};
    if (std::getenv("TRW_UI_SHOTS")) {
        std::vector<Color32> pixels = p.rgba;
        for (auto& c : pixels) c.a = 255;
        Screenshot::WritePng("/tmp/trw-ui-" + name + ".png", W, H, pixels);
    }
    return p;
}

}  // namespace

class UiRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GlTestContext::Get(64, 64)) GTEST_SKIP() << "no GL ES 3 context";
        font = uitest::TestFont();
        ASSERT_NE(font, nullptr);
        canvas = uitest::PixelCanvas(scene, W, H);
    }
    Text* AddText(const std::string& value, int size, TextAnchor alignment, glm::vec2 box = {W, H}) {
        auto* rt = uitest::AddRect(scene, "Label", canvas->GetNode(), box);
        auto* text = rt->GetNode()->AddComponent<Text>();
        text->Font = font;
        text->FontSize = size;
        text->Alignment = alignment;
        text->SetText(value);
        return text;
    }
    Picture Draw(const std::string& name) {
        EXPECT_TRUE(target.BindForDrawing());
        glViewport(0, 0, W, H);
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        lastDrawCalls = ui.DrawScreenCanvases(scene, overlay);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        Picture p = Capture(target, name);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return p;
    }

    RenderTarget target{W, H};
    Renderer overlay;
    CanvasRenderer ui;
    int lastDrawCalls = 0;
    std::shared_ptr<Font> font;
    Scene scene;
    Canvas* canvas = nullptr;
};

TEST_F(UiRenderTest, TextIsDrawnInsideItsLaidOutBoxAndNowhereElse) {
    Text* text = AddText("Tarrow 42", 60, TextAnchor::MiddleCenter);
    const Picture p = Draw("latin-centre");
    const TextLine& line = text->Layout().Lines().at(0);
    // The line in pixels: the canvas is the window (units are pixels), origin at its centre.
    const int left = static_cast<int>(line.Left) + W / 2, right = static_cast<int>(line.Left + line.Width) + W / 2;
    const int baseline = static_cast<int>(line.Baseline) + H / 2;
    const int inside = p.Lit(left - 2, baseline - 20, right + 2, baseline + 50);
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(p.Lit(), inside) << "ink outside the line's box";
    EXPECT_GT(p.Lit(0, 0, W / 2, H), 300);  // centred: both halves carry ink
    EXPECT_GT(p.Lit(W / 2, 0, W, H), 300);
    EXPECT_EQ(lastDrawCalls, 1);

    const int width = right - left;
    text->Alignment = TextAnchor::UpperLeft;
    const Picture upper = Draw("latin-upper-left");
    EXPECT_EQ(upper.Lit(width + 4, 0, W, H), 0);
    EXPECT_EQ(upper.Lit(0, 0, W, H / 2), 0);
    EXPECT_GT(upper.Lit(0, H / 2, width, H), 1000);
    text->Alignment = TextAnchor::LowerRight;
    const Picture lower = Draw("latin-lower-right");
    EXPECT_EQ(lower.Lit(0, 0, W - width - 4, H), 0);
    EXPECT_EQ(lower.Lit(0, H / 2, W, H), 0);
    EXPECT_GT(lower.Lit(W - width, 0, W, H / 2), 1000);
}

TEST_F(UiRenderTest, ChineseGlyphsAreDrawnAndMissingOnesLeaveNoMark) {
    Text* text = AddText("分数生命", 80, TextAnchor::MiddleCenter);
    const Picture chinese = Draw("chinese");
    EXPECT_GT(chinese.Lit(), 3000);
    // Each of the four characters is one em (80 px) wide, centred: each 80-pixel column has ink of its own.
    for (int i = 0; i < 4; ++i) EXPECT_GT(chinese.Lit(40 + 80 * i, 0, 40 + 80 * (i + 1), H), 300) << i;

    text->SetText("龍");  // not in the font
    EXPECT_EQ(Draw("missing").Lit(), 0);
    text->SetText("分数\xEE\x80\x80生命");
    const Picture skipped = Draw("skipped");
    EXPECT_EQ(skipped.rgba, chinese.rgba) << "a missing glyph must neither draw nor take room";
}

TEST_F(UiRenderTest, AnOutlineRingsTheGlyphsInItsOwnColour) {
    Text* text = AddText("生", 120, TextAnchor::MiddleCenter);
    const Picture plain = Draw("outline-none");
    text->OutlineWidth = 8.f;
    text->OutlineColor = {0, 0, 1, 1};
    const Picture outlined = Draw("outline");
    // The glyph's white stays where it was; a blue ring appears only around it.
    int blue = 0, changedInside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Color32 a = plain.rgba[static_cast<size_t>(y) * W + x],
                          b = outlined.rgba[static_cast<size_t>(y) * W + x];
            if (b.b > 200 && b.r < 50) ++blue;
            if (a.r == 255 && b.r < 200) ++changedInside;
        }
    EXPECT_GT(blue, 1500);
    EXPECT_EQ(changedInside, 0);
    EXPECT_EQ(outlined.Lit(0, 0, W / 2 - 80, H), 0) << "the ring stays close to the glyph";
}

TEST_F(UiRenderTest, CanvasGroupAlphaMultipliesItsWholeSubtree) {
    auto* outer = uitest::AddRect(scene, "Outer", canvas->GetNode(), {W, H});
    auto* outerGroup = outer->GetNode()->AddComponent<CanvasGroup>();
    auto* left = uitest::AddRect(scene, "Left", outer->GetNode(), {W / 2, H}, {-W / 4, 0});
    left->GetNode()->AddComponent<Image>()->Color = {1, 0, 0, 1};
    auto* right = uitest::AddRect(scene, "Right", outer->GetNode(), {W / 2, H}, {W / 4, 0});
    right->GetNode()->AddComponent<Image>()->Color = {1, 0, 0, 1};
    auto* innerGroup = right->GetNode()->AddComponent<CanvasGroup>();
    outerGroup->Alpha = 0.5f;
    innerGroup->Alpha = 0.5f;
    Picture p = Draw("group-alpha");
    EXPECT_NEAR(p.Red(W / 4, H / 2), 128, 2);
    EXPECT_NEAR(p.Red(3 * W / 4, H / 2), 64, 2);
    outerGroup->Alpha = 0.f;
    EXPECT_EQ(Draw("group-hidden").Red(W / 4, H / 2), 0);
    outerGroup->Alpha = 1.f;
    innerGroup->Alpha = 1.f;
    p = Draw("group-opaque");
    EXPECT_EQ(p.Red(W / 4, H / 2), 255);
    EXPECT_EQ(p.Red(3 * W / 4, H / 2), 255);
}

TEST_F(UiRenderTest, ImagesHaveRoundedCornersAndButtonsLookPressed) {
    auto* rt = uitest::AddRect(scene, "StartBtn", canvas->GetNode(), {200, 100});
    auto* image = rt->GetNode()->AddComponent<Image>();
    image->CornerRadius = 30.f;
    auto* button = rt->GetNode()->AddComponent<Button>();
    Picture p = Draw("button");
    // Button: x 100..300, y 50..150.
    EXPECT_EQ(p.Red(200, 100), 255);
    EXPECT_EQ(p.Red(101, 148), 0) << "corner cut round";
    EXPECT_EQ(p.Red(101, 100), 255) << "straight edge";
    EXPECT_EQ(p.Red(99, 100), 0);
    button->SetPressed(true);
    p = Draw("button-pressed");
    EXPECT_NEAR(p.Red(200, 100), 199, 1);
}

TEST_F(UiRenderTest, WorldCanvasTextSortsAmongTheScenesSprites) {
    Renderer renderer;
    Node* cameraNode = scene.CreateNode("Main Camera");
    cameraNode->LocalPosition = {0, 0, -10};
    auto* camera = cameraNode->AddComponent<Camera>();
    camera->OrthographicSize = 1.f;  // the view is 4 x 2 world units
    camera->BackgroundColor = {0, 0, 0, 1};
    camera->TargetTexture = &target;
    canvas->GetNode()->SetActive(false);

    Node* bg = scene.CreateNode("BgLinesCanvas");
    bg->AddComponent<RectTransform>()->SizeDelta = {400, 200};
    auto* world = bg->AddComponent<Canvas>();
    world->RenderMode = CanvasRenderMode::WorldSpace;
    world->SortingOrder = -90;
    world->CameraNode = cameraNode;
    bg->LocalPosition = {0, 0, 4.2f};
    bg->LocalScale = glm::vec3(0.01f);  // 100 canvas units are one world unit: 100 pixels here
    auto* rt = uitest::AddRect(scene, "BgLine1", bg, {400, 100}, {0, 0});
    auto* line = rt->GetNode()->AddComponent<Text>();
    line->Font = font;
    line->FontSize = 60;
    line->Alignment = TextAnchor::MiddleCenter;
    line->SetText("开始 Go");
    line->Color = {0.92f, 0.78f, 0.45f, 1.f};
    scene.StepFrames(1);  // the canvas hooks itself into the scene renderer

    // A green square sprite over the left half of the view, at depth 0.
    auto texture = std::make_shared<Texture>(1, 1);
    texture->SetPixel(0, 0, {255, 255, 255, 255});
    texture->Apply();
    Node* spriteNode = scene.CreateNode("Cover");
    spriteNode->LocalPosition = {-1.f, 0, 0};
    auto* sprite = spriteNode->AddComponent<SpriteRenderer>();
    sprite->Sprite = Sprite::Create(texture, {0.5f, 0.5f}, 0.5f);  // 2 x 2 world units
    sprite->Color = {0, 1, 0, 1};

    const auto render = [&](const std::string& name) {
        renderer.Render(scene);
        return Capture(target, name);
    };
    sprite->SortingOrder = 0;  // over the lines
    Picture p = render("world-under-sprite");
    EXPECT_EQ(p.Lit(0, 0, W / 2, H), 0);
    EXPECT_GT(p.Lit(W / 2, 0, W, H), 200);
    EXPECT_EQ(p.Green(W / 4, H / 2), 255);
    sprite->SortingOrder = -95;  // under them
    p = render("world-over-sprite");
    EXPECT_GT(p.Lit(0, 0, W / 2, H), 200);
    // The baked text is laid out once; rendering again reuses its picture.
    const int layouts = line->LayoutCount();
    render("world-again");
    EXPECT_EQ(line->LayoutCount(), layouts);
    // Scale 1.5 grows the line about its pivot.
    const int before = p.Lit();
    rt->GetNode()->LocalScale = {1.5f, 1.5f, 1.f};
    EXPECT_GT(render("world-scaled").Lit(), before * 3 / 2);
}
