// The pooled effects in the running game scene: the procedural pictures, the pools and their limits, the fade
// envelopes, flight, the flash and the shake, freezing and clearing, and what each recipe spawns.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/SliceEffects.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "game/GameFixture.h"

using testsupport::GameFixture;

namespace {

// Works on the effects component that belongs to the fixture's game scene, so particles, rings,
// flash and camera shake advance with the scene's own frames. Frames(n) moves effect time by n /
// 60 s at time scale 1, which is where the ages and opacities expected below come from.
class SliceEffectsTest : public GameFixture {
protected:
    trw::SliceEffects& Fx() { return *parts.Effects; }
    // One plain particle at the origin.
    void SpawnPlain(float life = 1.f, float alpha = 1.f, bool grow = false, glm::vec2 vel = {0.f, 0.f},
                    float grav = 0.f) {
        // The scale runs from 1 to 0.5 on both axes over the life, and 6 is the sorting order.
        Fx().Spawn({0.f, 0.f, -1.f}, vel, grav, life, 1.f, 1.f, 0.5f, 0.5f, {1.f, 0.f, 0.f, alpha}, 6, 0.f, grow);
    }
    glm::vec3 CameraPos() const { return parts.Camera->GetNode()->Position(); }
};

// Pixels hold alpha in steps of 1/255, hence the tolerance of one step wherever this is compared
// with a formula.
float Alpha(const eng::Texture& t, int x, int y) {
    return t.GetPixel32(x, y).a / 255.f;
}

}  // namespace

// The number 31.5 is both the centre of a 64-pixel row (indices 0 to 63) and the radius at which
// the dot ends. No pixel lies exactly on the centre: (32, 32) is half a pixel off on both axes, so
// its alpha is about 0.956, not 1. Beyond r = 1, as in the corner with r = 1.41, the value has to
// be clamped, or the square would make it rise again.
TEST(SliceEffectsPictures, DotRingAndWhiteFollowTheirRadialProfiles) {
    const auto dot = trw::SliceEffects::MakeDotTexture();
    ASSERT_EQ(dot->Width(), 64);
    ASSERT_EQ(dot->Height(), 64);
    // Next to the centre (r = 0.0224): (1 - r)^2.
    EXPECT_NEAR(Alpha(*dot, 32, 32), std::pow(1.f - std::sqrt(2.f) * 0.5f / 31.5f, 2.f), 1.f / 255.f);
    // Middle of an edge and a corner: transparent. Every pixel is white.
    EXPECT_EQ(dot->GetPixel32(0, 31).a, 0);
    EXPECT_EQ(dot->GetPixel32(0, 0).a, 0);
    EXPECT_EQ(dot->GetPixel32(40, 20).r, 255);
    // Half way out along a row: r = 15.5 / 31.5.
    EXPECT_NEAR(Alpha(*dot, 16, 31), std::pow(1.f - std::hypot(15.5f, 0.5f) / 31.5f, 2.f), 1.f / 255.f);

    const auto ring = trw::SliceEffects::MakeRingTexture();
    ASSERT_EQ(ring->Width(), 128);
    // Alpha climbs from 0 to 1 between r = 0.62 and 0.78, stays at 1 up to 0.86 and falls back to
    // 0 at r = 1.
    const auto ringAt = [&](int col) {  // along the middle row (row 63, 0.5 below the centre)
        const float r = std::hypot((col - 63.5f) / 63.5f, 0.5f / 63.5f);
        const auto c = [](float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); };
        return c((r - 0.62f) / 0.16f) * (1.f - c((r - 0.86f) / 0.14f));
    };
    // The columns touch each part of the profile. Column 20 has r = 0.685 and alpha 0.41 on the
    // inner slope, column 12 has r = 0.811 and is opaque, column 8 has r = 0.874 and alpha 0.90 on
    // the outer slope, and column 0 lies at the rim with alpha 0.
    for (int col : {63, 20, 12, 8, 3, 0, 110, 120})
        EXPECT_NEAR(Alpha(*ring, col, 63), ringAt(col), 1.f / 255.f) << "column " << col;
    EXPECT_EQ(ring->GetPixel32(63, 63).a, 0) << "the ring is hollow";
    EXPECT_EQ(ring->GetPixel32(12, 63).a, 255) << "opaque between r = 0.78 and 0.86";

    const auto white = trw::SliceEffects::MakeWhiteTexture();
    ASSERT_EQ(white->Width(), 8);
    for (const eng::Color32& p : white->Pixels()) EXPECT_EQ(p, (eng::Color32{255, 255, 255, 255}));
}

