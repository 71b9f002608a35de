// Juice colours sampled from the head pictures, their lookups, and the juice bursts with and without the effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "effects/SliceEffects.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "flying/HeadDefs.h"
#include "game/AssetGameFixture.h"
#include "game/HeadAssets.h"

namespace trw {
// The picture sampling is private to the controller; the tests reach it here.
struct HeadAssetsTestAccess {
    static glm::vec4 Sample(const eng::Texture& tex, const std::string& id) {
        return HeadAssets::SampleJuiceColor(tex, id);
    }
};
}  // namespace trw

using testsupport::AssetGameFixture;
using testsupport::GameFixture;
using trw::HeadAssetsTestAccess;

namespace {

glm::vec3 Hsv(glm::vec4 c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    float h = 0.f;
    if (mx > mn) {
        const float d = mx - mn;
        h = mx == c.r ? (c.g - c.b) / d : mx == c.g ? 2.f + (c.b - c.r) / d : 4.f + (c.r - c.g) / d;
        h /= 6.f;
        if (h < 0.f) h += 1.f;
    }
    return {h, mx > 0.f ? (mx - mn) / mx : 0.f, mx};
}

void ExpectColor(glm::vec4 got, glm::vec4 want, float eps = 0.004f) {
    EXPECT_NEAR(got.r, want.r, eps);
    EXPECT_NEAR(got.g, want.g, eps);
    EXPECT_NEAR(got.b, want.b, eps);
    EXPECT_NEAR(got.a, want.a, eps);
}

// A picture filled by fill(x, y).
template <class Fill>
std::shared_ptr<eng::Texture> Picture(int w, int h, Fill fill) {
    auto tex = std::make_shared<eng::Texture>(w, h, false);
    std::vector<eng::Color32> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y * w + x)] = fill(x, y);
    tex->SetPixels32(px);
    return tex;
}

}  // namespace

TEST(JuiceSamplingTest, OneSaturatedColourComesBackRaisedToTheMinimums) {
    struct Case {
        eng::Color32 pixel;
        glm::vec4 want;
    };
    const Case cases[] = {
        // Already vivid and bright: unchanged.
        {{255, 0, 0, 255}, {1.f, 0.f, 0.f, 1.f}},
        {{60, 255, 90, 255}, {60 / 255.f, 1.f, 90 / 255.f, 1.f}},
        // Pale (S 0.5): saturation raised to 0.68, value kept.
        {{255, 128, 128, 0}, {1.f, 0.32f, 0.32f, 1.f}},
        // Dark (V 0.5): value raised to 0.88, saturation kept.
        {{0, 0, 128, 255}, {0.f, 0.f, 0.88f, 1.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.pixel.r) << "," << int(c.pixel.g) << "," << int(c.pixel.b));
        auto tex = Picture(10, 7, [&](int, int) { return c.pixel; });
        ExpectColor(HeadAssetsTestAccess::Sample(*tex, "any"), c.want);
    }
}

TEST(JuiceSamplingTest, TwoHuesGiveTheStrongerOneUnmixed) {
    // Of the five sampled columns three are blue (S 0.91) and two orange (S 1): the blue pixels weigh more.
    auto tex = Picture(15, 9, [](int x, int) {
        return x < 9 ? eng::Color32{20, 60, 230, 255} : eng::Color32{255, 140, 0, 255};
    });
    const glm::vec4 c = HeadAssetsTestAccess::Sample(*tex, "two");
    ExpectColor(c, {20 / 255.f, 60 / 255.f, 230 / 255.f, 1.f});

    // The weaker hue wins when its pixels are more saturated in total.
    auto pale = Picture(15, 9, [](int x, int) {
        return x < 9 ? eng::Color32{200, 200, 255, 255} : eng::Color32{255, 140, 0, 255};
    });
    ExpectColor(HeadAssetsTestAccess::Sample(*pale, "two"), {1.f, 140 / 255.f, 0.f, 1.f});
}

TEST(JuiceSamplingTest, NoQualifyingPixelFallsBackToTheHashedColour) {
    // "abc" hashes to 96354, hue 234 / 360: about (0.27, 0.333, 0.9).
    const glm::vec4 abc{0.27f, 0.333f, 0.9f, 1.f};
    auto grey = Picture(12, 12, [](int x, int y) {
        const auto v = static_cast<uint8_t>(20 + 15 * ((x + y) % 14));
        return eng::Color32{v, v, v, 255};
    });
    eng::LogCapture log;
    ExpectColor(HeadAssetsTestAccess::Sample(*grey, "abc"), abc, 0.002f);
    auto dark = Picture(12, 12, [](int, int) { return eng::Color32{25, 0, 0, 255}; });
    ExpectColor(HeadAssetsTestAccess::Sample(*dark, "abc"), abc, 0.002f);
    EXPECT_TRUE(log.Lines().empty()) << "no warning for a picture without colour";

    // The same id always gets the same colour; other ids others, each with S 0.7 and V 0.9.
    for (const auto& def : trw::HeadDefs::All()) {
        const glm::vec3 hsv = Hsv(HeadAssetsTestAccess::Sample(*grey, def.Id));
        EXPECT_NEAR(hsv.y, 0.7f, 0.002f) << def.Id;
        EXPECT_NEAR(hsv.z, 0.9f, 0.002f) << def.Id;
    }
    ExpectColor(HeadAssetsTestAccess::Sample(*grey, "kesh"), HeadAssetsTestAccess::Sample(*dark, "kesh"), 0.f);
}

