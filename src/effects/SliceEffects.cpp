// SliceEffects: the pools, the four primitives (particle, ring, flash, shake) and their per-frame animation.
// The recipes that combine them are in SliceEffectsRecipes.cpp.
#include "effects/SliceEffects.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

namespace trw {
namespace {

float Clamp01(float v) {
    return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}

// A square white texture whose alpha is alphaAt(r), r the distance from the centre in half-sides (1 at the middle
// of each edge).
template <class F>
std::shared_ptr<eng::Texture> MakeRadial(int side, F alphaAt) {
    // Pixel coordinates are mapped so that the outer rows and columns lie exactly at -1 and 1:
    // with side 64, c is 31.5 and pixel 0 gives -31.5 / 31.5. The side must be at least 2, since 1
    // makes c zero and the division invalid. In the corners r reaches about 1.41, so alphaAt has
    // to accept values above 1.
    auto tex = std::make_shared<eng::Texture>(side, side, false);
    tex->Name = "fx";
    const float c = (static_cast<float>(side) - 1.f) * 0.5f;
    std::vector<eng::Color32> pixels(static_cast<size_t>(side) * static_cast<size_t>(side));
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col) {
            const float a = (static_cast<float>(row) - c) / c;
            const float b = (static_cast<float>(col) - c) / c;
            const float r = std::sqrt(a * a + b * b);
            pixels[static_cast<size_t>(row * side + col)] = eng::Color32::FromVec4({1.f, 1.f, 1.f, alphaAt(r)});
        }
    tex->SetPixels32(pixels);
    tex->Apply(false, true);
    return tex;
}

// A null pointer kept as a named object, so that Spawn can bind a reference to it and compare it
// with the material a renderer holds.
const std::shared_ptr<eng::Material> NoMaterial;  // the renderer's default sprite material

// How many items of a pool are live (checked against the kept counts in debug builds).
template <class Pool>
int CountLive(const Pool& pool) {
    int n = 0;
    for (const auto& item : pool) n += item.Active ? 1 : 0;
    return n;
}

// The view axis: rotations of sprites in the plane of play.
glm::quat AboutViewAxis(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0.f, 0.f, 1.f));
}

// Returns the renderer and hands the node back through the last parameter. The item starts
// inactive and with zero alpha; the caller that later shows it sets its look before activating it.
eng::SpriteRenderer* MakePooled(eng::Scene* scene, eng::Node* parent, const std::string& name,
                                const std::shared_ptr<eng::Sprite>& sprite, int order, eng::Node*& node) {
    node = scene->CreateNode(name, parent);
    node->LocalPosition = glm::vec3(0.f);
    auto* sr = node->AddComponent<eng::SpriteRenderer>();
    sr->Sprite = sprite;
    sr->SortingOrder = order;
    sr->Color = {1.f, 1.f, 1.f, 0.f};
    node->SetActive(false);
    return sr;
}

}  // namespace

std::shared_ptr<eng::Texture> SliceEffects::MakeDotTexture() {
    // The squared falloff gives a bright core with a soft rim: alpha is 1 at the centre, 0.25 at r
    // = 0.5 and 0 from r = 1 on, so the corners of the square stay invisible.
    return MakeRadial(64, [](float r) {
        const float d = Clamp01(1.f - r);
        return d * d;
    });
}

std::shared_ptr<eng::Texture> SliceEffects::MakeRingTexture() {
    // The product of a rising and a falling ramp: alpha climbs from 0 at r = 0.62 to 1 at 0.78,
    // holds to 0.86 and is back at 0 at r = 1. At r = 0.7 it is 0.5.
    return MakeRadial(128, [](float r) { return Clamp01((r - 0.62f) / 0.16f) * (1.f - Clamp01((r - 0.86f) / 0.14f)); });
}

std::shared_ptr<eng::Texture> SliceEffects::MakeWhiteTexture() {
    auto tex = std::make_shared<eng::Texture>(8, 8, false);
    tex->Name = "fx-white";
    const std::vector<eng::Color32> pixels(64, eng::Color32{255, 255, 255, 255});
    tex->SetPixels32(pixels);
    tex->Apply(false, true);
    return tex;
}