TEST_F(SliceEffectsTest, BuildsItsObjectsOnceUnderOneRoot) {
    ASSERT_TRUE(Fx().EffectsBuilt());
    eng::Node* root = parts.Game->GetNode()->FindChild("SliceEffectsRoot");
    ASSERT_NE(root, nullptr);
    // 240 particles, 6 rings and one flash, built in advance and kept inactive until an effect
    // needs them.
    EXPECT_EQ(root->ChildCount(), 240 + 6 + 1);
    struct Expect {
        const char* name;
        int order;
    };
    // The first and last object of each pool stand for the rest. A particle's order of 6 is just
    // its initial value, as a spawn sets its own.
    for (const Expect& e :
         {Expect{"FxP0", 6}, Expect{"FxP239", 6}, Expect{"FxRing0", 9}, Expect{"FxRing5", 9}, Expect{"FxFlash", 40}}) {
        eng::Node* n = root->FindChild(e.name);
        ASSERT_NE(n, nullptr) << e.name;
        EXPECT_FALSE(n->ActiveSelf()) << e.name;
        auto* sr = n->GetComponent<eng::SpriteRenderer>();
        ASSERT_NE(sr, nullptr);
        EXPECT_EQ(sr->SortingOrder, e.order) << e.name;
        EXPECT_EQ(sr->Color, glm::vec4(1.f, 1.f, 1.f, 0.f)) << e.name;
        EXPECT_EQ(sr->Sprite->Size(), glm::vec2(1.f)) << "one world unit across";
    }
    EXPECT_EQ(Fx().ActiveParticleCount(), 0);
    EXPECT_EQ(Fx().LastJuiceHeadId(), "");
    EXPECT_EQ(Fx().LastJuiceColor(), glm::vec4(0.f));
}

// Slots are handed out in a circle: 240 spawns fill 0 to 239 and bring the cursor back to 0, so
// the next spawn overwrites slot 0 even though its particle is still alive.
TEST_F(SliceEffectsTest, A241stParticleTakesOverTheOldestSlot) {
    for (int i = 0; i < 240; ++i) SpawnPlain(1.f);
    EXPECT_EQ(Fx().ActiveParticleCount(), 240);
    Fx().Spawn({3.f, 2.f, -1.f}, {0.f, 0.f}, 0.f, 7.f, 1.f, 1.f, 1.f, 1.f, {0.f, 1.f, 0.f, 1.f}, 8, 0.f, false);
    EXPECT_EQ(Fx().ActiveParticleCount(), 240);
    EXPECT_FLOAT_EQ(Fx().Particle(0).Life, 7.f) << "slot 0 holds the 241st";
    EXPECT_EQ(Fx().Particle(0).Go->Position(), glm::vec3(3.f, 2.f, -1.f));
    EXPECT_EQ(Fx().Particle(0).Sr->SortingOrder, 8);
    EXPECT_EQ(Fx().NextSlot(), 1);
    // 70 frames are 1.17 s, past the 1 s life of the old particles but well within the 7 s of the
    // new one.
    Frames(70);  // the first 239 (life 1 s) are gone, the 241st lives on
    EXPECT_EQ(Fx().ActiveParticleCount(), 1);
    EXPECT_FALSE(Fx().Particle(5).Go->ActiveSelf());
}

// Rings follow the opposite rule to particles: when the six slots are taken, a new ring is dropped
// and the running ones are left alone. That is why none of them may have moved to (5, 5).
TEST_F(SliceEffectsTest, ASeventhRingIsDroppedAndFourBombsShowSix) {
    for (int i = 0; i < 6; ++i) Fx().SpawnRing({0.f, 0.f, 0.f}, 1.f, 2.f, 1.f, {1.f, 1.f, 1.f, 1.f});
    EXPECT_EQ(Fx().ActiveRingCount(), 6);
    Fx().SpawnRing({5.f, 5.f, 0.f}, 1.f, 2.f, 1.f, {1.f, 1.f, 1.f, 1.f});
    EXPECT_EQ(Fx().ActiveRingCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Fx().Ring(i).Go->Position(), glm::vec3(0.f, 0.f, -2.f));

    Fx().ClearAll();
    // Each explosion asks for two rings, so four of them ask for eight, and the pool still shows
    // six.
    for (int i = 0; i < 4; ++i) {
        Fx().BombExplosion({0.f, 0.f, 0.f});
        Frames(6);
        EXPECT_LE(Fx().ActiveRingCount(), 6);
    }
    EXPECT_EQ(Fx().ActiveRingCount(), 6);
}

