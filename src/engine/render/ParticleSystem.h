#pragma once
// ParticleSystem: particles simulated on the CPU (scaled frame time, so a time scale of 0 freezes them) and drawn
// as camera-facing soft dots in one batch, in the blended pass at SortingOrder.
//
// Each particle starts with StartLifetime, StartSize (its diameter), StartColor and, unless a burst overrides it,
// a position inside the emission sphere (ShapeRadius around the node) moving outwards at StartSpeed. Gravity pulls
// it down at 9.81 x GravityModifier units per second squared. Nothing changes its colour or size over its life; it
// disappears when its lifetime is over. At most MaxParticles live at once; emitting more drops the extras.
//
// While playing, EmissionEnabled emits RateOverTime particles per second for Duration seconds (again and again
// with Loop). PlayOnAwake starts playing at the component's first frame. Emit works whether or not it plays.
#include <optional>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Random.h"
#include "engine/render/Material.h"
#include "engine/render/Renderable.h"

namespace eng {

enum class SimulationSpace { Local, World };

class ParticleSystem : public Renderable {
public:
    ParticleSystem();

    bool Loop = true;
    bool PlayOnAwake = true;
    float Duration = 5.f;
    int MaxParticles = 1000;
    float StartLifetime = 5.f;
    float StartSpeed = 5.f;
    float StartSize = 1.f;
    glm::vec4 StartColor{1.f};
    float GravityModifier = 0.f;
    SimulationSpace Space = SimulationSpace::Local;
    bool EmissionEnabled = true;
    float RateOverTime = 10.f;
    float ShapeRadius = 1.f;  // emission sphere
    // Null: the default particle material (Sprites/Default with a soft round dot).
    std::shared_ptr<eng::Material> Material;

    // Per-burst overrides of Emit; an unset field takes the system's own setting. Position and Velocity are in
    // the simulation space (world coordinates for SimulationSpace::World). With a position and no velocity the
    // particle still flies off in a random direction at StartSpeed.
    struct EmitParams {
        std::optional<glm::vec3> Position;
        std::optional<glm::vec3> Velocity;
        std::optional<glm::vec4> StartColor;
        std::optional<float> StartSize;
        std::optional<float> StartLifetime;
    };
    void Emit(int count);
    void Emit(const EmitParams& params, int count);

    void Play();
    // Stops emitting; the live particles carry on unless clear is set.
    void Stop(bool clear = false);
    void Clear();
    bool IsPlaying() const { return _playing; }
    int ParticleCount() const { return static_cast<int>(_particles.size()); }

    struct Particle {
        glm::vec3 Position;
        glm::vec3 Velocity;
        glm::vec4 Color;
        float Size;
        float Age;
        float Lifetime;
    };
    // The live particles, oldest first (positions in the simulation space).
    const std::vector<Particle>& Particles() const { return _particles; }

    // Advances the simulation by dt seconds (Update calls it with the scaled frame time).
    void Simulate(float dt);

    void Submit(DrawList& list) override;

protected:
    void Start() override;
    void Update() override;

private:
    void EmitOne(const EmitParams* params);

    std::vector<Particle> _particles;
    bool _playing = false;
    float _time = 0.f;
    float _emitCarry = 0.f;
    Rng _rng;
};

}  // namespace eng