const std::shared_ptr<eng::Material>& SliceEffects::GlowMaterial() {
    // Made once, on the first call, and shared by every user, so Spawn can tell by pointer whether
    // a slot already has it. It is a copy because changing the blend factor on the default
    // material itself would alter all sprites that use that one.
    static const std::shared_ptr<eng::Material> material = [] {
        auto m = std::make_shared<eng::Material>(*eng::Material::DefaultSprite());
        m->Name = "Sprites-Glow";
        m->DstBlend = eng::BlendFactor::One;
        return m;
    }();
    return material;
}

float SliceEffects::Envelope(float startAlpha, float t, bool grow) {
    return grow ? startAlpha * Clamp01(t / 0.18f) * (1.f - t) : startAlpha * (1.f - t);
}

void SliceEffects::Awake() {
    Build();
}

// Does its work once. Without a scene it returns with _built still false, so the next primitive or
// recipe tries again through EnsureBuilt; that is why the primitives test _built once more after
// calling it.
void SliceEffects::Build() {
    if (_built) return;
    eng::Scene* scene = GetScene();
    if (!scene) return;
    // The last argument equals the texture's side in pixels, so a sprite at scale 1 is one world
    // unit wide and LocalScale can be read as a size. Ring diameters depend on this.
    _dotSprite = eng::Sprite::Create(MakeDotTexture(), {0.5f, 0.5f}, 64.f);
    _ringSprite = eng::Sprite::Create(MakeRingTexture(), {0.5f, 0.5f}, 128.f);
    _whiteSprite = eng::Sprite::Create(MakeWhiteTexture(), {0.5f, 0.5f}, 8.f);

    eng::Node* root = scene->CreateNode("SliceEffectsRoot", GetNode());
    root->LocalPosition = glm::vec3(0.f);
    for (int i = 0; i < PoolSize; ++i) {
        P& p = _pool[static_cast<size_t>(i)];
        p = P{};
        p.Sr = MakePooled(scene, root, "FxP" + std::to_string(i), _dotSprite, DotOrder, p.Go);
    }
    for (int i = 0; i < RingPoolSize; ++i) {
        R& r = _rings[static_cast<size_t>(i)];
        r = R{};
        r.Sr = MakePooled(scene, root, "FxRing" + std::to_string(i), _ringSprite, RingOrder, r.Go);
        r.Sr->Material = GlowMaterial();  // rings are light: they brighten the sky and the heads they pass
    }
    _flashSr = MakePooled(scene, root, "FxFlash", _whiteSprite, FlashOrder, _flashGo);
    _lastJuiceHeadId.clear();
    _lastJuiceHeadId.reserve(32);  // head ids are short; keeps later bursts from allocating
    _lastJuiceColor = glm::vec4(0.f);
    // Set last, because the other methods take it as proof that the pool pointers and the flash
    // node exist.
    _built = true;
}

void SliceEffects::Spawn(glm::vec3 pos, glm::vec2 vel, float grav, float life, float sx0, float sy0, float sx1,
                         float sy1, glm::vec4 color, int order, float spin, bool grow, bool glow) {
    EnsureBuilt();
    if (!_built) return;
    const int s = _next;
    ENG_ASSERT(s >= 0 && s < PoolSize, "the next particle slot is inside the pool");
    // The cursor moves on whether or not the slot was free: after 239 comes 0.
    _next = (s + 1) % PoolSize;
    P& p = _pool[static_cast<size_t>(s)];
    // Taking over a live slot replaces one particle with another, so the count rises only for an
    // idle slot. This has to be read before Active is set below.
    if (!p.Active) ++_activeParticleCount;
    ENG_ASSERT(_activeParticleCount <= PoolSize, "no more particles live than the pool holds");

    p.Go->SetPosition(pos);
    p.Go->LocalRotation = AboutViewAxis(eng::Random::Range(0.f, 360.f));
    p.Go->LocalScale = {sx0, sy0, 1.f};
    p.Sr->SortingOrder = order;
    p.Sr->Color = {color.r, color.g, color.b, 1.f};
    // Both choices are long-lived objects of the same type, so the reference copies no shared
    // pointer. The slot may still hold the material of its previous particle, hence the check on
    // every spawn.
    const std::shared_ptr<eng::Material>& material = glow ? GlowMaterial() : NoMaterial;
    if (p.Sr->Material != material) p.Sr->Material = material;
    p.Go->SetActive(true);

    p.Vel = vel;
    p.Grav = grav;
    p.Spin = spin;
    p.Age = 0.f;
    p.Life = life;
    p.StartScaleX = sx0;
    p.StartScaleY = sy0;
    p.EndScaleX = sx1;
    p.EndScaleY = sy1;
    p.StartAlpha = color.a;
    p.Grow = grow;
    p.Active = true;
}

