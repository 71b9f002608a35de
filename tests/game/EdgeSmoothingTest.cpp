// Smooth edges on screen: the game drawn as the application draws the window (into the renderer's multisampled
// window target, resolved into the window), then read back from the window itself. Along the silhouettes of a
// head and of the bomb, the pixels where the body meets the sky must take in-between values; drawn straight into
// a window without samples, they step from sky to body with nothing in between.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "game/AssetGameFixture.h"
#include "support/GlTestContext.h"

namespace {

constexpr int Width = 540, Height = 960;

class EdgeSmoothingTest : public testsupport::AssetGameFixture {
protected:
    // The window's pixels after one frame drawn with these window samples.
    std::vector<eng::Color32> DrawWindow(int samples) {
        testsupport::GlTestContext* gl = testsupport::GlTestContext::Get(Width, Height);
        eng::Renderer renderer;
        renderer.SetWindowSamples(samples);
        renderer.Render(scene);
        renderer.PresentToWindow();
        std::vector<eng::Color32> pixels(static_cast<size_t>(Width) * Height);
        const std::vector<uint8_t> raw = gl->ReadPixels();
        std::memcpy(pixels.data(), raw.data(), raw.size());
        for (auto& c : pixels) c.a = 255;
        eng::Screenshot::WritePng(
            (std::filesystem::path(TRW_TEST_SHOTS_DIR) / ("edges-samples" + std::to_string(samples) + ".png"))
                .string(),
            Width, Height, pixels);
        return pixels;
    }
    static float Luma(eng::Color32 c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

    // Of the directions around a round silhouette (centre and radius in world units) where body and sky differ
    // clearly, the share whose edge pixel lies well between the two.
    float SmoothShare(const std::vector<eng::Color32>& px, glm::vec2 centre, float radius, int* contrasted) const {
        const glm::vec3 c = parts.Camera->WorldToScreenPoint({centre.x, centre.y, 0.f});
        const float r = parts.Camera->WorldToScreenPoint({centre.x + radius, centre.y, 0.f}).x - c.x;
        const auto at = [&](float x, float y) {
            const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
            return Luma(px[static_cast<size_t>(iy) * Width + static_cast<size_t>(ix)]);
        };
        int considered = 0, smooth = 0;
        for (int i = 0; i < 360; ++i) {
            const float a = static_cast<float>(i) * 3.14159265f / 180.f;
            const glm::vec2 d{std::cos(a), std::sin(a)};
            const float inside = at(c.x + d.x * (r - 2.f), c.y + d.y * (r - 2.f));
            const float outside = at(c.x + d.x * (r + 2.f), c.y + d.y * (r + 2.f));
            if (std::fabs(inside - outside) < 30.f) continue;
            ++considered;
            bool between = false;
            for (float k = -1.f; k <= 1.f; k += 0.5f) {
                const float v = at(c.x + d.x * (r + k), c.y + d.y * (r + k));
                const float f = (v - outside) / (inside - outside);
                between = between || (f > 0.25f && f < 0.75f);
            }
            smooth += between;
        }
        *contrasted = considered;
        return considered > 0 ? static_cast<float>(smooth) / static_cast<float>(considered) : 0.f;
    }
};

}  // namespace

TEST_F(EdgeSmoothingTest, SilhouettesOfAHeadAndTheBombAreSmoothOnScreen) {
    ASSERT_NE(testsupport::GlTestContext::Get(Width, Height), nullptr);
    eng::Screen::SetSize(Width, Height, Width, Height);
    Frames(2);
    StartQuietGame();
    const glm::vec2 head{1.6f, 2.5f}, bomb{-1.4f, -1.f};
    HeadAt("demla", head);
    spawner->SpawnBomb(bomb, {0.f, 0.f});
    Frames(1);
    gm->PauseToggle();  // the picture stands still
    Frames(1);
    const float headRadius = 0.5f * trw::GameManager::HeadScale, bombRadius = 0.5f * trw::GameManager::BombScale;

    // Drawn straight into the window (no samples), then as the application draws it.
    float share[2][2] = {};
    for (const int samples : {0, 2}) {
        SCOPED_TRACE("window samples " + std::to_string(samples));
        const std::vector<eng::Color32> px = DrawWindow(samples);
        int headDirections = 0, bombDirections = 0;
        share[samples / 2][0] = SmoothShare(px, head, headRadius, &headDirections);
        share[samples / 2][1] = SmoothShare(px, bomb, bombRadius, &bombDirections);
        EXPECT_GT(headDirections, 90) << "the head stands out from the sky";
        EXPECT_GT(bombDirections, 90) << "the bomb stands out from the sky";
    }
    // A lit sphere darkens towards its rim, so a few edge pixels fall between sky and body even without samples;
    // with them, most of the silhouette does.
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "head" : "bomb");
        EXPECT_GT(share[1][which], 0.35f);
        EXPECT_GT(share[1][which], 2.f * share[0][which] + 0.1f) << "without samples: " << share[0][which];
    }
    gm->PauseToggle();
}
