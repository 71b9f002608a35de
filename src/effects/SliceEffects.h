#pragma once
// SliceEffects: every short-lived visual of a cut. Pooled sprite particles that fly, fall, spin, resize and fade;
// expanding rings; a full-screen colour flash; a camera shake; and the recipes that combine them (the juice burst,
// the special head's golden burst, the bomb explosion).
//
// All sprite objects (240 particles, 6 rings, the flash) are made once when the component is created and reused:
// particles in cyclic slot order (the oldest live one is taken over when all are live), rings first-free (a ring
// that finds all six live is dropped). Nothing is created, destroyed or allocated while effects play. Every sprite
// of the pools shows one of three small procedural textures with the default sprite material, so a frame full of
// effects costs a few draw calls.
#include <array>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Assert.h"
#include "engine/core/Component.h"

namespace eng {
class Material;
class Node;
class Sprite;
class SpriteRenderer;
class Texture;
}  // namespace eng

namespace trw {

class SliceEffects : public eng::Component {
public:
    // One pooled particle.
    struct P {
        eng::Node* Go = nullptr;
        eng::SpriteRenderer* Sr = nullptr;
        glm::vec2 Vel{0.f};
        float Grav = 0.f;  // multiplier of 9.8 units/s² downwards; negative rises
        float Spin = 0.f;  // degrees per second about the view axis
        float Age = 0.f;
        float Life = 0.f;
        float StartScaleX = 0.f, StartScaleY = 0.f;
        float EndScaleX = 0.f, EndScaleY = 0.f;
        float StartAlpha = 0.f;
        bool Grow = false;  // fades in over the first 18 % of its life
        bool Active = false;
    };
    // One pooled ring.
    struct R {
        eng::Node* Go = nullptr;
        eng::SpriteRenderer* Sr = nullptr;
        float Age = 0.f;
        float Life = 0.f;
        float StartD = 0.f, EndD = 0.f;  // diameter in world units
        bool Active = false;
    };

    static constexpr int PoolSize = 240;
    static constexpr int RingPoolSize = 6;
    static constexpr int DotOrder = 6;
    static constexpr int RingOrder = 9;
    static constexpr int FlashOrder = 40;

    // ---- recipes ----
    // The splash of a cut head: max(8, min(count, 40)) droplets and 6 pulp pieces in the juice colour.
    void BurstJuice(glm::vec3 pos, glm::vec4 juiceColor, const std::string& headId, int count);
    // The special head's golden sparks, streaks, ring and flash.
    void RuvoSliceEffect(glm::vec3 pos);
    // A cut bomb: flash, camera shake, fireball, fire, smoke, sparks and two rings.
    void BombExplosion(glm::vec3 pos);

    // Removes every running particle, ring, flash and shake (the camera returns to where the shake found it).
    void ClearAll();

    // Freezes (true) or releases all animation; freezing also ends a running shake.
    bool HoldEffects() const { return _holdEffects; }
    void SetHoldEffects(bool hold);

    // ---- read by the controller and the diagnostics ----
    bool EffectsBuilt() const { return _built; }
    int RuvoEffectCount() const { return _ruvoEffectCount; }
    int BombEffectCount() const { return _bombEffectCount; }
    bool ShakeTriggered() const { return _shakeTriggered; }
    bool FlashTriggered() const { return _flashTriggered; }
    int ActiveParticleCount() const { return _activeParticleCount; }
    int ActiveRingCount() const { return _activeRingCount; }
    glm::vec4 LastJuiceColor() const { return _lastJuiceColor; }
    const std::string& LastJuiceHeadId() const { return _lastJuiceHeadId; }
    bool FlashOn() const { return _flashOn; }
    bool Shaking() const { return _shaking; }
    // Pool items, for tests and the diagnostics.
    const P& Particle(int slot) const {
        ENG_ASSERT(slot >= 0 && slot < PoolSize, "a particle slot is inside the pool");
        return _pool[static_cast<size_t>(slot)];
    }
    const R& Ring(int i) const {
        ENG_ASSERT(i >= 0 && i < RingPoolSize, "a ring slot is inside the pool");
        return _rings[static_cast<size_t>(i)];
    }
    eng::Node* FlashObject() const { return _flashGo; }
    eng::SpriteRenderer* FlashRenderer() const { return _flashSr; }
    int NextSlot() const { return _next; }

    // The procedural pictures, white with only the alpha varying: a soft dot (64 x 64), a soft ring (128 x 128)
    // and a solid square (8 x 8).
    static std::shared_ptr<eng::Texture> MakeDotTexture();
    static std::shared_ptr<eng::Texture> MakeRingTexture();
    static std::shared_ptr<eng::Texture> MakeWhiteTexture();
    // The additive sprite material of glowing particles and the rings.
    static const std::shared_ptr<eng::Material>& GlowMaterial();
    // Opacity of a particle at t = age / life.
    static float Envelope(float startAlpha, float t, bool grow);

    // ---- primitives (public for the tests and diagnostics that drive them directly) ----
    // glow: drawn additively (sparks, fire, light), so it brightens what lies under it instead of covering it.
    void Spawn(glm::vec3 pos, glm::vec2 vel, float grav, float life, float sx0, float sy0, float sx1, float sy1,
               glm::vec4 color, int order, float spin, bool grow, bool glow = false);
    void SpawnRing(glm::vec3 pos, float startD, float endD, float life, glm::vec4 color);
    void Flash(float peakAlpha, glm::vec4 color, float life);
    void Shake(float dur, float mag);
    void StopShake();

protected:
    void Awake() override;
    void Update() override;

private:
    void Build();
    void EnsureBuilt() {
        if (!_built) Build();
    }

    std::array<P, PoolSize> _pool{};
    bool _built = false;
    int _next = 0;
    std::shared_ptr<eng::Sprite> _dotSprite;
    std::shared_ptr<eng::Sprite> _whiteSprite;
    std::array<R, RingPoolSize> _rings{};
    std::shared_ptr<eng::Sprite> _ringSprite;
    eng::Node* _flashGo = nullptr;
    eng::SpriteRenderer* _flashSr = nullptr;
    float _flashAge = 0.f, _flashLife = 0.f, _flashPeak = 0.f;
    bool _flashOn = false;
    float _shakeT = 0.f, _shakeDur = 0.f, _shakeMag = 0.f;
    glm::vec3 _camBase{0.f};
    bool _shaking = false;
    bool _holdEffects = false;
    int _ruvoEffectCount = 0;
    int _bombEffectCount = 0;
    bool _shakeTriggered = false;
    bool _flashTriggered = false;
    int _activeParticleCount = 0;
    int _activeRingCount = 0;
    glm::vec4 _lastJuiceColor{0.f};
    std::string _lastJuiceHeadId;
};

}  // namespace trw
