#pragma once
// Sliceable: one flying head or bomb. Once launched it moves itself under gravity, spins and wobbles, animates the
// bomb's spark and halos, reports a head that falls back out of sight uncut as a miss, and removes itself once it
// has fallen far enough.
#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "flying/HeadDefs.h"

namespace eng {
class SpriteRenderer;
}

namespace trw {

class GameManager;

class Sliceable : public eng::Component {
public:
    HeadDefs::Def Def;
    bool IsBomb = false;
    glm::vec2 Velocity{0.f};
    float SpinDegPerSec = 0.f;
    float HitRadius = 0.78f;

    bool IsSliced() const { return _isSliced; }

    void InitHead(const HeadDefs::Def& def, glm::vec2 pos, glm::vec2 vel, float spin);
    void InitBomb(glm::vec2 pos, glm::vec2 vel, float spin);
    void MarkSliced() { _isSliced = true; }

    // The bomb's front parts (none for a head), read by tests and the diagnostics.
    eng::Node* FrontGroup() const { return _frontGroup.Get(); }
    eng::Node* Spark() const { return _spark.Get(); }
    eng::SpriteRenderer* SparkHalo() const;
    eng::SpriteRenderer* DangerHalo() const;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void InitCommon(glm::vec2 pos, glm::vec2 vel, float spin);
    void AttachBody(bool bomb);
    void BuildBombFront(GameManager* gm);
    void AnimateBombFront(eng::Node* front, float tiltX, float tiltY, float t);

    bool _isSliced = false;
    float _spinAngle = 0.f;
    float _phase = 0.f;
    eng::Ref<eng::Node> _frontGroup;
    eng::Ref<eng::Node> _spark;
    eng::Ref<eng::Component> _sparkHalo;
    eng::Ref<eng::Component> _dangerHalo;
    float _sparkBaseScale = 1.f;
};

}  // namespace trw
