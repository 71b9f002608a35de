/*
 * Live particles sit in one vector: Emit appends to it, Simulate ages, moves and compacts it, and
 * Submit turns it into quads. Update runs Simulate with the frame time, and Simulate calls Emit
 * for the steady rate before moving anything, so newborn particles take part in the same step.
 * Positions stay in the simulation space until Submit, where local ones become world coordinates.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace eng {
namespace {
constexpr float Gravity = 9.81f;

// The default particle look: a soft white dot, alpha falling with the square of the distance from the centre.
const std::shared_ptr<Material>& DefaultParticleMaterial() {
    static const std::shared_ptr<Material> m = [] {
        constexpr int N = 64;
        auto tex = std::make_shared<Texture>(N, N, false);
        tex->Name = "Default-Particle";
        tex->Wrap = TextureWrap::Clamp;
        std::vector<Color32> px(static_cast<size_t>(N * N));
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                // Texel centres map to -1..1 symmetrically: index 0 gives 0.5 / 32 - 1 = -0.984
                // and 63 gives 0.984. Corners lie farther than 1 from the centre and clamp to
                // alpha 0.
                const float a = (static_cast<float>(y) + 0.5f) / (N * 0.5f) - 1.f;
                const float b = (static_cast<float>(x) + 0.5f) / (N * 0.5f) - 1.f;
                const float t = std::clamp(1.f - std::sqrt(a * a + b * b), 0.f, 1.f);
                px[static_cast<size_t>(y * N + x)] = Color32::FromVec4({1.f, 1.f, 1.f, t * t * 0.5f + t * 0.5f});
            }
        tex->SetPixels32(px);
        tex->Apply(false, false);
        // A copy, so the new texture does not end up on the shared default sprite material.
        auto mat = std::make_shared<Material>(*Material::DefaultSprite());
        mat->Name = "Default-Particle";
        mat->MainTexture = tex;
        return mat;
    }();
    return m;
}
}  // namespace

ParticleSystem::ParticleSystem() : _rng(0x5eed1234u) {}

void ParticleSystem::Start() {
    if (PlayOnAwake) Play();
}

void ParticleSystem::Update() {
    Simulate(Time::DeltaTime());
}

void ParticleSystem::Play() {
    // Calling this while already playing must not restart the clock.
    if (!_playing) {
        _time = 0.f;
        _emitCarry = 0.f;
    }
    _playing = true;
}

void ParticleSystem::Stop(bool clear) {
    _playing = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    _particles.clear();
}

void ParticleSystem::Emit(int count) {
    Emit(EmitParams{}, count);
}

void ParticleSystem::Emit(const EmitParams& params, int count) {
    // A negative limit would become a huge size_t in the reserve below.
    if (MaxParticles < 0) return;
    // Room for the whole pool at once, so bursts during play never allocate (within reason for a bad setting).
    const size_t pool = static_cast<size_t>(std::min(MaxParticles, 1 << 16));
    if (_particles.capacity() < pool) _particles.reserve(pool);
    for (int i = 0; i < count && static_cast<int>(_particles.size()) < MaxParticles; ++i) EmitOne(&params);
}

void ParticleSystem::EmitOne(const EmitParams* params) {
    // A uniform direction, and a point inside the sphere along it.
    glm::vec3 dir;
    // Points outside the unit sphere are redrawn, as they would favour the cube's corners; those
    // near zero, as they cannot be normalised reliably.
    do {
        dir = {_rng.Range(-1.f, 1.f), _rng.Range(-1.f, 1.f), _rng.Range(-1.f, 1.f)};
    } while (glm::dot(dir, dir) > 1.f || glm::dot(dir, dir) < 1e-6f);
    dir = glm::normalize(dir);
    // The cube root spreads points evenly by volume: a draw of 0.5 gives 0.79 of the radius, which
    // encloses half the sphere.
    const float r = ShapeRadius * std::cbrt(_rng.Range(0.f, 1.f));
    glm::vec3 origin(0.f);
    glm::vec3 axisDir = dir;
    // World particles take the node's pose at birth and ignore its later moves; local ones stay
    // unrotated because Submit applies the node's matrix.
    if (Space == SimulationSpace::World && GetNode()) {
        origin = GetNode()->Position();
        axisDir = GetNode()->Rotation() * dir;
    }
    Particle p;
    p.Position = params && params->Position ? *params->Position : origin + axisDir * r;
    p.Velocity = params && params->Velocity ? *params->Velocity : axisDir * StartSpeed;
    p.Color = params && params->StartColor ? *params->StartColor : StartColor;
    p.Size = params && params->StartSize ? *params->StartSize : StartSize;
    p.Lifetime = params && params->StartLifetime ? *params->StartLifetime : StartLifetime;
    p.Age = 0.f;
    if (p.Lifetime > 0.f) _particles.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.f) return;
    if (_playing && EmissionEnabled && RateOverTime > 0.f) {
        // The fraction carries over: at rate 10 and dt 0.016 each step adds 0.16, so the seventh
        // reaches 1.12, emits one and keeps 0.12.
        _emitCarry += RateOverTime * dt;
        const int n = static_cast<int>(_emitCarry);
        _emitCarry -= static_cast<float>(n);
        Emit(n);
    }
    if (_playing) {
        _time += dt;
        if (_time >= Duration) {
            // Looping keeps the overshoot, so 5.02 of 5 seconds becomes 0.02; the floor of 1e-3
            // keeps a zero Duration out of fmod.
            if (Loop)
                _time = std::fmod(_time, std::max(Duration, 1e-3f));
            else
                _playing = false;
        }
    }
    glm::vec3 g(0.f, -Gravity * GravityModifier, 0.f);
    if (Space == SimulationSpace::Local && GetNode())
        g = glm::inverse(GetNode()->Rotation()) * g;  // gravity points down in the world
    // Survivors slide forward in place; keep never passes i, so nothing unread is overwritten and
    // the oldest stay first.
    size_t keep = 0;
    for (size_t i = 0; i < _particles.size(); ++i) {
        Particle p = _particles[i];
        p.Age += dt;
        if (p.Age >= p.Lifetime) continue;
        p.Velocity += g * dt;
        p.Position += p.Velocity * dt;
        _particles[keep++] = p;
    }
    _particles.resize(keep);
}

void ParticleSystem::Submit(DrawList& list) {
    if (_particles.empty()) return;
    const eng::Material* mat = Material ? Material.get() : DefaultParticleMaterial().get();
    const Camera& cam = list.GetCamera();
    const glm::quat camRot = cam.GetNode() ? cam.GetNode()->Rotation() : glm::quat(1.f, 0.f, 0.f, 0.f);
    const glm::vec3 right = camRot * glm::vec3(1.f, 0.f, 0.f);
    const glm::vec3 up = camRot * glm::vec3(0.f, 1.f, 0.f);
    const bool local = Space == SimulationSpace::Local && GetNode();
    const glm::mat4 toWorld = local ? GetNode()->WorldMatrix() : glm::mat4(1.f);
    const glm::vec3 anchor = GetNode() ? GetNode()->Position() : glm::vec3(0.f);
    QuadVertex* v = list.AddQuads(mat, nullptr, static_cast<int>(_particles.size()), SortingOrder, anchor);
    for (const Particle& p : _particles) {
        // The matrix moves only the centre, so the node's scale spreads particles without
        // enlarging them.
        const glm::vec3 c = local ? glm::vec3(toWorld * glm::vec4(p.Position, 1.f)) : p.Position;
        const glm::vec3 r = right * (p.Size * 0.5f), u = up * (p.Size * 0.5f);
        const Color32 col = Color32::FromVec4(p.Color);
        *v++ = {c - r - u, {0.f, 0.f}, col};
        *v++ = {c + r - u, {1.f, 0.f}, col};
        *v++ = {c + r + u, {1.f, 1.f}, col};
        *v++ = {c - r + u, {0.f, 1.f}, col};
    }
}

}  // namespace eng