TEST(JuiceSamplingTest, UnreadablePictureWarnsAndFallsBack) {
    auto tex = Picture(6, 6, [](int, int) { return eng::Color32{255, 0, 0, 255}; });
    tex->Apply(false, false);
    eng::LogCapture log;
    ExpectColor(HeadAssetsTestAccess::Sample(*tex, "abc"), {0.27f, 0.333f, 0.9f, 1.f}, 0.002f);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, eng::LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].text.rfind("TRW juice sampling failed for abc: ", 0), 0u);
}

namespace {
class JuiceTest : public AssetGameFixture {};
}  // namespace

TEST_F(JuiceTest, EveryHeadHasAVividColour) {
    ASSERT_EQ(gm->Assets().JuiceColorCount(), 18);
    for (const auto& def : trw::HeadDefs::All()) {
        ASSERT_TRUE(gm->Assets().HasJuiceColor(def.Id)) << def.Id;
        const glm::vec4 c = gm->Assets().JuiceColor(def.Id);
        const glm::vec3 hsv = Hsv(c);
        EXPECT_GE(hsv.y, 0.4f) << def.Id;
        EXPECT_GE(hsv.z, 0.6f) << def.Id;
        EXPECT_EQ(c.a, 1.f);
    }
    EXPECT_FALSE(gm->Assets().HasJuiceColor("legacy"));
    EXPECT_EQ(gm->Assets().JuiceColor("legacy"), glm::vec4(0.85f, 0.08f, 0.1f, 1.f));
    // A green picture gives green juice.
    const glm::vec3 kesh = Hsv(gm->Assets().JuiceColor("kesh"));
    EXPECT_NEAR(kesh.x, 1.f / 3.f, 0.06f);
}

TEST_F(JuiceTest, ACutRecordsTheHeadsJuice) {
    StartQuietGame();
    HeadAt("palik", {0.f, 0.f});
    EXPECT_EQ(gm->Assets().LastJuiceHeadId(), "");
    gm->TrySliceSegment({-2.f, 0.f}, {2.f, 0.f}, 1);
    EXPECT_EQ(gm->Assets().LastJuiceHeadId(), "palik");
    EXPECT_EQ(gm->Assets().LastJuiceColor(), gm->Assets().JuiceColor("palik"));

    // The colourless form bursts the default red as "legacy".
    gm->Assets().BurstJuice({0.f, 0.f, 0.f}, 5);
    EXPECT_EQ(gm->Assets().LastJuiceHeadId(), "legacy");
    EXPECT_EQ(gm->Assets().LastJuiceColor(), trw::HeadAssets::DefaultJuiceColor);
}

namespace {
// The controller without its effects component: the stand-in particle systems take the juice.
class NoEffectsJuiceTest : public GameFixture {};
}  // namespace

TEST_F(NoEffectsJuiceTest, TheStandInParticleSystemTakesTheBurst) {
    gm->Effects = nullptr;
    EXPECT_EQ(gm->Assets().LastJuiceColor(), glm::vec4(0.f));
    EXPECT_EQ(gm->Assets().LastJuiceHeadId(), "");

    eng::Node* node = scene.Find("JuiceParticles");
    ASSERT_NE(node, nullptr);
    auto* juice = node->GetComponent<eng::ParticleSystem>();
    ASSERT_NE(juice, nullptr);
    EXPECT_EQ(juice->MaxParticles, 300);
    EXPECT_FLOAT_EQ(juice->StartLifetime, 0.7f);
    EXPECT_FLOAT_EQ(juice->StartSpeed, 4.5f);
    EXPECT_FLOAT_EQ(juice->StartSize, 0.14f);
    EXPECT_FLOAT_EQ(juice->GravityModifier, 1.f);
    EXPECT_FALSE(juice->Loop);
    EXPECT_FALSE(juice->PlayOnAwake);
    EXPECT_FALSE(juice->EmissionEnabled);
    EXPECT_EQ(juice->Space, eng::SimulationSpace::World);
    EXPECT_FLOAT_EQ(juice->ShapeRadius, 0.15f);
    EXPECT_EQ(juice->SortingOrder, 6);
    eng::Node* explosionNode = scene.Find("ExplosionParticles");
    ASSERT_NE(explosionNode, nullptr);
    auto* explosion = explosionNode->GetComponent<eng::ParticleSystem>();
    EXPECT_EQ(explosion->MaxParticles, 100);
    EXPECT_EQ(explosion->StartColor, glm::vec4(1.f, 0.55f, 0.1f, 1.f));
    EXPECT_EQ(explosion->SortingOrder, 6);

    // A head's burst goes to the stand-in, in the default red, at most 40 at once, at rest at the cut.
    gm->Assets().BurstJuice({1.f, 2.f, 0.f}, {0.f, 1.f, 0.f, 1.f}, "kesh", 24);
    ASSERT_EQ(juice->ParticleCount(), 24);
    for (const auto& p : juice->Particles()) {
        EXPECT_EQ(p.Position, glm::vec3(1.f, 2.f, 0.f));
        EXPECT_EQ(p.Velocity, glm::vec3(0.f));
        EXPECT_EQ(p.Color, trw::HeadAssets::DefaultJuiceColor);
    }
    gm->Assets().BurstJuice({0.f, 0.f, 0.f}, 100);
    EXPECT_EQ(juice->ParticleCount(), 64);
    EXPECT_EQ(explosion->ParticleCount(), 0) << "nothing emits into the explosion system";

    EXPECT_FALSE(gm->ExplosionShown());
    gm->BurstExplosion({0.f, 0.f, 0.f});
    EXPECT_TRUE(gm->ExplosionShown());
    EXPECT_EQ(explosion->ParticleCount(), 0);
}
