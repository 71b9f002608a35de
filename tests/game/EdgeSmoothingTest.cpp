// Smooth edges on screen: the game drawn as the application draws the window (into the renderer's multisampled
// window target, resolved into the window), then read back from the window itself. Along the silhouettes of a
// head and of the bomb, the pixels where the body meets the sky take in-between colours; drawn straight into a
// window without samples, they step from body to sky with nothing in between.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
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
            (std::filesystem::path(TRW_TEST_SHOTS_DIR) / ("edges-samples" + std::to_string(samples) + ".png")).string(),
            Width, Height, pixels);
        return pixels;
    }
    static glm::vec3 Rgb(eng::Color32 c) { return {c.r, c.g, c.b}; }

    // The share of the directions around a round silhouette (centre and radius in world units) whose edge pixels
    // take in-between colours in the smooth picture. Along each direction, the edge is where the hard-edged picture
    // (drawn without samples) jumps most between two neighbouring pixels, from the body's colour A to the sky's B;
    // the direction counts when one of those two pixels lies well between A and B in the smooth picture.
    float SmoothShare(const std::vector<eng::Color32>& hard, const std::vector<eng::Color32>& smooth, glm::vec2 centre,
                      float radius) const {
        const glm::vec3 c = parts.Camera->WorldToScreenPoint({centre.x, centre.y, 0.f});
        const float r = parts.Camera->WorldToScreenPoint({centre.x + radius, centre.y, 0.f}).x - c.x;
        const auto at = [](const std::vector<eng::Color32>& px, glm::ivec2 p) {
            return Rgb(px[static_cast<size_t>(p.y) * Width + static_cast<size_t>(p.x)]);
        };
        int considered = 0, smoothed = 0;
        for (int i = 0; i < 360; ++i) {
            const float a = static_cast<float>(i) * 3.14159265f / 180.f;
            const glm::vec2 d{std::cos(a), std::sin(a)};
            std::vector<glm::ivec2> ray;  // the pixels the direction crosses from 3 px inside to 3 px outside
            for (float k = -3.f; k <= 3.f; k += 0.25f) {
                const glm::ivec2 p(static_cast<int>(std::floor(c.x + d.x * (r + k))),
                                   static_cast<int>(std::floor(c.y + d.y * (r + k))));
                if (ray.empty() || ray.back() != p) ray.push_back(p);
            }
            size_t edge = 0;
            float jump = -1.f;
            for (size_t q = 0; q + 1 < ray.size(); ++q)
                if (const float j = glm::length(at(hard, ray[q + 1]) - at(hard, ray[q])); j > jump) {
                    jump = j;
                    edge = q;
                }
            if (jump < 30.f) continue;  // body and sky hardly differ here
            ++considered;
            const glm::vec3 body = at(hard, ray[edge]), step = at(hard, ray[edge + 1]) - body;
            bool between = false;
            for (const size_t q : {edge, edge + 1}) {
                const float f = glm::dot(at(smooth, ray[q]) - body, step) / glm::dot(step, step);
                between = between || (f > 0.15f && f < 0.85f);
            }
            smoothed += between;
        }
        return considered > 0 ? static_cast<float>(smoothed) / static_cast<float>(considered) : 0.f;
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

    // Drawn straight into the window (no samples: every pixel is body or sky), then as the application draws it.
    const std::vector<eng::Color32> hard = DrawWindow(0);
    const std::vector<eng::Color32> smooth = DrawWindow(2);
    EXPECT_GT(SmoothShare(hard, smooth, head, headRadius), 0.5f) << "the head's silhouette";
    EXPECT_GT(SmoothShare(hard, smooth, bomb, bombRadius), 0.5f) << "the bomb's silhouette";
    EXPECT_EQ(SmoothShare(hard, hard, bomb, bombRadius), 0.f) << "the measure finds no smoothing where there is none";
    gm->PauseToggle();
}
