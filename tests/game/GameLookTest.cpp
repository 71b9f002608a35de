// Renders the running game headless and checks what a player would see: heads in flight over the backdrop, and
// none left where a swipe went through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/render/Camera.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "game/GameFixture.h"
#include "support/GlTestContext.h"

using testsupport::GameFixture;
using testsupport::GlTestContext;

namespace {
class GameLookTest : public GameFixture {
protected:
    // Gives whole pixels, with the fraction cut off. A screen point serves directly as a pixel of
    // the render target because the fixture's screen and the target are both 540 x 960; changing
    // one size alone would make the samples miss.
    glm::ivec2 PixelOf(glm::vec2 world) {
        const glm::vec3 s = parts.Camera->WorldToScreenPoint({world.x, world.y, 0.f});
        return {static_cast<int>(s.x), static_cast<int>(s.y)};
    }
    // Sums the red, green and blue differences and ignores alpha. The sum must exceed 60: 20 more
    // in each channel gives exactly 60 and still counts as background.
    static bool DiffersFromBackground(eng::Color32 p, eng::Color32 bg) {
        return std::abs(p.r - bg.r) + std::abs(p.g - bg.g) + std::abs(p.b - bg.b) > 60;
    }
    // Reads what was last rendered, so a change in the scene shows here only after another Render.
    eng::Color32 At(eng::RenderTarget& rt, glm::vec2 world) {
        const glm::ivec2 p = PixelOf(world);
        return rt.ReadPixel(p.x, p.y);
    }
    void Save(eng::RenderTarget& rt, const char* name) {
        eng::Screenshot::WritePng(ShotPath(name), rt.Width(), rt.Height(), rt.ReadPixels());
    }
    // Screenshots go to the build's tests/shots folder, for a person to look at.
    static std::string ShotPath(const char* name) {
        return (std::filesystem::path(TRW_TEST_SHOTS_DIR) / (std::string("look-") + name + ".png")).string();
    }
};
}  // namespace

TEST_F(GameLookTest, HeadsFlyAndASwipeCutsThem) {
    ASSERT_NE(GlTestContext::Get(), nullptr);
    eng::RenderTarget rt(540, 960);
    parts.Camera->TargetTexture = &rt;
    eng::Renderer renderer;
    StartQuietGame();
    HeadAt("kesh", {-2.f, 0.f});
    HeadAt("palik", {2.f, 1.f});
    // No pixel check looks at this head; it starts at y -4, well below the swipe along y 0, so the
    // score stays at one.
    auto* moving = HeadAt("jelko", {0.f, -4.f}, {0.f, 6.f});
    moving->SpinDegPerSec = 90.f;
    Frames(2);
    renderer.Render(scene);
    const eng::Color32 bg = rt.ReadPixel(10, 10);
    EXPECT_TRUE(DiffersFromBackground(At(rt, {-2.f, 0.f}), bg));
    EXPECT_TRUE(DiffersFromBackground(At(rt, {2.f, 1.f}), bg));
    Save(rt, "heads");

    // The stroke passes x -2, where kesh is, and stops at -0.5, short of palik at 2. It is still
    // held down when the trail is sampled at x -3.
    blade->HandleDown({-4.f, 0.f});
    blade->HandleMove({-0.5f, 0.f});
    Frames(1);
    renderer.Render(scene);
    EXPECT_EQ(scene.Find("Head_kesh"), nullptr) << "the cut head is gone";
    EXPECT_TRUE(DiffersFromBackground(At(rt, {-3.f, 0.f}), bg)) << "the blade left its trail";
    EXPECT_TRUE(DiffersFromBackground(At(rt, {2.f, 1.f}), bg)) << "the other head is still there";
    EXPECT_EQ(gm->Score(), 1);
    Save(rt, "swipe");
    blade->HandleUp();
}