void SliceEffects::SpawnRing(glm::vec3 pos, float startD, float endD, float life, glm::vec4 color) {
    EnsureBuilt();
    if (!_built) return;
    for (R& r : _rings) {
        if (r.Active) continue;
        // Rings are placed at a fixed depth; the z of pos is ignored.
        r.Go->SetPosition({pos.x, pos.y, -2.f});
        r.Go->LocalScale = {startD, startD, 1.f};
        r.Sr->Color = color;
        r.Go->SetActive(true);
        r.Age = 0.f;
        r.Life = life;
        r.StartD = startD;
        r.EndD = endD;
        r.Active = true;
        ++_activeRingCount;
        ENG_ASSERT(_activeRingCount <= RingPoolSize, "no more rings live than the pool holds");
        return;
    }
    // All six are live: the new ring is dropped.
    ENG_ASSERT(_activeRingCount == RingPoolSize, "a ring is dropped only when every ring is live");
}

void SliceEffects::Flash(float peakAlpha, glm::vec4 color, float life) {
    EnsureBuilt();
    if (!_built) return;
    // Size used when there is no main camera. Otherwise the quad covers the view plus a margin: an
    // orthographic size of 5 and an aspect of 1.5 give h = 11 and w = 17.5. The margin also hides
    // the edges while a small shake moves the camera.
    float h = 11.f, w = 15.f;
    if (const eng::Camera* cam = eng::Camera::Main(*GetScene())) {
        h = 2.f * cam->OrthographicSize + 1.f;
        w = h * cam->Aspect() + 1.f;
    }
    _flashGo->SetPosition({0.f, 0.f, -6.f});
    _flashGo->LocalScale = {w, h, 1.f};
    _flashSr->Color = {color.r, color.g, color.b, peakAlpha};
    // There is one flash object, so a new flash replaces a running one and starts from its own
    // peak.
    _flashAge = 0.f;
    _flashLife = life;
    _flashPeak = peakAlpha;
    _flashOn = true;
    _flashGo->SetActive(true);
    // Stays set after the flash ends, and ClearAll leaves it alone, unlike _flashOn.
    _flashTriggered = true;
}

void SliceEffects::Shake(float dur, float mag) {
    // A shake that starts while another runs keeps the first one's base: taking the shaken position as the new
    // base would leave the camera off centre for good once both end.
    if (const eng::Camera* cam = eng::Camera::Main(*GetScene()); cam && !_shaking)
        _camBase = cam->GetNode()->Position();
    // A second shake restarts the clock and replaces duration and strength; the two do not add up.
    _shakeT = 0.f;
    _shakeDur = dur;
    _shakeMag = mag;
    _shaking = true;
    _shakeTriggered = true;
}

void SliceEffects::StopShake() {
    // Without a running shake _camBase may be outdated, and writing it would move the camera to an
    // old place.
    if (!_shaking) return;
    _shaking = false;
    if (eng::Camera* cam = eng::Camera::Main(*GetScene())) cam->GetNode()->SetPosition(_camBase);
}

void SliceEffects::SetHoldEffects(bool hold) {
    _holdEffects = hold;
    // Update does nothing while held, so a shake left running would freeze the camera off its
    // base.
    if (hold) StopShake();
}

