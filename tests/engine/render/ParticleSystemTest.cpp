/*
 * Steps a scene frame by frame and checks particle counts, positions, velocities and colours
 * against values worked out by hand. Tests either emit by hand through the shared burst setup or
 * let a system with default settings play, then advance the scene and look at the live particles.
 * The expected numbers rest on a step of 1/60 s, so 30 frames are half a second.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"

using namespace eng;

namespace {
// The fallback juice burst's system: a burst-only, world-space system that does not play by itself.
ParticleSystem* MakeJuice(Scene& scene, glm::vec3 at = glm::vec3(0.f)) {
    Node* n = scene.CreateNode("JuiceParticles");
    n->LocalPosition = at;
    auto* ps = n->AddComponent<ParticleSystem>();
    ps->Loop = false;
    ps->PlayOnAwake = false;
    ps->MaxParticles = 300;
    ps->StartLifetime = 0.7f;
    ps->StartSpeed = 4.5f;
    ps->StartSize = 0.14f;
    ps->StartColor = {0.85f, 0.08f, 0.1f, 1.f};
    ps->GravityModifier = 1.f;
    ps->Space = SimulationSpace::World;
    ps->EmissionEnabled = false;
    ps->ShapeRadius = 0.15f;
    ps->SortingOrder = 6;
    return ps;
}

// Time is global while the scene is new for each test, so the clock is reset on both sides: a time
// scale of 0 set by one test must not freeze the next.
class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(); }
    void TearDown() override { Time::Reset(); }
    Scene scene;
};
}  // namespace

TEST_F(ParticleSystemTest, BurstOnlySystemEmitsNothingByItself) {
    ParticleSystem* ps = MakeJuice(scene);
    scene.StepFrames(30);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, EmitOverridesPositionColourAndVelocityThenFallsAndExpires) {
    ParticleSystem* ps = MakeJuice(scene);
    ParticleSystem::EmitParams p;
    p.Position = glm::vec3(1.f, 2.f, 0.f);
    p.StartColor = glm::vec4(0.2f, 0.9f, 0.3f, 1.f);
    p.Velocity = glm::vec3(0.f);
    ps->Emit(p, 40);
    ASSERT_EQ(ps->ParticleCount(), 40);
    // No frame has run since Emit, so these are the spawn values. Size was not overridden and
    // still comes from StartSize.
    for (const auto& q : ps->Particles()) {
        EXPECT_EQ(q.Position, glm::vec3(1.f, 2.f, 0.f));
        EXPECT_EQ(q.Color, glm::vec4(0.2f, 0.9f, 0.3f, 1.f));
        EXPECT_FLOAT_EQ(q.Size, 0.14f);
    }
    scene.StepFrames(30);  // half a second under gravity
    // This reference is read only before the next StepFrames, which removes the particle it points
    // to.
    const auto& q = ps->Particles().front();
    EXPECT_NEAR(q.Position.x, 1.f, 1e-5f);
    // The 0.1 leaves room for stepwise integration: 30 steps can land about 0.04 away from the
    // exact fall of 1.226.
    EXPECT_NEAR(q.Position.y, 2.f - 0.5f * 9.81f * 0.25f, 0.1f);
    EXPECT_NEAR(q.Velocity.y, -9.81f * 0.5f, 1e-3f);
    // 30 + 13 frames make 43 / 60 = 0.717 s, just over the lifetime.
    scene.StepFrames(13);  // past 0.7 s
    EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, PlainEmitStartsInTheSphereAtStartSpeed) {
    ParticleSystem* ps = MakeJuice(scene, {3.f, -1.f, 0.f});
    ps->GravityModifier = 0.f;
    ps->Emit(200);
    for (const auto& q : ps->Particles()) {
        EXPECT_LE(glm::length(q.Position - glm::vec3(3.f, -1.f, 0.f)), 0.15f + 1e-5f);
        EXPECT_NEAR(glm::length(q.Velocity), 4.5f, 1e-4f);
        EXPECT_EQ(q.Color, glm::vec4(0.85f, 0.08f, 0.1f, 1.f));
    }
    // 200 + 200 would be 400, so the second burst is cut short at the cap of 300.
    ps->Emit(200);
    EXPECT_EQ(ps->ParticleCount(), 300) << "at most MaxParticles live";
}

TEST_F(ParticleSystemTest, StandsStillWhileTimeIsFrozen) {
    ParticleSystem* ps = MakeJuice(scene);
    ps->Emit(5);
    scene.StepFrames(2);
    // Held as a copy, so later frames cannot change the value compared against.
    const auto before = ps->Particles().front().Position;
    Time::SetTimeScale(0.f);
    // 120 frames would be 2 s, well past the 0.7 s lifetime, if time were running.
    scene.StepFrames(120);
    EXPECT_EQ(ps->ParticleCount(), 5);
    EXPECT_EQ(ps->Particles().front().Position, before);
}

TEST_F(ParticleSystemTest, PlayingEmitsAtItsRateForItsDuration) {
    Node* n = scene.CreateNode("Sparks");
    auto* ps = n->AddComponent<ParticleSystem>();
    ps->Loop = false;
    ps->Duration = 1.f;
    ps->RateOverTime = 20.f;
    // Outlasts the 121 frames run here, so the final count equals the number emitted: 20 per
    // second for 1 s, give or take one at a frame boundary.
    ps->StartLifetime = 10.f;
    scene.StepFrames(1);
    EXPECT_TRUE(ps->IsPlaying()) << "plays on awake by default";
    scene.StepFrames(120);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_NEAR(ps->ParticleCount(), 20, 1);
    ps->Stop(true);
    EXPECT_EQ(ps->ParticleCount(), 0);
}
