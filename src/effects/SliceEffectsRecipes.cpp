// SliceEffects: the recipes of the cut effects, each a few layers of pooled particles plus rings, flash and shake.
// U(a, b) below is a fresh uniform draw per particle; d is a random unit direction.
#include <algorithm>
#include <cmath>

#include "effects/SliceEffects.h"
#include "engine/core/Random.h"

namespace trw {
namespace {

float U(float a, float b) {
    return eng::Random::Range(a, b);
}

// Drawing an angle over a full turn makes all directions equally likely and the length 1, so the
// factor in front of a call is the speed.
glm::vec2 RandomDirection() {
    const float theta = U(0.f, 6.28318530718f);
    return {std::cos(theta), std::sin(theta)};
}

}  // namespace

void SliceEffects::BurstJuice(glm::vec3 pos, glm::vec4 juiceColor, const std::string& headId, int count) {
    // Must come before the two assignments: Build clears the last head id and colour, and would
    // wipe them on a first burst.
    EnsureBuilt();
    _lastJuiceHeadId.assign(headId);
    _lastJuiceColor = juiceColor;

    // A count of 3 becomes 8 and 100 becomes 40, so with the pulp one burst takes at most 46 of
    // the 240 slots.
    const int n = std::max(8, std::min(count, 40));
    for (int k = 0; k < n; ++k) {
        // The added upward speed lifts the whole splash: a droplet thrown straight down at 2.2
        // starts at only -1.0.
        const glm::vec2 v = U(2.2f, 5.4f) * RandomDirection() + glm::vec2(0.f, 1.2f);
        const float s = U(0.13f, 0.28f);
        const float life = U(0.7f, 1.05f);
        const float z = U(-1.3f, -0.8f);
        const float spin = U(-260.f, 260.f);
        // One m for all three channels mixes the colour towards white by up to 22 %: a channel of
        // 0.5 with m = 0.2 becomes 0.6.
        const float m = U(0.f, 0.22f);
        const glm::vec4 c{juiceColor.r + (1.f - juiceColor.r) * m, juiceColor.g + (1.f - juiceColor.g) * m,
                          juiceColor.b + (1.f - juiceColor.b) * m, 1.f};
        Spawn({pos.x, pos.y, z}, v, 1.f, life, s, s, 0.35f * s, 0.35f * s, c, 6, spin, false);
    }
    for (int k = 0; k < 6; ++k) {
        const glm::vec2 v = U(3.f, 4.6f) * RandomDirection() + glm::vec2(0.f, 1.6f);
        const float s = U(0.3f, 0.42f);
        const float life = U(0.85f, 1.1f);
        const float spin = U(-200.f, 200.f);
        Spawn({pos.x, pos.y, -1.1f}, v, 1.f, life, s, s, 0.4f * s, 0.4f * s,
              {juiceColor.r, juiceColor.g, juiceColor.b, 1.f}, 6, spin, false);
    }
}

void SliceEffects::RuvoSliceEffect(glm::vec3 pos) {
    EnsureBuilt();
    ++_ruvoEffectCount;

    for (int k = 0; k < 34; ++k) {
        const glm::vec2 v = U(3.f, 7.f) * RandomDirection();
        const float s = U(0.16f, 0.38f);
        const float life = U(0.9f, 1.25f);
        const float z = U(-1.6f, -1.f);
        const float spin = U(-320.f, 320.f);
        glm::vec4 c{1.f, 1.f, 1.f, 1.f};
        // Every fifth spark stays white, 7 of the 34. The others share one m between green and
        // blue, so they run from deep to pale gold; m = 0.5 gives 0.9 and 0.46.
        if (k % 5 != 0) {
            const float m = U(0.f, 1.f);
            c = {1.f, 0.85f + 0.1f * m, 0.3f + 0.32f * m, 1.f};
        }
        Spawn({pos.x, pos.y, z}, v, 0.7f, life, s, s, 0.3f * s, 0.3f * s, c, 7, spin, false, true);
    }
    for (int k = 0; k < 10; ++k) {
        // Long thin sprites with zero spin: each keeps the random angle Spawn gives it.
        const glm::vec2 v = U(6.5f, 9.f) * RandomDirection();
        const float life = U(0.5f, 0.7f);
        Spawn({pos.x, pos.y, -1.4f}, v, 0.25f, life, 0.34f, 0.07f, 0.1f, 0.03f, {1.f, 0.95f, 0.62f, 1.f}, 7, 0.f, false,
              true);
    }
    SpawnRing(pos, 0.6f, 3.4f, 0.85f, {1.f, 0.85f, 0.3f, 1.f});
    Flash(0.42f, {1.f, 0.95f, 0.75f, 1.f}, 0.35f);
}

// Takes 73 particle slots and two rings. Three explosions at once fit in both pools; with a
// fourth, live particles are taken over and its rings are dropped.
void SliceEffects::BombExplosion(glm::vec3 pos) {
    EnsureBuilt();
    ++_bombEffectCount;

    Flash(0.5f, {1.f, 0.85f, 0.6f, 1.f}, 0.4f);
    Shake(0.35f, 0.14f);

    // Fireball.
    Spawn({pos.x, pos.y, -1.7f}, {0.f, 0.f}, 0.f, 0.45f, 2.f, 2.f, 3.6f, 3.6f, {1.f, 0.95f, 0.7f, 0.95f}, 8, 0.f, false,
          true);

    static constexpr glm::vec4 Fire[4] = {
        {1.f, 0.55f, 0.1f, 1.f}, {1.f, 0.35f, 0.08f, 1.f}, {1.f, 0.75f, 0.25f, 1.f}, {0.95f, 0.25f, 0.05f, 1.f}};
    // Negative gravity makes the flames rise, and i % 4 deals the four colours out evenly, nine
    // each.
    for (int i = 0; i < 36; ++i) {
        const glm::vec2 v = U(1.5f, 6.f) * RandomDirection() + glm::vec2(0.f, 1.f);
        const float s = U(0.24f, 0.6f);
        const float life = U(0.6f, 1.1f);
        const float z = U(-1.6f, -0.9f);
        const float spin = U(-240.f, 240.f);
        Spawn({pos.x, pos.y, z}, v, -0.35f, life, s, s, 0.35f * s, 0.35f * s, Fire[i % 4], 7, spin, false, true);
    }
    // Smoke uses a lower sorting order than the fire and swells to 2.4 times its size. It fades
    // in, so its opacity peaks at 0.55 * 0.82, about 0.45.
    for (int i = 0; i < 16; ++i) {
        const glm::vec2 v = U(0.6f, 1.8f) * RandomDirection() + glm::vec2(0.f, 1.4f);
        const float s = U(0.45f, 0.7f);
        const float life = U(1.2f, 1.7f);
        const float z = U(0.1f, 0.4f);
        const float spin = U(-60.f, 60.f);
        Spawn({pos.x, pos.y, z}, v, -0.15f, life, s, s, 2.4f * s, 2.4f * s, {0.28f, 0.27f, 0.3f, 0.55f}, 5, spin, true);
    }
    // Seven of the 20 are bright. Each starts as a sliver and shrinks: w = 0.1 goes from 0.22 x
    // 0.1 to 0.08 x 0.04.
    for (int k = 0; k < 20; ++k) {
        const glm::vec2 v = U(4.f, 8.f) * RandomDirection();
        const float w = U(0.08f, 0.17f);
        const float life = U(0.8f, 1.2f);
        const float z = U(-1.8f, -1.2f);
        const float spin = U(-720.f, 720.f);
        // Bright sparks glow; the dark cinders cover what lies under them.
        const bool bright = k % 3 == 0;
        const glm::vec4 c = bright ? glm::vec4{1.f, 0.8f, 0.3f, 1.f} : glm::vec4{0.15f, 0.13f, 0.13f, 1.f};
        Spawn({pos.x, pos.y, z}, v, 1.25f, life, 2.2f * w, w, 0.8f * w, 0.4f * w, c, 8, spin, false, bright);
    }
    // The wide ring is requested first, so it is the one that appears when a single ring is free.
    SpawnRing(pos, 0.8f, 4.4f, 0.8f, {1.f, 0.6f, 0.2f, 1.f});
    SpawnRing(pos, 0.4f, 2.6f, 0.6f, {1.f, 0.95f, 0.8f, 1.f});
}

}  // namespace trw