TEST_F(SliceEffectsTest, ParticlesMoveScaleAndFadeOverTheirLife) {
    // Without grow: opacity falls linearly from the start alpha.
    SpawnPlain(1.f, 0.8f, false, {3.f, 0.f});
    // The reference stays good while frames pass because a particle keeps its pool slot; a later
    // spawn may reuse that slot.
    const trw::SliceEffects::P& p = Fx().Particle(0);
    // The start alpha of 0.8 takes effect with the first step, not at the spawn. After 30 frames
    // half the life is gone: 0.8 * (1 - 0.5) = 0.4.
    EXPECT_EQ(p.Sr->Color.a, 1.f) << "opaque until the first step";
    Frames(30);
    EXPECT_NEAR(p.Age, 0.5f, 1e-4f);
    EXPECT_NEAR(p.Sr->Color.a, 0.4f, 1e-4f);
    EXPECT_NEAR(p.Go->LocalScale.x, 0.75f, 1e-4f);
    EXPECT_NEAR(p.Go->Position().x, 1.5f, 1e-3f);
    EXPECT_EQ(p.Sr->Color.r, 1.f) << "the colour stays as spawned";

    // With grow: 0 at the start, 0.82 of the start alpha at 18 %, 0 at the end.
    EXPECT_FLOAT_EQ(trw::SliceEffects::Envelope(0.5f, 0.f, true), 0.f);
    // With grow, the start alpha is multiplied by a ramp that reaches 1 at 18 % of the life and by
    // the same linear fall as without it. At 9 % the ramp is one half and the fall 0.91, so 0.5 *
    // 0.5 * 0.91 = 0.2275; at 59 % only the fall of 0.41 is left.
    EXPECT_NEAR(trw::SliceEffects::Envelope(0.5f, 0.18f, true), 0.41f, 1e-6f);
    EXPECT_NEAR(trw::SliceEffects::Envelope(0.5f, 0.09f, true), 0.5f * 0.5f * 0.91f, 1e-6f);
    EXPECT_NEAR(trw::SliceEffects::Envelope(0.5f, 0.59f, true), 0.5f * 0.41f, 1e-6f);
    EXPECT_NEAR(trw::SliceEffects::Envelope(0.5f, 1.f, true), 0.f, 1e-6f);
}

TEST_F(SliceEffectsTest, AParticleThrownUpAt9Point8ReturnsAfterTwoSeconds) {
    // A gravity factor of 1 means 9.8 units per second squared, so the peak is 9.8 * 9.8 / (2 *
    // 9.8) = 4.9. The 3 s life keeps the particle alive past its return.
    SpawnPlain(3.f, 1.f, false, {0.f, 9.8f}, 1.f);
    const trw::SliceEffects::P& p = Fx().Particle(0);
    Frames(60);
    // Moving in steps of 1/60 s drifts from the exact arc by about 9.8 * t / 120, which is 0.08
    // after one second and 0.16 after two; the tolerances allow for that.
    EXPECT_NEAR(p.Go->Position().y, 4.9f, 0.15f) << "the top of the arc after one second";
    Frames(60);
    EXPECT_NEAR(p.Go->Position().y, 0.f, 0.2f);
}

TEST_F(SliceEffectsTest, RingsGrowFastThenSlowAndFade) {
    Fx().SpawnRing({1.f, 1.f, 0.f}, 1.f, 3.f, 1.f, {1.f, 0.5f, 0.2f, 1.f});
    const trw::SliceEffects::R& r = Fx().Ring(0);
    Frames(30);  // f = 0.5: diameter 1 + 2 (1 - 0.25), opacity 0.475
    // The growth eases out as 1 - (1 - f)^2, so half the life already covers three quarters of the
    // way from 1 to 3.
    EXPECT_NEAR(r.Go->LocalScale.x, 2.5f, 1e-3f);
    EXPECT_NEAR(r.Sr->Color.a, 0.475f, 1e-3f);
    EXPECT_EQ(r.Sr->Color.g, 0.5f);
    // 61 frames in all, one more than the 1 s life, so that rounding in the summed frame times
    // cannot keep the ring alive.
    Frames(31);
    EXPECT_EQ(Fx().ActiveRingCount(), 0);
    EXPECT_FALSE(r.Go->ActiveSelf());
}

