#pragma once
// Sliceable: one flying head or bomb. Once launched it moves itself under gravity, spins and wobbles, animates the
// bomb's spark and halos, reports a head that falls back out of sight uncut as a miss, and removes itself once it
// has fallen far enough.
//
// The spawner's objects come from its FlyingPool: one that goes (Remove) is recycled at the end of the frame,
// reading as gone to every reference, and later thrown again; any other is destroyed.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "flying/HeadDefs.h"

namespace eng {
class SpriteRenderer;
}

namespace trw {

class FlyingPool;
class GameManager;

class Sliceable : public eng::Component {
public:
    ~Sliceable() override;

    HeadDefs::Def Def;
    bool IsBomb = false;
    glm::vec2 Velocity{0.f};
    float SpinDegPerSec = 0.f;
    float HitRadius = 0.78f;

    bool IsSliced() const { return _isSliced; }

    void InitHead(const HeadDefs::Def& def, glm::vec2 pos, glm::vec2 vel, float spin);
    void InitBomb(glm::vec2 pos, glm::vec2 vel, float spin);
    void MarkSliced() { _isSliced = true; }
    // The object is done (cut, missed, fallen away, cleared): back to its pool at the end of the frame when it
    // came from one, otherwise destroyed. Its scene object goes either way.
    void Remove();

    // Set by the pool on the objects it makes, and cleared when the pool goes.
    void JoinPool(FlyingPool* pool, bool bomb);
    void LeavePool() { _pool = nullptr; }
    bool Pooled() const { return _pool != nullptr; }

    // The bomb's front parts (none for a head), read by tests and the diagnostics.
    eng::Node* FrontGroup() const { return _frontGroup.Get(); }
    eng::Node* Spark() const { return _spark.Get(); }
    eng::SpriteRenderer* SparkHalo() const;
    eng::SpriteRenderer* DangerHalo() const;

protected:
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void InitCommon(glm::vec2 pos, glm::vec2 vel, float spin);
    void AttachBody(bool bomb);
    void BuildBombFront(GameManager* gm);
    // A pooled bomb's front, built when it was first thrown: found again under the new identities its parts got
    // when it was recycled, put back as built and given the materials of now.
    bool ReuseBombFront(GameManager* gm);
    void AnimateBombFront(eng::Node* front, float tiltX, float tiltY, float t);

    bool _isSliced = false;
    float _spinAngle = 0.f;
    float _phase = 0.f;
    eng::Ref<eng::Node> _frontGroup;
    eng::Ref<eng::Node> _spark;
    eng::Ref<eng::Component> _sparkHalo;
    eng::Ref<eng::Component> _dangerHalo;
    float _sparkBaseScale = 1.f;
    FlyingPool* _pool = nullptr;
};

}  // namespace trw
