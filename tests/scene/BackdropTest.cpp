// The painted sky and mist pictures, the hash behind their dots, and the backdrop and mist objects of the
// running game: their cover size for each camera, and the drift and wrap of the mist.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "game/GameFixture.h"
#include "game/SceneDressing.h"
#include "scene/Backdrop.h"

using testsupport::GameFixture;
using trw::Backdrop;

namespace {

glm::vec4 Px(const eng::Texture& t, int column, int row) {
    return t.GetPixel32(column, row).ToVec4();
}

void ExpectColor(glm::vec4 actual, glm::vec4 expected, const char* what) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], 1.5f / 255.f) << what << " channel " << c;
}

float RidgeAt(int j) {
    const float x = static_cast<float>(j);
    return 168.f + 26.f * std::sin(0.021f * x + 1.3f) + 16.f * std::sin(0.053f * x + 0.4f);
}

}  // namespace

TEST(BackdropPicture, HashAndBlend) {
    EXPECT_FLOAT_EQ(Backdrop::Hash01(0, 0), 0.f);
    EXPECT_NEAR(Backdrop::Hash01(1, 0), 0.0798620f, 1e-7f);
    EXPECT_NEAR(Backdrop::Hash01(0, 1), 0.6782859f, 1e-7f);
    EXPECT_FLOAT_EQ(trw::SceneDressing::Hash01(1, 0), Backdrop::Hash01(1, 0));
    // Negative inputs wrap like unsigned arithmetic; every value stays in [0, 1).
    for (int x : {-7, -1, 3, 100000, 2147483647})
        for (int y : {-3, 0, 9, 65535}) {
            const float h = Backdrop::Hash01(x, y);
            EXPECT_GE(h, 0.f);
            EXPECT_LT(h, 1.f);
        }
    const glm::vec4 dst{0.2f, 0.4f, 0.6f, 0.3f}, src{1.f, 0.f, 0.5f, 0.1f};
    EXPECT_EQ(Backdrop::BlendOver(dst, src, -1.f), glm::vec4(0.2f, 0.4f, 0.6f, 1.f));
    EXPECT_EQ(Backdrop::BlendOver(dst, src, 2.f), glm::vec4(1.f, 0.f, 0.5f, 1.f));
    const glm::vec4 half = Backdrop::BlendOver(dst, src, 0.25f);
    EXPECT_NEAR(half.r, 0.4f, 1e-6f);
    EXPECT_NEAR(half.g, 0.3f, 1e-6f);
    EXPECT_EQ(half.a, 1.f);
}

TEST(BackdropPicture, TheSkysLandmarks) {
    const auto sky = Backdrop::MakeSkyTexture();
    ASSERT_EQ(sky->Width(), 512);
    ASSERT_EQ(sky->Height(), 512);
    EXPECT_FALSE(sky->MipChain());
    EXPECT_TRUE(sky->Readable());

    // The moon's centre: its colour times the vignette, alpha the vignette.
    const float v = 1.f - 0.3f * (0.59375f * 0.59375f + 0.5625f * 0.5625f);
    EXPECT_NEAR(v, 0.7993f, 1e-4f);
    ExpectColor(Px(*sky, 400, 408), {0.98f * v, 0.95f * v, 0.84f * v, v}, "moon");
    // The bottom-left pixel lies in the near silhouette at the vignette's full strength.
    ExpectColor(Px(*sky, 0, 0), {0.07f * 0.7f, 0.04f * 0.7f, 0.13f * 0.7f, 0.7f}, "bottom left");
    // A tower's roof at its centre column reaches row 138 and open sky begins just above it.
    const float vt = Backdrop::Vignette(64, 100);
    ExpectColor(Px(*sky, 64, 100), {0.07f * vt, 0.04f * vt, 0.13f * vt, vt}, "tower");

    // Above the towers and up to the far ridge there is only the ridge's colour under the haze: no star, no warm
    // dot, no moon. Above the ridge stars do show.
    int starsAbove = 0;
    for (int j = 0; j < 512; ++j) {
        const float ridge = RidgeAt(j);
        for (int i = 0; i < 512; ++i) {
            const float vi = Backdrop::Vignette(j, i);
            const glm::vec4 c = Px(*sky, j, i) / vi;
            if (i > 139 && static_cast<float>(i) <= ridge) {
                ASSERT_LT(c.r, 0.3f) << "column " << j << " row " << i;
                ASSERT_LT(c.g, 0.25f) << "column " << j << " row " << i;
            } else if (i >= 251 && c.r > 0.9f && c.b > 0.85f && std::hypot(i - 408.f, j - 400.f) > 120.f) {
                ++starsAbove;
            }
            if (i < 120) {
                ASSERT_LT(c.b, 0.6f) << "no star below row 120: column " << j << " row " << i;
            }
        }
    }
    EXPECT_GT(starsAbove, 50);
    EXPECT_LT(starsAbove, 2000);
}