TEST_F(SliceEffectsTest, TheFlashCoversTheViewAndFades) {
    // A 540 x 960 window: half-height 8, aspect 0.5625.
    ASSERT_FLOAT_EQ(parts.Camera->OrthographicSize, 8.f);
    Fx().SpawnRing({0.f, 0.f, 0.f}, 1.f, 1.f, 1.f, {1.f, 1.f, 1.f, 1.f});
    Fx().ClearAll();
    parts.Effects->RuvoSliceEffect({0.f, 0.f, 0.f});
    eng::Node* flash = Fx().FlashObject();
    EXPECT_TRUE(Fx().FlashTriggered());
    EXPECT_TRUE(flash->ActiveSelf());
    EXPECT_EQ(flash->Position(), glm::vec3(0.f, 0.f, -6.f));
    // The view is 16 high and 9 wide. The flash is one unit larger each way, 17 by 10.5625, so its
    // edges stay outside the picture.
    EXPECT_NEAR(flash->LocalScale.y, 17.f, 1e-4f);
    EXPECT_NEAR(flash->LocalScale.x, 17.f * 0.5625f + 1.f, 1e-4f);
    EXPECT_EQ(Fx().FlashRenderer()->Color, glm::vec4(1.f, 0.95f, 0.75f, 0.42f));
    Frames(10);
    EXPECT_NEAR(Fx().FlashRenderer()->Color.a, 0.42f * (1.f - (10.f / 60.f) / 0.35f), 1e-4f);
    // 22 frames are 0.367 s, just past the flash's 0.35 s.
    Frames(12);
    EXPECT_FALSE(Fx().FlashOn());
    EXPECT_FALSE(flash->ActiveSelf());
    EXPECT_TRUE(Fx().FlashTriggered()) << "stays true for good";
}

TEST_F(SliceEffectsTest, TheShakeFadesOutAndPutsTheCameraBack) {
    const glm::vec3 base = CameraPos();
    Fx().Shake(0.35f, 0.14f);
    EXPECT_TRUE(Fx().ShakeTriggered());
    float largest = 0.f;
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        const glm::vec3 d = CameraPos() - base;
        // The limit for each axis shrinks linearly with time: 0.133 after the first frame, 0.007
        // after the twentieth.
        const float k = 1.f - (static_cast<float>(i + 1) / 60.f) / 0.35f;
        if (k > 0.f) {
            EXPECT_LE(std::fabs(d.x), 0.14f * k + 1e-4f);
            EXPECT_LE(std::fabs(d.y), 0.14f * k + 1e-4f);
        }
        EXPECT_EQ(d.z, 0.f);
        // A single frame's offset may happen to be tiny, so the largest one over the whole shake
        // has to prove the movement.
        largest = std::max(largest, std::fabs(d.x) + std::fabs(d.y));
    }
    EXPECT_GT(largest, 0.01f) << "the camera did move";
    Frames(5);
    EXPECT_FALSE(Fx().Shaking());
    // The comparison is exact: the camera must get its stored position back, since adding and
    // subtracting offsets could leave a rounding error.
    EXPECT_EQ(CameraPos(), base);
}

// A second explosion during the first one's shake must not make the shaken position the camera's new home.
TEST_F(SliceEffectsTest, TwoShakesInARowLeaveTheCameraWhereItWas) {
    const glm::vec3 base = CameraPos();
    Fx().BombExplosion({0.f, 0.f, 0.f});
    Frames(3);
    // Without an offset at this moment, the second explosion would start from the home position
    // and the test would prove nothing.
    ASSERT_NE(CameraPos(), base);
    Fx().BombExplosion({1.f, 0.f, 0.f});
    Frames(40);
    EXPECT_EQ(CameraPos(), base);
}

TEST_F(SliceEffectsTest, HoldFreezesEverythingAndReleases) {
    const glm::vec3 base = CameraPos();
    Fx().BombExplosion({0.f, 0.f, 0.f});
    Frames(3);
    const int particles = Fx().ActiveParticleCount();
    const float age = Fx().Particle(0).Age;
    const glm::vec3 where = Fx().Particle(3).Go->Position();
    Fx().SetHoldEffects(true);
    // No frame runs between the hold and this check, so SetHoldEffects itself has to put the
    // camera back.
    EXPECT_EQ(CameraPos(), base) << "holding ends the shake at once";
    Frames(120);
    EXPECT_EQ(Fx().ActiveParticleCount(), particles);
    EXPECT_EQ(Fx().Particle(0).Age, age);
    EXPECT_EQ(Fx().Particle(3).Go->Position(), where);
    EXPECT_TRUE(Fx().FlashOn());
    EXPECT_EQ(CameraPos(), base);
    Fx().SetHoldEffects(false);
    // The same 120 frames that changed nothing during the hold now end every particle, which shows
    // that the hold was what stopped them.
    Frames(120);
    EXPECT_EQ(Fx().ActiveParticleCount(), 0);
}