void SliceEffects::ClearAll() {
    // Before Build the flash node is still null.
    if (!_built) return;
    StopShake();
    for (P& p : _pool)
        if (p.Active) {
            p.Go->SetActive(false);
            p.Active = false;
        }
    _activeParticleCount = 0;
    for (R& r : _rings)
        if (r.Active) {
            r.Go->SetActive(false);
            r.Active = false;
        }
    _activeRingCount = 0;
    _flashOn = false;
    _flashGo->SetActive(false);
}

void SliceEffects::Update() {
    if (!_built || _holdEffects) return;
    const float dt = eng::Time::DeltaTime();

    // Skips the walk over all 240 slots when none is live.
    if (_activeParticleCount > 0) {
        for (P& p : _pool) {
            if (!p.Active) continue;
            p.Age += dt;
            // Retiring comes before the division by Life below, so t stays under 1 and a life of
            // zero ends here instead of dividing by zero.
            if (p.Age >= p.Life) {
                p.Go->SetActive(false);
                p.Active = false;
                --_activeParticleCount;
                continue;
            }
            // Velocity is updated before position. With Grav 1 and a dt of 0.02 it drops by 0.196;
            // a negative Grav makes the particle accelerate upwards.
            p.Vel.y += dt * (-9.8f * p.Grav);
            // The pool's root sits at the controller's origin, so local moves are world moves.
            p.Go->LocalPosition.x += dt * p.Vel.x;
            p.Go->LocalPosition.y += dt * p.Vel.y;
            // Normalizing each time keeps rounding errors from building up in the repeatedly
            // multiplied quaternion.
            if (p.Spin != 0.f) p.Go->LocalRotation = glm::normalize(p.Go->LocalRotation * AboutViewAxis(dt * p.Spin));
            const float t = p.Age / p.Life;
            const float c = Clamp01(t);
            p.Go->LocalScale = {p.StartScaleX + (p.EndScaleX - p.StartScaleX) * c,
                                p.StartScaleY + (p.EndScaleY - p.StartScaleY) * c, 1.f};
            p.Sr->Color.a = Envelope(p.StartAlpha, t, p.Grow);
        }
    }

    for (R& r : _rings) {
        if (!r.Active) continue;
        r.Age += dt;
        if (r.Age >= r.Life) {
            r.Go->SetActive(false);
            r.Active = false;
            --_activeRingCount;
            continue;
        }
        // f is the share of life left. The diameter follows 1 - f * f, fast at first and then
        // slowing: halfway through, a ring from 0.6 to 3.4 is already 0.6 + 2.8 * 0.75 = 2.7 wide,
        // at alpha 0.475.
        const float f = 1.f - r.Age / r.Life;
        const float d = r.StartD + (r.EndD - r.StartD) * Clamp01(1.f - f * f);
        r.Go->LocalScale = {d, d, 1.f};
        r.Sr->Color.a = 0.95f * f;
    }
    ENG_ASSERT(_activeParticleCount == CountLive(_pool) && _activeRingCount == CountLive(_rings),
               "the live counts match the pools");

    if (_flashOn) {
        _flashAge += dt;
        if (_flashAge >= _flashLife) {
            _flashOn = false;
            _flashGo->SetActive(false);
        } else {
            _flashSr->Color.a = _flashPeak * (1.f - _flashAge / _flashLife);
        }
    }

    if (_shaking) {
        _shakeT += dt;
        eng::Camera* cam = eng::Camera::Main(*GetScene());
        // This also catches a duration of zero before the division below.
        if (!cam || _shakeT >= _shakeDur) {
            StopShake();
        } else {
            const float k = 1.f - _shakeT / _shakeDur;
            const float rx = eng::Random::Range(-1.f, 1.f);
            const float ry = eng::Random::Range(-1.f, 1.f);
            // The offset is taken from the stored base, not from the current position, so the
            // jitter cannot drift. It shrinks with k: halfway through a shake of 0.14 each axis
            // moves by at most 0.07. Any move other code makes during a shake is overwritten.
            cam->GetNode()->SetPosition({_camBase.x + rx * _shakeMag * k, _camBase.y + ry * _shakeMag * k, _camBase.z});
        }
    }
}

}  // namespace trw