TEST(BackdropPicture, TheMistStripIsASoftLens) {
    const auto mist = Backdrop::MakeMistTexture();
    ASSERT_EQ(mist->Width(), 256);
    ASSERT_EQ(mist->Height(), 64);
    ExpectColor(Px(*mist, 128, 32), {0.8f, 0.76f, 0.95f, 0.9f}, "centre");
    EXPECT_EQ(mist->GetPixel32(128, 0).a, 0);
    EXPECT_EQ(mist->GetPixel32(0, 0).a, 0);
    // Half way to the side: q = 1 - 0.85 * 0.25.
    EXPECT_NEAR(Px(*mist, 64, 32).a, 0.9f * std::pow(1.f - 0.85f * 0.25f, 2.f), 1.5f / 255.f);
}

TEST(BackdropPicture, CoverScaleAndTheRoundMoon) {
    EXPECT_EQ(Backdrop::CoverScale(5.f, 1.5f), glm::vec3(20.f / 512.f, 12.f / 512.f, 1.f));
    // The round disc covers the stretched moon, and shows whole, on a tall phone, a square and a wide window.
    struct View {
        float o, a;
    };
    for (const View v : {View{10.f, 0.45f}, View{12.f, 0.375f}, View{5.f, 1.f}, View{5.f, 16.f / 9.f}}) {
        SCOPED_TRACE(v.a);
        const glm::vec3 scale = Backdrop::CoverScale(v.o, v.a);
        const glm::vec2 sky = Backdrop::MoonPosition({0.f, 0.f, 5.f}, scale);
        const Backdrop::MoonDisc disc = Backdrop::MoonCover({0.f, 0.f, 5.f}, scale);
        const float r = disc.Size * Backdrop::MoonDiscShare * 0.5f;
        for (int k = 0; k < 360; k += 5) {
            const float t = glm::radians(static_cast<float>(k));
            const glm::vec2 rim = sky + glm::vec2(26.f * scale.x * std::cos(t), 26.f * scale.y * std::sin(t));
            EXPECT_LE(glm::length(rim - disc.Centre), r) << "rim point at " << k << " degrees";
        }
        EXPECT_LE(disc.Centre.x + r, v.o * v.a) << "inside the view";
        EXPECT_EQ(disc.Centre.y, sky.y);
        EXPECT_LE(r, 1.3f * 26.f * std::max(scale.x, scale.y)) << "not much larger than it must be";
    }
    const glm::vec2 moon = Backdrop::MoonPosition({0.f, 0.f, 5.f}, Backdrop::CoverScale(5.f, 1.5f));
    EXPECT_NEAR(moon.x, (400.5f / 512.f - 0.5f) * 20.f, 1e-5f);
    EXPECT_NEAR(moon.y, (408.5f / 512.f - 0.5f) * 12.f, 1e-5f);
}

namespace {
class BackdropSceneTest : public GameFixture {};
}  // namespace

TEST_F(BackdropSceneTest, BuiltAtStartUpAndSizedToTheCamera) {
    EXPECT_TRUE(gm->Dressing().RichBackgroundBuilt());
    EXPECT_EQ(gm->Dressing().BackgroundTexturePixels(), 512);
    EXPECT_EQ(gm->Dressing().MistLayerCount(), 3);
    eng::Node* bg = scene.Find("Background");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg, gm->Dressing().BackgroundNode());
    EXPECT_EQ(bg->Position(), glm::vec3(0.f, 0.f, 5.f));
    auto* sr = bg->GetComponent<eng::SpriteRenderer>();
    ASSERT_NE(sr, nullptr);
    EXPECT_EQ(sr->SortingOrder, -100);
    EXPECT_EQ(sr->Sprite->Size(), glm::vec2(512.f)) << "one pixel to the world unit";

    // A 540 x 960 window: half-height 8, cover 18 units high.
    EXPECT_NEAR(gm->Dressing().BackgroundCoverHeight(), 18.f, 1e-4f);
    gm->TestSetAspectOverride(1.5f);
    EXPECT_NEAR(bg->LocalScale.x, 20.f / 512.f, 1e-7f);
    EXPECT_NEAR(bg->LocalScale.y, 12.f / 512.f, 1e-7f);
    EXPECT_NEAR(gm->Dressing().BackgroundCoverHeight(), 12.f, 1e-4f);
    gm->TestClearAspectOverride();
    eng::Screen::SetSize(1600, 900, 1600, 900);
    Frames(1);
    EXPECT_NEAR(gm->Dressing().BackgroundCoverHeight(), 12.f, 1e-4f);
    EXPECT_NEAR(bg->LocalScale.x * 512.f, 16.f / 9.f * 12.f + 2.f, 1e-3f);
    // The round moon follows.
    eng::Node* moon = scene.Find("BackgroundMoon");
    ASSERT_NE(moon, nullptr);
    EXPECT_NEAR(moon->Position().x, Backdrop::MoonCover(bg->LocalPosition, bg->LocalScale).Centre.x, 1e-5f);
    EXPECT_EQ(moon->LocalScale.x, moon->LocalScale.y);
}

