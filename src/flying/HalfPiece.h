#pragma once
// HalfPiece: one of the two halves of a cut head. It springs away, falls, tumbles and fades out within a second,
// then removes itself (with its cut face). Only pause holds it still; it ignores the title and game-over states.
#include <memory>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace eng {
class Material;
}

namespace trw {

class HalfPiece : public eng::Component {
public:
    static constexpr float Life = 0.95f;

    // Starts the half off; shellMat and cutMat (which may be null) are its own materials, faded every frame.
    void Init3D(glm::vec2 vel, float spinDegPerSec, std::shared_ptr<eng::Material> shellMat,
                std::shared_ptr<eng::Material> cutMat);
    // Keeps m's colour and sets its alpha to a (nothing for a null material).
    static void SetAlpha(eng::Material* m, float a);
    // The controller's despawn line, or -9 without a controller.
    static float DespawnY();

    glm::vec2 Velocity() const { return _vel; }
    float Spin() const { return _spin; }
    float Age() const { return _age; }
    const std::shared_ptr<eng::Material>& ShellMaterial() const { return _shellMat; }
    const std::shared_ptr<eng::Material>& CutMaterial() const { return _cutMat; }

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
};

}  // namespace trw
