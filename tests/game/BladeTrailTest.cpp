/*
 * Checks the blade's trail from its generated textures to the life of its pieces. A move during a
 * stroke is cut into pieces, each shown by a core and a halo sprite taken from two fixed pools of
 * 240. Pieces age with scaled time and go back to being inactive, a new press clears them at once,
 * and a full pool reuses its oldest. The tests call the Handle methods directly and step frames
 * only where ageing matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "game/GameFixture.h"

using testsupport::GameFixture;
using trw::BladeController;

namespace {
// Adds nothing to the fixture; it gives these tests a suite name of their own.
class BladeTrailTest : public GameFixture {};

// Scales to 0..1, so the 1/255 tolerance used below is one step of an 8-bit channel.
float Alpha(const eng::Texture& t, int x, int y) {
    return t.GetPixel32(x, y).a / 255.f;
}
}  // namespace

TEST(BladeTrailTextureTest, StripsAndDiscFollowTheirFormulas) {
    const auto core = BladeController::MakeCoreStripTexture();
    const auto halo = BladeController::MakeHaloStripTexture();
    const auto glow = BladeController::MakeGlowDiscTexture();
    ASSERT_EQ(core->Width(), 64);
    ASSERT_EQ(core->Height(), 16);
    ASSERT_EQ(glow->Width(), 64);
    ASSERT_EQ(glow->Height(), 64);
    // Row 7 gives 1 - 2 * 0.0333 = 0.933, and row 8 mirrors it. At x = 0 the core expects
    // 0.933^1.5 * 0.82, about 0.74; at x = 32 the end falloff is almost nil, leaving about 0.90.
    const float v7 = 1.f - 2.f * std::fabs(7.f / 15.f - 0.5f);  // ~0.933, the two middle rows
    const struct {
        int x, y;
        float coreAlpha, haloAlpha;
    } cases[] = {
        {32, 7, std::pow(v7, 1.5f) * (0.82f + 0.18f * (1.f - std::pow(2.f * std::fabs(32.f / 63.f - 0.5f), 4.f))),
         std::pow(v7, 2.6f) * (0.80f + 0.20f * (1.f - std::pow(2.f * std::fabs(32.f / 63.f - 0.5f), 4.f)))},
        {0, 7, std::pow(v7, 1.5f) * 0.82f, std::pow(v7, 2.6f) * 0.80f},  // the strip's end: u = 0
        {20, 0, 0.f, 0.f},                                               // the edge rows: v = 0
        {20, 15, 0.f, 0.f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Alpha(*core, c.x, c.y), c.coreAlpha, 1.f / 255.f) << c.x << "," << c.y;
        EXPECT_NEAR(Alpha(*halo, c.x, c.y), c.haloAlpha, 1.f / 255.f) << c.x << "," << c.y;
    }
    EXPECT_EQ(core->GetPixel32(32, 7).r, 255);
    // The disc: alpha d^2, 0 outside the circle, colour (1, 0.95, 0.7).
    const float d = 1.f - std::sqrt(2.f) * 0.5f / 31.5f;
    // The centre lies between texels at 31.5, so texel 31 is half a texel off on both axes: d is
    // about 0.978 and the alpha about 0.956.
    EXPECT_NEAR(Alpha(*glow, 31, 31), d * d, 1.f / 255.f);
    EXPECT_EQ(Alpha(*glow, 0, 0), 0.f);
    // 0.95 * 255 is 242.25, stored as 242.
    EXPECT_EQ(glow->GetPixel32(31, 31).g, 242);
}

TEST_F(BladeTrailTest, PoolsAreMadeOnceWithTheirNamesAndOrders) {
    eng::Node* core = scene.Find("BladeTrailSegments");
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->ChildCount(), 240);
    EXPECT_EQ(core->Child(239)->Name(), "TrailSeg239");
    EXPECT_EQ(core->Child(0)->GetComponent<eng::SpriteRenderer>()->SortingOrder, 10);
    // The halo pool hangs under the blade's node and sorts one below the core, whose pool is
    // looked up in the scene by name.
    eng::Node* halo = blade->GetNode()->FindChild("BladeTrailHalo");
    ASSERT_NE(halo, nullptr);
    EXPECT_EQ(halo->ChildCount(), 240);
    EXPECT_EQ(halo->Child(5)->GetComponent<eng::SpriteRenderer>()->SortingOrder, 9);
    EXPECT_FALSE(halo->Child(5)->ActiveSelf());
    EXPECT_FLOAT_EQ(blade->GlowScale(), 3.6f);
    EXPECT_NE(blade->BladeTip->FindChild("BladeGlowOuter"), nullptr);
}

TEST_F(BladeTrailTest, AMoveIsCutIntoHalfUnitPiecesAndShortMovesDrawNothing) {
    blade->HandleDown({0.f, 0.f});
    blade->HandleMove({3.f, 0.f});
    EXPECT_EQ(blade->TrailSegmentCount(), 6);
    EXPECT_EQ(blade->TrailHaloSegmentCount(), 6);
    const BladeController::Seg& first = blade->CoreSegment(0);
    // The first of six pieces spans x 0 to 0.5, so its centre is at 0.25.
    EXPECT_NEAR(first.Go->Position().x, 0.25f, 1e-5f);
    EXPECT_NEAR(first.Go->Position().z, -1.5f, 1e-5f);
    EXPECT_NEAR(first.Go->LocalScale.x, 0.59f, 1e-5f) << "18 % longer than its half-unit span";
    EXPECT_NEAR(first.Go->LocalScale.y, 5.f, 1e-5f);
    EXPECT_NEAR(blade->HaloSegment(0).Go->LocalScale.y, 11.6f, 1e-5f);
    EXPECT_NEAR(blade->HaloSegment(0).Go->Position().z, -1.4f, 1e-5f);

    // Less than 0.03 per move leaves no trail, and the next move is measured from the end point.
    blade->HandleMove({3.02f, 0.f});
    // Each of these moves is 0.02 long. Measured from the last drawn point at x = 3 this one would
    // be 0.04 and leave a piece, so the start point must advance even when nothing is drawn.
    blade->HandleMove({3.04f, 0.f});
    EXPECT_EQ(blade->TrailSegmentCount(), 6);

    // A diagonal piece is turned to its direction.
    blade->HandleMove({3.04f + 0.3f, 0.3f});
    // The move is about 0.42 long, under half a unit, so it adds a single piece at index 6, after
    // 0 to 5.
    const BladeController::Seg& turned = blade->CoreSegment(6);
    EXPECT_NEAR(eng::QuatToEuler(turned.Go->Rotation()).z, 45.f, 1e-3f);
    blade->HandleUp();
}

TEST_F(BladeTrailTest, PiecesFadeOverTheirLifeAndSurviveTheStrokesEnd) {
    blade->HandleDown({0.f, 0.f});
    blade->HandleMove({1.f, 0.f});
    blade->HandleUp();
    Frames(48);  // 0.8 s: half the life
    ASSERT_EQ(blade->TrailSegmentCount(), 2);
    const auto* core = blade->CoreSegment(0).Sr;
    // At half of the 1.6 s life the core's alpha is 0.6 and its width 4.375, while the halo is
    // already down to a quarter of its 0.55.
    EXPECT_NEAR(core->Color.a, 1.f - 0.8f * 0.5f, 0.02f);
    EXPECT_NEAR(core->Color.g, 0.9f, 0.02f);
    EXPECT_NEAR(blade->CoreSegment(0).Go->LocalScale.y, 5.f * (1.f - 0.125f), 0.02f);
    EXPECT_NEAR(blade->HaloSegment(0).Sr->Color.a, 0.55f * 0.25f, 0.02f);

    eng::Time::SetTimeScale(0.f);
    Frames(120);
    EXPECT_EQ(blade->TrailSegmentCount(), 2) << "frozen time does not fade the trail";
    // Must be restored before the next frames, or the pieces would never age. 72 frames add 1.2 s
    // to the 0.8 s already lived, which passes 1.6 s.
    eng::Time::SetTimeScale(1.f);
    Frames(72);  // 2 s after the move
    EXPECT_EQ(blade->TrailSegmentCount(), 0);
    EXPECT_EQ(blade->TrailHaloSegmentCount(), 0);
    // The expired piece can still be read because its node is only switched off, ready for reuse.
    EXPECT_FALSE(blade->CoreSegment(0).Go->ActiveSelf());
}

TEST_F(BladeTrailTest, ANewStrokeClearsTheTrailAndTheOldestPiecesAreTakenOver) {
    blade->HandleDown({0.f, 0.f});
    blade->HandleMove({2.f, 0.f});
    // A second press with no release between: the press itself clears both pools.
    blade->HandleDown({0.f, 1.f});
    EXPECT_EQ(blade->TrailSegmentCount(), 0);
    EXPECT_EQ(blade->TrailHaloSegmentCount(), 0);

    // 150 units in one stroke: 300 pieces into a pool of 240.
    for (int i = 0; i < 30; ++i) blade->HandleMove({5.f * static_cast<float>((i + 1) % 2), 1.f + 0.001f * i});
    // No frame was stepped, so nothing has faded; the count stops at 240 because later pieces took
    // the places of the oldest.
    EXPECT_EQ(blade->TrailSegmentCount(), 240);
    EXPECT_EQ(blade->TrailHaloSegmentCount(), 240);
    EXPECT_TRUE(blade->TrailEmitting());
    EXPECT_TRUE(blade->GlowActive());
    blade->HandleUp();
    EXPECT_FALSE(blade->TrailEmitting());
    EXPECT_FALSE(blade->GlowActive());
}