TEST_F(BackdropSceneTest, MistLayersDriftAndWrap) {
    struct Expect {
        const char* name;
        glm::vec2 start;
        float speed;
    };
    const Expect layers[] = {
        {"MistLayer1", {-4.f, 2.3f}, 0.14f}, {"MistLayer2", {1.f, 0.1f}, 0.2f}, {"MistLayer3", {5.f, -2.5f}, 0.1f}};
    // The scene has run no frame yet: every layer is at its start.
    for (int k = 0; k < 3; ++k) {
        eng::Node* n = scene.Find(layers[k].name);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n, gm->Dressing().MistLayer(k));
        EXPECT_EQ(n->Position(), glm::vec3(layers[k].start, 4.5f));
        EXPECT_EQ(n->LocalScale, glm::vec3(15.f, 2.4f, 1.f));
        auto* sr = n->GetComponent<eng::SpriteRenderer>();
        EXPECT_EQ(sr->SortingOrder, -98);
        EXPECT_EQ(sr->Color, glm::vec4(1.f, 1.f, 1.f, 0.13f));
        EXPECT_NEAR(sr->Sprite->Size().y, 0.25f, 1e-6f);
    }
    Frames(60);
    for (int k = 0; k < 3; ++k) {
        const glm::vec3 p = gm->Dressing().MistLayer(k)->Position();
        EXPECT_NEAR(p.x, layers[k].start.x + layers[k].speed, 1e-3f) << layers[k].name;
        EXPECT_EQ(p.y, layers[k].start.y);
    }
    // Paused: the mist stands still.
    eng::Time::SetTimeScale(0.f);
    const float x = gm->Dressing().MistLayer(0)->Position().x;
    Frames(30);
    EXPECT_EQ(gm->Dressing().MistLayer(0)->Position().x, x);
    eng::Time::SetTimeScale(1.f);

    // Past the wrap limit (half the view's width plus 8) a layer comes back on the left in the same frame.
    const float w = 8.f * (540.f / 960.f) + 8.f;
    gm->Dressing().MistLayer(1)->LocalPosition.x = w - 0.001f;
    Frames(1);
    EXPECT_FLOAT_EQ(gm->Dressing().MistLayer(1)->Position().x, -w);

    // Without a camera the limit is 13.
    parts.Camera->GetNode()->SetActive(false);
    gm->Dressing().MistLayer(2)->LocalPosition.x = 12.999f;
    Frames(1);
    EXPECT_FLOAT_EQ(gm->Dressing().MistLayer(2)->Position().x, -13.f);
    parts.Camera->GetNode()->SetActive(true);
}

// The start-up paints the sky and the moon on a thread of their own before the window exists; the textures made
// from that painting are the ones painted in place, texel for texel, whichever is made first, and each painting
// is taken once.
TEST(BackdropPicture, PicturesPaintedAheadAreThePicturesPaintedInPlace) {
    using Make = std::shared_ptr<eng::Texture> (*)();
    const Make sky = &Backdrop::MakeSkyTexture, moon = &Backdrop::MakeMoonTexture;
    const auto expectSame = [](const eng::Texture& made, const eng::Texture& inPlace) {
        EXPECT_EQ(made.Width(), inPlace.Width());
        EXPECT_EQ(made.Height(), inPlace.Height());
        EXPECT_EQ(made.Name, inPlace.Name);
        EXPECT_EQ(made.Wrap, inPlace.Wrap);
        EXPECT_EQ(made.MipChain(), inPlace.MipChain());
        EXPECT_TRUE(made.GetPixels32() == inPlace.GetPixels32());
    };
    for (const auto& [first, second] : {std::pair{sky, moon}, std::pair{moon, sky}}) {
        SCOPED_TRACE(first == sky ? "sky first" : "moon first");
        const auto firstInPlace = first(), secondInPlace = second();
        Backdrop::PaintAhead();
        const auto firstAhead = first(), secondAhead = second();
        expectSame(*firstAhead, *firstInPlace);
        expectSame(*secondAhead, *secondInPlace);
        // Taken: made again, each is painted in place.
        expectSame(*first(), *firstInPlace);
        expectSame(*second(), *secondInPlace);
    }
}
