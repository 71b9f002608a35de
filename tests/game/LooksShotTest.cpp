// Renders the running game headless and checks what a player would see of the backdrop, the mist, the background
// lines, the cut effects and a long blade trail. Each test also writes its picture (looks-*.png in the folder the
// tests run in) for a person to look at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "effects/SliceEffects.h"
#include "engine/core/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "game/GameFixture.h"
#include "game/HeadAssets.h"
#include "game/SceneDressing.h"
#include "scene/DataFolderWithFont.h"
#include "support/GlTestContext.h"

namespace fs = std::filesystem;
using testsupport::GlTestContext;

namespace {

// The game in English, with a font for the background lines (see DataFolderWithFont).
class LooksShotTest : public testsupport::GameFixture {
protected:
    void BeforeBuild() override {
        _data = std::make_unique<testsupport::DataFolderWithFont>("looks");
        eng::Settings::SetInt("TRW_Lang", 2);
    }
    void TearDown() override {
        parts.Camera->TargetTexture = nullptr;
        GameFixture::TearDown();
        _data.reset();
    }

    // Resizes the window (and the picture) and lets the controller refit the camera.
    void Window(int w, int h) {
        eng::Screen::SetSize(w, h, w, h);
        _rt = std::make_unique<eng::RenderTarget>(w, h);
        parts.Camera->TargetTexture = _rt.get();
        Frames(1);
    }
    void Render() {
        _renderer.Render(scene);
        _pixels = _rt->ReadPixels();
    }
    void Save(const char* name) {
        eng::Screenshot::WritePng((fs::path(TRW_TEST_SHOTS_DIR) / (std::string("looks-") + name + ".png")).string(),
                                  _rt->Width(), _rt->Height(), _pixels);
    }
    eng::Color32 Px(int x, int y) const { return _pixels[static_cast<size_t>(y * _rt->Width() + x)]; }
    eng::Color32 At(glm::vec2 world) const {
        const glm::vec3 s = parts.Camera->WorldToScreenPoint({world.x, world.y, 0.f});
        return Px(std::clamp(static_cast<int>(s.x), 0, _rt->Width() - 1),
                  std::clamp(static_cast<int>(s.y), 0, _rt->Height() - 1));
    }
    static int Brightness(eng::Color32 c) { return c.r + c.g + c.b; }
    // Pixels of the rectangle [x0, x1) x [y0, y1) brighter than the threshold.
    int Bright(int x0, int y0, int x1, int y1, int threshold) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Brightness(Px(x, y)) > threshold;
        return n;
    }
    // The world point of the texture's moon centre on the backdrop.
    glm::vec2 MoonWorld() const {
        const eng::Node* bg = gm->Dressing().BackgroundNode();
        const glm::vec3 s = bg->LocalScale * 512.f;
        return {bg->LocalPosition.x + (400.5f / 512.f - 0.5f) * s.x,
                bg->LocalPosition.y + (408.5f / 512.f - 0.5f) * s.y};
    }
    // Width over height of the moon's bright disc on screen, measured through its centre.
    float MoonShape() const {
        const glm::vec3 c = parts.Camera->WorldToScreenPoint({MoonWorld().x, MoonWorld().y, 0.f});
        const int cx = static_cast<int>(c.x), cy = static_cast<int>(c.y);
        const int threshold = Brightness(Px(cx, cy)) - 40;
        int w = 0, h = 0;
        for (int x = 0; x < _rt->Width(); ++x) w += Brightness(Px(x, cy)) >= threshold;
        for (int y = 0; y < _rt->Height(); ++y) h += Brightness(Px(cx, y)) >= threshold;
        return h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 0.f;
    }

    std::unique_ptr<testsupport::DataFolderWithFont> _data;
    std::unique_ptr<eng::RenderTarget> _rt;
    eng::Renderer _renderer;
    std::vector<eng::Color32> _pixels;
};

}  // namespace

