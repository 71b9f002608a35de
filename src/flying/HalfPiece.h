#pragma once
// HalfPiece: one of the two halves of a cut head. It springs away, falls, tumbles and fades out within a second,
// then goes (with its cut face). Only pause holds it still; it ignores the title and game-over states.
//
// The halves of a cut come from the controller's HalfPool: a pooled half that goes is deactivated and waits for
// the next cut; any other half is destroyed. The materials are shared with the other halves of its kind, so the
// fade is drawn through the shell's and the cut face's renderer colours, never by changing a material.
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace eng {
class Material;
class MeshRenderer;
}  // namespace eng

namespace trw {

class HalfPiece : public eng::Component {
public:
    static constexpr float Life = 0.95f;

    // Starts the half off, from age 0 and unturned; shellMat and cutMat (which may be null) are the materials its
    // shell and cut face draw with (shared: the half never changes them).
    void Init3D(glm::vec2 vel, float spinDegPerSec, std::shared_ptr<eng::Material> shellMat,
                std::shared_ptr<eng::Material> cutMat);
    // Keeps m's colour and sets its alpha to a (nothing for a null material).
    static void SetAlpha(eng::Material* m, float a);
    // Keeps the renderer's colour and sets its alpha to a (nothing for a null renderer).
    static void SetAlpha(eng::MeshRenderer* r, float a);
    // The controller's despawn line, or -9 without a controller.
    static float DespawnY();

    // The half is done: back to the pool (deactivated) when it came from one, otherwise destroyed.
    void Remove();
    // Set by the pool on the halves it makes.
    void MarkPooled() { _pooled = true; }
    bool Pooled() const { return _pooled; }

    glm::vec2 Velocity() const { return _vel; }
    float Spin() const { return _spin; }
    float Age() const { return _age; }
    const std::shared_ptr<eng::Material>& ShellMaterial() const { return _shellMat; }
    const std::shared_ptr<eng::Material>& CutMaterial() const { return _cutMat; }
    // The renderers of the shell (on the half) and of the cut face (its "CutFace" child); null when missing.
    eng::MeshRenderer* ShellRenderer() const;
    eng::MeshRenderer* CutRenderer() const;

protected:
    void Update() override;

private:
    glm::vec2 _vel{0.f};
    float _spin = 0.f;
    float _life = Life;
    float _age = 0.f;
    std::shared_ptr<eng::Material> _shellMat;
    std::shared_ptr<eng::Material> _cutMat;
    float _angX = 0.f;
    float _angZ = 0.f;
    bool _pooled = false;
};

}  // namespace trw