TEST_F(SliceEffectsTest, PauseFreezesEffects) {
    Fx().BombExplosion({0.f, 0.f, 0.f});
    Frames(2);
    const float age = Fx().Particle(0).Age;
    // Effects age by scaled time, so a time scale of 0 stops them without SetHoldEffects. The
    // scale is global and is set back to 1 at the end.
    eng::Time::SetTimeScale(0.f);
    Frames(60);
    EXPECT_EQ(Fx().Particle(0).Age, age);
    EXPECT_TRUE(Fx().FlashOn());
    eng::Time::SetTimeScale(1.f);
}

TEST_F(SliceEffectsTest, ClearAllRemovesEverythingAndKeepsTheCounters) {
    const glm::vec3 base = CameraPos();
    Fx().BombExplosion({0.f, 0.f, 0.f});
    Fx().RuvoSliceEffect({1.f, 1.f, 0.f});
    Frames(2);
    ASSERT_NE(CameraPos(), base);
    // The cursor stands at 73 + 44 = 117 here. ClearAll empties the slots but does not rewind it,
    // so code that looks for a recipe's pieces has to start from NextSlot, not from 0.
    const int next = Fx().NextSlot();
    Fx().ClearAll();
    EXPECT_EQ(Fx().ActiveParticleCount(), 0);
    EXPECT_EQ(Fx().ActiveRingCount(), 0);
    EXPECT_FALSE(Fx().FlashOn());
    EXPECT_FALSE(Fx().FlashObject()->ActiveSelf());
    EXPECT_EQ(CameraPos(), base);
    // Checks the nodes as well as the count, because a slot marked free whose node stayed active
    // would still be drawn.
    for (int i = 0; i < trw::SliceEffects::PoolSize; ++i) EXPECT_FALSE(Fx().Particle(i).Go->ActiveSelf());
    EXPECT_EQ(Fx().NextSlot(), next);
    EXPECT_EQ(Fx().BombEffectCount(), 1);
    EXPECT_EQ(Fx().RuvoEffectCount(), 1);
    EXPECT_TRUE(Fx().ShakeTriggered());

    // Starting a game clears the effects too.
    Fx().BombExplosion({0.f, 0.f, 0.f});
    gm->StartGame();
    EXPECT_EQ(Fx().ActiveParticleCount(), 0);
}