// The sky on a tall phone and a wide desktop window: the moon is a round disc up on the right, the towers stand
// dark along the bottom, the mist lies faint over the sky and both background lines show whole in the upper half.
TEST_F(LooksShotTest, BackdropMistAndLinesOnPhoneAndDesktop) {
    ASSERT_NE(GlTestContext::Get(), nullptr);
    struct Case {
        const char* name;
        int w, h;
    };
    for (const Case& c : {Case{"backdrop-9x20", 432, 960}, Case{"backdrop-16x9", 960, 540}}) {
        SCOPED_TRACE(c.name);
        Window(c.w, c.h);
        Render();
        Save(c.name);

        const glm::vec2 moon = MoonWorld();
        EXPECT_GT(Brightness(At(moon)), 420) << "the moon's disc is bright";
        EXPECT_NEAR(MoonShape(), 1.f, 0.15f) << "the moon is round, not stretched with the backdrop";
        EXPECT_GT(moon.x, 0.f);
        EXPECT_GT(moon.y, 0.f);

        // The bottom edge is the dark near silhouette.
        EXPECT_LT(Brightness(Px(c.w / 2, 2)), 90);
        // The sky between the lines and the silhouette is neither black nor bright.
        const int sky = Brightness(Px(c.w / 8, c.h / 2));
        EXPECT_GT(sky, 40);
        EXPECT_LT(sky, 300);

        // Both lines are drawn, each within the view's width: the pixels that change when they are hidden.
        const std::vector<eng::Color32> with = _pixels;
        gm->Dressing().BackgroundLinesCanvas()->GetNode()->SetActive(false);
        Render();
        const std::vector<eng::Color32> without = _pixels;
        gm->Dressing().BackgroundLinesCanvas()->GetNode()->SetActive(true);
        _pixels = with;
        for (int line = 0; line < 2; ++line) {
            const float o = gm->CurrentOrthoSize();
            const float y = o * (line == 0 ? 0.62f : 0.36f);
            const int py = static_cast<int>(parts.Camera->WorldToScreenPoint({0.f, y, 0.f}).y);
            const int band = c.h / 40;
            int left = c.w, right = -1;
            for (int y2 = py - band; y2 < py + band; ++y2)
                for (int x = 0; x < c.w; ++x) {
                    const size_t i = static_cast<size_t>(y2 * c.w + x);
                    if (std::abs(Brightness(with[i]) - Brightness(without[i])) > 30) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            EXPECT_GT(right, left + c.w / 8) << "line " << line << " shows";
            EXPECT_GT(left, c.w / 40) << "line " << line << " fits the view";
            EXPECT_LT(right, c.w - c.w / 40) << "line " << line << " fits the view";
        }
    }
}

// The special head's golden burst: sparks and a ring around the cut, a warm flash over everything.
TEST_F(LooksShotTest, SpecialHeadBurst) {
    ASSERT_NE(GlTestContext::Get(), nullptr);
    Window(540, 960);
    Render();
    const std::vector<eng::Color32> before = _pixels;
    parts.Effects->BurstJuice({0.f, 0.f, 0.f}, {0.95f, 0.8f, 0.2f, 1.f}, "ruvo", 24);
    parts.Effects->RuvoSliceEffect({0.f, 0.f, 0.f});
    Frames(9);
    Render();
    Save("ruvo-burst");
    int warmer = 0;
    for (size_t i = 0; i < _pixels.size(); ++i) warmer += _pixels[i].r > before[i].r + 25;
    EXPECT_GT(warmer, static_cast<int>(_pixels.size()) * 9 / 10) << "the flash lights up the whole view";
    EXPECT_GT(Bright(170, 380, 370, 580, 600), 150) << "gold sparks around the cut";
    Frames(15);
    Render();
    Save("ruvo-later");
}

// A bomb explosion a few frames in: a fireball at the cut, fire and sparks around it, the view shaken and lit.
TEST_F(LooksShotTest, BombExplosion) {
    ASSERT_NE(GlTestContext::Get(), nullptr);
    Window(540, 960);
    parts.Effects->BombExplosion({1.f, -1.f, 0.f});
    Frames(6);
    Render();
    Save("bomb-explosion");
    const eng::Color32 centre = At({1.f, -1.f});
    EXPECT_GT(centre.r, 200) << "the fireball glows at the cut";
    EXPECT_GT(centre.g, 150);
    int fiery = 0;
    for (const eng::Color32& p : _pixels) fiery += p.r > 180 && p.r > p.b + 80;
    EXPECT_GT(fiery, 3000) << "orange fire around the cut";
    Frames(9);
    Render();
    Save("bomb-t15");
    Frames(15);
    Render();
    Save("bomb-t30");
    Frames(120);
    Render();
    Save("bomb-after");
    EXPECT_EQ(parts.Effects->ActiveParticleCount(), 0);
    EXPECT_EQ(parts.Camera->GetNode()->Position(), glm::vec3(0.f, 0.f, -10.f)) << "the camera is back after the shake";
}

// A long swipe across the whole view over the backdrop.
TEST_F(LooksShotTest, LongBladeTrail) {
    ASSERT_NE(GlTestContext::Get(), nullptr);
    Window(540, 960);
    StartQuietGame();
    blade->HandleDown({-4.f, -6.f});
    for (int i = 1; i <= 40; ++i) {
        const float t = static_cast<float>(i) / 40.f;
        blade->HandleMove({-4.f + 8.f * t, -6.f + 12.f * t + 2.f * std::sin(t * 6.28f)});
        Frames(1);
    }
    Render();
    Save("long-trail");
    EXPECT_GT(Brightness(At({0.f, 0.f})), 400) << "the trail runs through the middle";
    blade->HandleUp();
}

// The trail's pieces overlap, but a swipe reads as one smooth streak: along a straight swipe the brightness beside
// its middle line barely changes from piece to piece, and a drag that doubles back again and again does not pile
// up into a white glare.
TEST_F(LooksShotTest, ASwipeIsOneSmoothStreakWhateverItsShape) {
    ASSERT_NE(GlTestContext::Get(), nullptr);
    Window(540, 960);
    StartQuietGame();
    const glm::vec2 from{-3.6f, -1.f}, to{3.6f, -0.4f};
    blade->HandleDown(from);
    for (int i = 1; i <= 12; ++i) {
        blade->HandleMove(from + (to - from) * (static_cast<float>(i) / 12.f));
        Frames(1);
    }
    Render();
    Save("trail-straight");
    const glm::vec2 along = glm::normalize(to - from);
    const glm::vec2 across{-along.y, along.x};
    for (const float offset : {0.f, 0.2f, 0.4f}) {
        std::vector<int> luma;
        for (int i = 0; i < 300; ++i) {
            const float t = 0.1f + 0.5f * static_cast<float>(i) / 299.f;  // the older half, away from the tip's glow
            luma.push_back(Brightness(At(from + (to - from) * t + across * offset)));
        }
        std::sort(luma.begin(), luma.end());  // the 5th and 95th percentiles: a star behind does not count
        const float low = static_cast<float>(luma[15]), high = static_cast<float>(luma[284]);
        EXPECT_LT(high / low, 1.2f) << "ribs " << offset << " units beside the middle: " << low << " to " << high;
    }
    blade->HandleUp();
    Frames(130);

    // Six strokes back and forth, 0.67 units apart: every point of the box lies under several of them.
    blade->HandleDown({-3.f, -2.5f});
    for (int i = 1; i <= 30; ++i) {
        const float leg = static_cast<float>(i) / 5.f;
        const float f = leg - std::floor(leg);
        const bool back = static_cast<int>(leg) % 2 == 1;
        blade->HandleMove({back ? 3.f - 6.f * f : -3.f + 6.f * f, -2.5f + 4.f * static_cast<float>(i) / 30.f});
        Frames(1);
    }
    Render();
    Save("trail-zigzag");
    const glm::vec3 lo = parts.Camera->WorldToScreenPoint({-3.f, -2.5f, 0.f});
    const glm::vec3 hi = parts.Camera->WorldToScreenPoint({3.f, 1.5f, 0.f});
    const int x0 = static_cast<int>(lo.x), y0 = static_cast<int>(lo.y), x1 = static_cast<int>(hi.x),
              y1 = static_cast<int>(hi.y);
    const int glare = Bright(x0, y0, x1, y1, 3 * 235);
    EXPECT_LT(glare, (x1 - x0) * (y1 - y0) * 3 / 100) << "near-white pixels where the drag doubled back";
    blade->HandleUp();
}

// A cut head a few frames on: two halves fly apart in a splash of droplets in the head's juice colour.
TEST_F(LooksShotTest, JuiceSplashOfACut) {
    ASSERT_NE(GlTestContext::Get(), nullptr);
    Window(540, 960);
    StartQuietGame();
    HeadAt("kesh", {0.f, 0.f}, {1.f, 2.f});
    Frames(1);
    blade->HandleDown({-3.f, 0.5f});
    blade->HandleMove({3.f, -0.5f});
    blade->HandleUp();
    EXPECT_EQ(gm->Assets().LastJuiceHeadId(), "kesh");
    Frames(8);
    Render();
    Save("juice-splash");
    // Droplets of the juice's hue around the cut (lightened a little and fading over the sky): pixels of that hue
    // that go when the effects are cleared, since the halves' portrait may carry the colour too.
    const auto hueOf = [](glm::vec4 c, float* saturation, float* value) {
        const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
        *saturation = mx > 0.f ? d / mx : 0.f;
        *value = mx;
        if (d <= 0.f) return 0.f;
        float h = mx == c.r   ? std::fmod((c.g - c.b) / d + 6.f, 6.f)
                  : mx == c.g ? (c.b - c.r) / d + 2.f
                              : (c.r - c.g) / d + 4.f;
        return h * 60.f;
    };
    float juiceS = 0.f, juiceV = 0.f;
    const float juiceHue = hueOf(gm->Assets().JuiceColor("kesh"), &juiceS, &juiceV);
    const auto juicy = [&] {
        int n = 0;
        for (const eng::Color32& p : _pixels) {
            float sat = 0.f, val = 0.f;
            const float d = std::fabs(hueOf(p.ToVec4(), &sat, &val) - juiceHue);
            n += std::min(d, 360.f - d) < 15.f && sat > 0.4f && val > 0.35f;
        }
        return n;
    };
    const int withSplash = juicy();
    parts.Effects->ClearAll();
    Render();
    EXPECT_GT(withSplash - juicy(), 50) << "juice in the head's colour";
}
