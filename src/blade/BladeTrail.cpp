// BladeController: the glowing trail (a warm-white core over a wide orange halo, both of pooled sprite pieces that
// fade over their life) and the two glow discs on the tip.
//
// The pieces of one layer overlap by design (each is 18 % longer than its span, and a sharp or a back-and-forth
// drag lays pieces over pieces). Blended one over another they would add up into bright ribs at every joint and a
// white glare where a drag doubles back, so each layer is drawn as one: at every pixel the most opaque piece over
// it counts, blended as the plain sprite drawing blends a single piece (eng::BlendOp::MaxCoverage). A swipe then
// reads as one smooth streak whatever its shape.
#include <algorithm>
#include <cmath>
#include <string>

#include "blade/BladeController.h"
#include "engine/core/Assert.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

namespace trw {
namespace {
float Clamp01(float v) {
    return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}

// A tent across the strip's 16 rows.
float StripV(int y) {
    return Clamp01(1.f - 2.f * std::fabs(static_cast<float>(y) / 15.f - 0.5f));
}
// Nearly 1 along the strip, falling off only at its two ends.
float StripU(int x) {
    const float e = 2.f * std::fabs(static_cast<float>(x) / 63.f - 0.5f);
    return Clamp01(1.f - e * e * e * e);
}

std::shared_ptr<eng::Texture> MakeStrip(float vPower, float uBase, float uGain) {
    auto tex = std::make_shared<eng::Texture>(64, 16);
    std::vector<glm::vec4> pixels(64 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            const float a = std::pow(StripV(y), vPower) * (uBase + uGain * StripU(x));
            pixels[static_cast<size_t>(y * 64 + x)] = {1.f, 1.f, 1.f, a};
        }
    tex->SetPixels(pixels);
    tex->Apply(false, true);
    return tex;
}

constexpr glm::vec4 CoreStart{1.f, 1.f, 0.92f, 1.f};
constexpr glm::vec4 HaloStart{1.f, 0.78f, 0.35f, 0.55f};
constexpr float CoreZ = -1.5f;
constexpr float HaloZ = -1.4f;
}  // namespace

std::shared_ptr<eng::Texture> BladeController::MakeCoreStripTexture() {
    return MakeStrip(1.5f, 0.82f, 0.18f);
}
std::shared_ptr<eng::Texture> BladeController::MakeHaloStripTexture() {
    return MakeStrip(2.6f, 0.80f, 0.20f);
}

std::shared_ptr<eng::Texture> BladeController::MakeGlowDiscTexture() {
    auto tex = std::make_shared<eng::Texture>(64, 64);
    std::vector<glm::vec4> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float a = (static_cast<float>(y) - 31.5f) / 31.5f;
            const float b = (static_cast<float>(x) - 31.5f) / 31.5f;
            const float d = Clamp01(1.f - std::sqrt(a * a + b * b));
            pixels[static_cast<size_t>(y * 64 + x)] = {1.f, 0.95f, 0.7f, d * d};
        }
    tex->SetPixels(pixels);
    tex->Apply(false, true);
    return tex;
}

namespace {
// The material both trail layers draw with: the default sprite drawing, except that the pieces of a layer do not
// add up where they overlap.
const std::shared_ptr<eng::Material>& TrailMaterial() {
    static const std::shared_ptr<eng::Material> m = [] {
        auto t = std::make_shared<eng::Material>(*eng::Material::DefaultSprite());
        t->Name = "TRW_TrailLayer";
        t->Op = eng::BlendOp::MaxCoverage;
        return t;
    }();
    return m;
}

template <size_t N>
void BuildPool(eng::Scene* scene, eng::Node* owner, const char* groupName, const char* pieceName, int order,
               glm::vec4 color, const std::shared_ptr<eng::Sprite>& sprite, std::array<BladeController::Seg, N>& pool) {
    eng::Node* group = scene->CreateNode(groupName);
    group->SetParent(owner, false);
    group->LocalPosition = glm::vec3(0.f);
    for (size_t i = 0; i < N; ++i) {
        eng::Node* piece = scene->CreateNode(pieceName + std::to_string(i));
        piece->SetParent(group, false);
        auto* sr = piece->AddComponent<eng::SpriteRenderer>();
        sr->Sprite = sprite;
        sr->Material = TrailMaterial();
        sr->SortingOrder = order;
        sr->Color = color;
        piece->SetActive(false);
        pool[i] = {piece, sr, 0.f, false};
    }
}
}  // namespace

void BladeController::SetupSegmentTrail() {
    _segSprite = eng::Sprite::Create(MakeCoreStripTexture(), {0.5f, 0.5f}, 64.f);
    BuildPool(GetScene(), GetNode(), "BladeTrailSegments", "TrailSeg", 10, {1.f, 1.f, 0.92f, 0.f}, _segSprite, _segs);
}

void BladeController::SetupHaloTrail() {
    _haloSprite = eng::Sprite::Create(MakeHaloStripTexture(), {0.5f, 0.5f}, 64.f);
    BuildPool(GetScene(), GetNode(), "BladeTrailHalo", "HaloSeg", 9, {1.f, 0.78f, 0.35f, 0.f}, _haloSprite, _haloSegs);
}