TEST_F(SliceEffectsTest, RecipesSpawnTheirLayers) {
    struct Case {
        int count;
        int particles;
    };
    // The count is limited to 8 to 40 droplets, and six more pieces are added: 24 gives 30, 100
    // gives 46, and 3, 0 and -5 each give 14.
    for (const Case& c : {Case{24, 30}, Case{100, 46}, Case{3, 14}, Case{0, 14}, Case{-5, 14}}) {
        Fx().ClearAll();
        Fx().BurstJuice({0.f, 0.f, 0.f}, {0.2f, 0.6f, 0.1f, 0.5f}, "kesh", c.count);
        EXPECT_EQ(Fx().ActiveParticleCount(), c.particles) << "count " << c.count;
        EXPECT_EQ(Fx().ActiveRingCount(), 0);
    }
    EXPECT_EQ(Fx().LastJuiceHeadId(), "kesh");
    EXPECT_EQ(Fx().LastJuiceColor(), glm::vec4(0.2f, 0.6f, 0.1f, 0.5f));
    // Droplets are the juice colour lightened towards white; every piece shows fully opaque at first.
    for (int i = 0; i < 8; ++i) {  // the droplets of the last burst
        // The cursor points one past the newest piece, so going back 14 finds the first droplet of
        // the last burst. The five bursts used 118 slots, so i = 0 reads slot 104. Adding 240
        // first keeps the index from going negative when the cursor has just wrapped.
        const glm::vec4 col = Fx().Particle((Fx().NextSlot() + 240 - 14 + i) % 240).Sr->Color;
        EXPECT_GE(col.g, 0.6f - 1e-6f);
        // At most 22 % of the way to white: 0.6 + 0.4 * 0.22 = 0.688 for green. The juice colour's
        // own alpha of 0.5 is not passed on to the droplets.
        EXPECT_LE(col.g, 0.6f + 0.4f * 0.22f + 1e-6f);
        EXPECT_EQ(col.a, 1.f);
        EXPECT_EQ(Fx().Particle((Fx().NextSlot() + 240 - 14 + i) % 240).StartAlpha, 1.f);
    }
    Fx().BurstJuice({0.f, 0.f, 0.f}, {1.f, 0.f, 0.f, 1.f}, "", 24);
    EXPECT_EQ(Fx().LastJuiceHeadId(), "");

    Fx().ClearAll();
    int first = Fx().NextSlot();
    // Gives the k-th piece of the recipe spawned after first was read. It captures first by
    // reference, so setting first again before the bomb moves the lookup too. The wrap matters
    // there: the bomb starts at slot 192, and its 73 pieces run past 239 to slot 24.
    const auto slot = [&](int k) -> const trw::SliceEffects::P& { return Fx().Particle((first + k) % 240); };
    Fx().RuvoSliceEffect({0.f, 0.f, 0.f});
    EXPECT_EQ(Fx().ActiveParticleCount(), 44);
    EXPECT_EQ(Fx().ActiveRingCount(), 1);
    EXPECT_EQ(Fx().RuvoEffectCount(), 1);
    int white = 0;
    for (int k = 0; k < 34; ++k) white += slot(k).Sr->Color == glm::vec4(1.f);
    EXPECT_EQ(white, 7);

    Fx().ClearAll();
    first = Fx().NextSlot();
    Fx().BombExplosion({2.f, 1.f, 0.f});
    EXPECT_EQ(Fx().ActiveParticleCount(), 73);
    EXPECT_EQ(Fx().ActiveRingCount(), 2);
    EXPECT_EQ(Fx().BombEffectCount(), 1);
    EXPECT_TRUE(Fx().ShakeTriggered());
    EXPECT_TRUE(Fx().FlashTriggered());
    // The fireball is the first piece the recipe spawns, so it sits in the slot the cursor showed
    // beforehand.
    const trw::SliceEffects::P& fireball = slot(0);
    EXPECT_EQ(fireball.Go->Position(), glm::vec3(2.f, 1.f, -1.7f));
    EXPECT_EQ(fireball.StartScaleX, 2.f);
    EXPECT_EQ(fireball.EndScaleX, 3.6f);
    // The smoke stands behind the plane of play and fades in.
    int smoke = 0;
    for (int i = 0; i < trw::SliceEffects::PoolSize; ++i) {
        const trw::SliceEffects::P& p = Fx().Particle(i);
        // Smoke is recognised by its grow flag. The Active test must come with it, since the loop
        // covers the whole pool, including slots that are not in use.
        if (!p.Active || !p.Grow) continue;
        ++smoke;
        EXPECT_GE(p.Go->Position().z, 0.1f);
        EXPECT_EQ(p.Sr->SortingOrder, 5);
    }
    EXPECT_EQ(smoke, 16);
}

// Without the effects component the controller's cuts still work and skip the effects.
TEST_F(SliceEffectsTest, TheControllerCutsABombAndTheSpecialHeadThroughTheEffects) {
    StartQuietGame();
    HeadAt("ruvo", {0.f, 0.f});
    // The stroke runs along y = 0 from x = -2 to 2, straight through the head at the origin.
    blade->HandleDown({-2.f, 0.f});
    blade->HandleMove({2.f, 0.f});
    EXPECT_EQ(Fx().RuvoEffectCount(), 1);
    // The special head's recipe alone spawns 44 pieces, so a higher number shows that the cut adds
    // others to it.
    EXPECT_GT(Fx().ActiveParticleCount(), 44);
    // Ends the stroke, so that the next one begins at y = 2 and is not joined to this one.
    blade->HandleUp();
    auto* bomb = spawner->ForceSpawnBomb({0.f, 2.f}, {0.f, 0.f});
    ASSERT_NE(bomb, nullptr);
    blade->HandleDown({-2.f, 2.f});
    blade->HandleMove({2.f, 2.f});
    EXPECT_EQ(Fx().BombEffectCount(), 1);
    // The controller keeps its own record of the bomb effect, checked here beside the effects
    // component's counter.
    EXPECT_TRUE(gm->BombEffectShown());
    EXPECT_GT(Fx().ActiveParticleCount(), 20);
}
