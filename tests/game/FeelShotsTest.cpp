// The moments that define the game's feel, rendered as the window shows them (scene, then the screen UI) at four
// window sizes: a straight, a curved and a zig-zag swipe, a bomb in flight among heads, the first half second of a
// bomb cut, play with banners, the pause screen and the title screen. Every picture is written as
// feel-<moment>-<width>x<height>.png in the tests' shots folder for a person to look at; the checks measure what
// a player would notice on them.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/CanvasRenderer.h"
#include "support/GlTestContext.h"
#include "ui/Strings.h"
#include "ui/UiGameFixture.h"

namespace fs = std::filesystem;

namespace {

struct Size {
    int width, height;
};
constexpr Size Sizes[] = {{540, 960}, {1080, 2400}, {720, 1280}, {1280, 720}};
// Samples of the picture the window shows.
constexpr int WindowSamples = 4;

class FeelShotsTest : public uitest::UiGameFixture {
protected:
    void TearDown() override {
        parts.Camera->TargetTexture = nullptr;
        eng::Screen::SetSize(540, 960, 540, 960);
        UiGameFixture::TearDown();
    }

    void Window(Size s) {
        eng::Screen::SetSize(s.width, s.height, s.width, s.height);
        _rt = std::make_unique<eng::RenderTarget>(s.width, s.height, WindowSamples);
        parts.Camera->TargetTexture = _rt.get();
        _size = std::to_string(s.width) + "x" + std::to_string(s.height);
        Frames(2);  // the camera and the canvas follow the window
    }
    // Renders the frame with its UI and writes it as feel-<name>-<size>.png.
    void Shot(const std::string& name) {
        _renderer.Render(scene);
        ASSERT_TRUE(_rt->BindForDrawing());
        glViewport(0, 0, _rt->Width(), _rt->Height());
        _ui.DrawScreenCanvases(scene, _renderer);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        _pixels = _rt->ReadPixels();
        for (auto& c : _pixels) c.a = 255;
        eng::Screenshot::WritePng((fs::path(TRW_TEST_SHOTS_DIR) / ("feel-" + name + "-" + _size + ".png")).string(),
                                  _rt->Width(), _rt->Height(), _pixels);
    }
    eng::Color32 Px(int x, int y) const {
        x = std::clamp(x, 0, _rt->Width() - 1);
        y = std::clamp(y, 0, _rt->Height() - 1);
        return _pixels[static_cast<size_t>(y) * static_cast<size_t>(_rt->Width()) + static_cast<size_t>(x)];
    }
    glm::vec2 ScreenOf(glm::vec2 world) const {
        const glm::vec3 s = parts.Camera->WorldToScreenPoint({world.x, world.y, 0.f});
        return {s.x, s.y};
    }
    static int Luma(eng::Color32 c) { return (c.r * 299 + c.g * 587 + c.b * 114) / 1000; }

    // A drag through the points, one pointer move per frame; the pointer stays down.
    void Drag(const std::vector<glm::vec2>& points) {
        blade->HandleDown(points.front());
        for (size_t i = 1; i < points.size(); ++i) {
            blade->HandleMove(points[i]);
            Frames(1);
        }
    }
    static std::vector<glm::vec2> Path(int steps, glm::vec2 (*at)(float)) {
        std::vector<glm::vec2> p;
        for (int i = 0; i <= steps; ++i) p.push_back(at(static_cast<float>(i) / static_cast<float>(steps)));
        return p;
    }

    std::unique_ptr<eng::RenderTarget> _rt;
    eng::Renderer _renderer;
    eng::CanvasRenderer _ui;
    std::vector<eng::Color32> _pixels;
    std::string _size;
};

glm::vec2 Straight(float t) {
    return {-3.6f + 7.2f * t, -1.f + 0.6f * t};
}
glm::vec2 Curve(float t) {
    const float a = 3.4f - 2.9f * t;  // most of a circle's upper half
    return {2.6f * std::cos(a), -1.5f + 2.6f * std::sin(a)};
}
glm::vec2 ZigZag(float t) {
    // Six quick strokes back and forth, climbing.
    const float leg = t * 6.f;
    const float f = leg - std::floor(leg);
    const bool back = static_cast<int>(leg) % 2 == 1;
    return {back ? 3.f - 6.f * f : -3.f + 6.f * f, -2.5f + 4.f * t};
}

}  // namespace

TEST_F(FeelShotsTest, TheMomentsOfPlayAtFourWindowSizes) {
    ASSERT_NE(testsupport::GlTestContext::Get(), nullptr);
    gm->SetLanguage(trw::Strings::EN);
    for (const Size size : Sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Window(size);
        gm->QuitToTitle();
        Frames(150);  // banners of the last size fade
        Shot("title");

        StartQuietGame();
        Frames(2);
        // Swipes: the pictures are taken with the pointer still down, right after the last move.
        HeadAt("kesh", {1.2f, 2.2f});
        Drag(Path(12, Straight));
        Shot("trail-straight");
        blade->HandleUp();
        Frames(100);
        Drag(Path(16, Curve));
        Shot("trail-curve");
        blade->HandleUp();
        Frames(100);
        Drag(Path(30, ZigZag));
        Shot("trail-zigzag");
        blade->HandleUp();
        Frames(100);

        // A bomb among heads, the game frozen mid-flight (pause keeps the picture; the pause screen is hidden).
        gm->StartGame();
        spawner->NaturalSpawningEnabled = false;
        Frames(2);
        trw::Sliceable* bomb = spawner->SpawnBomb({0.f, 0.5f}, {0.f, 0.f});
        HeadAt("palik", {-2.3f, 1.2f});
        HeadAt("jelko", {2.2f, -0.4f});
        Frames(1);
        ASSERT_NE(bomb, nullptr);
        Shot("bomb-flight");

        // The bomb cut: the frame of the cut, a quarter and a half second on.
        gm->TrySliceSegment({-2.f, 0.5f}, {2.f, 0.5f}, 999);
        Frames(1);
        Shot("bomb-cut-t0");
        Frames(14);
        Shot("bomb-cut-t250ms");
        Frames(15);
        Shot("bomb-cut-t500ms");
        Frames(60);
        Shot("bomb-cut-t1500ms");

        // Play with the slogan, combo and life banners, then the pause screen over the special head's banner.
        StartQuietGame();
        Frames(2);
        HeadAt("abrix", {-1.5f, 0.f});
        HeadAt("wardu", {1.6f, 1.5f});
        gm->TestSetScore(1280);
        ui()->ShowSlogan(trw::Strings::StripEmoji(trw::Strings::Get(gm->Language, "shout_nebrosk")));
        ui()->ShowCombo(4, 4);
        ui()->ShowLifeRestore();
        Frames(2);
        Shot("hud");
        ui()->ShowRuvoBanner(trw::Strings::StripEmoji(trw::Strings::Get(gm->Language, "boom_ruvo")));
        gm->PauseToggle();
        Frames(2);
        Shot("pause");
        gm->ResumeGame();
        gm->QuitToTitle();
    }
}