eng::Node* BladeController::MakeGlow(const char* name, int order, glm::vec4 color, float scale) {
    eng::Node* glow = GetScene()->CreateNode(name);
    if (eng::Node* tip = BladeTip.Get()) glow->SetParent(tip, false);
    glow->LocalPosition = glm::vec3(0.f);
    glow->LocalScale = glm::vec3(scale);
    auto* sr = glow->AddComponent<eng::SpriteRenderer>();
    sr->Sprite = _glowSprite;
    sr->SortingOrder = order;
    sr->Color = color;
    glow->SetActive(false);
    return glow;
}

void BladeController::SetupGlow() {
    _glowSprite = eng::Sprite::Create(MakeGlowDiscTexture(), {0.5f, 0.5f}, 64.f);
    _glow = MakeGlow("BladeGlow", 9, {1.f, 1.f, 1.f, 1.f}, 3.6f);
    _glowOuter = MakeGlow("BladeGlowOuter", 8, {1.f, 0.85f, 0.45f, 0.35f}, 6.f);
}

float BladeController::GlowScale() const {
    const eng::Node* g = _glow.Get();
    return g ? g->LocalScale.x : 0.f;
}

bool BladeController::GlowActive() const {
    if (const eng::Node* g = _glow.Get(); g && g->ActiveInHierarchy()) return true;
    const eng::Node* o = _glowOuter.Get();
    return o && o->ActiveInHierarchy();
}

void BladeController::AddSegment(glm::vec2 a, glm::vec2 b) {
    const glm::vec2 d = b - a;
    const float l = std::sqrt(d.x * d.x + d.y * d.y);
    if (l < 0.03f) return;
    const int n = std::max(1, static_cast<int>(std::ceil(2.f * l)));
    for (int i = 0; i < n; ++i) {
        const float f0 = static_cast<float>(i) / static_cast<float>(n);
        const float f1 = static_cast<float>(i + 1) / static_cast<float>(n);
        AddOneSegment(a + d * f0, a + d * f1);
    }
}

namespace {
template <size_t N>
void PlacePiece(std::array<BladeController::Seg, N>& pool, int& next, int& activeCount, glm::vec2 a, glm::vec2 b,
                float z, float yScale, glm::vec4 color) {
    const glm::vec2 d = b - a;
    const float l = std::sqrt(d.x * d.x + d.y * d.y);
    ENG_ASSERT(next >= 0 && next < static_cast<int>(N), "the next trail piece is inside the pool");
    BladeController::Seg& s = pool[static_cast<size_t>(next)];
    next = (next + 1) % static_cast<int>(N);
    if (!s.Active) ++activeCount;
    ENG_ASSERT(activeCount <= static_cast<int>(N), "no more trail pieces live than the pool holds");
    const glm::vec2 mid = (a + b) * 0.5f;
    s.Go->SetPosition({mid.x, mid.y, z});
    s.Go->SetRotation(eng::EulerToQuat({0.f, 0.f, glm::degrees(std::atan2(d.y, d.x))}));
    s.Go->LocalScale = {1.18f * l, yScale, 1.f};
    s.Sr->Color = color;
    s.Go->SetActive(true);
    s.Age = 0.f;
    s.Active = true;
}
}  // namespace

void BladeController::AddOneSegment(glm::vec2 a, glm::vec2 b) {
    const glm::vec2 d = b - a;
    if (std::sqrt(d.x * d.x + d.y * d.y) < 0.03f) return;
    PlacePiece(_segs, _segNext, _segActiveCount, a, b, CoreZ, 5.f, CoreStart);
    AddHaloSegment(a, b);
}

void BladeController::AddHaloSegment(glm::vec2 a, glm::vec2 b) {
    const glm::vec2 d = b - a;
    if (std::sqrt(d.x * d.x + d.y * d.y) < 0.03f) return;
    PlacePiece(_haloSegs, _haloNext, _haloActiveCount, a, b, HaloZ, 11.6f, HaloStart);
}

void BladeController::AgeSegments(float dt) {
    for (Seg& s : _segs) {
        if (!s.Active) continue;
        s.Age += dt;
        if (s.Age >= SegLife) {
            s.Go->SetActive(false);
            s.Active = false;
            --_segActiveCount;
            continue;
        }
        const float t = s.Age / SegLife;
        s.Sr->Color = {1.f, 1.f - 0.2f * t, 0.92f - 0.52f * t, 1.f - 0.8f * t};
        s.Go->LocalScale.y = 5.f * (1.f - 0.25f * t);
    }
    for (Seg& s : _haloSegs) {
        if (!s.Active) continue;
        s.Age += dt;
        if (s.Age >= SegLife) {
            s.Go->SetActive(false);
            s.Active = false;
            --_haloActiveCount;
            continue;
        }
        const float t = s.Age / SegLife;
        s.Sr->Color = {1.f, 0.78f, 0.35f, 0.55f * (1.f - t) * (1.f - t)};
    }
}

void BladeController::ClearSegments() {
    for (Seg& s : _segs)
        if (s.Active) {
            s.Go->SetActive(false);
            s.Active = false;
        }
    for (Seg& s : _haloSegs)
        if (s.Active) {
            s.Go->SetActive(false);
            s.Active = false;
        }
    _segActiveCount = 0;
    _haloActiveCount = 0;
}

}  // namespace trw
