/*
 * Moves a cut half one step per frame, fades it by its age and retires it when it is too old or
 * too low. Init3D restarts motion, age and angles but leaves the position as it is.
 */
#include "flying/HalfPiece.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameManager.h"

namespace trw {

void HalfPiece::Init3D(glm::vec2 vel, float spinDegPerSec, std::shared_ptr<eng::Material> shellMat,
                       std::shared_ptr<eng::Material> cutMat) {
    _vel = vel;
    _spin = spinDegPerSec;
    _shellMat = std::move(shellMat);
    _cutMat = std::move(cutMat);
    // A pooled half starts again from the beginning.
    _life = Life;
    _age = 0.f;
    _angX = 0.f;
    _angZ = 0.f;
}

void HalfPiece::SetAlpha(eng::Material* m, float a) {
    if (m) m->Color.a = a;
}

void HalfPiece::SetAlpha(eng::MeshRenderer* r, float a) {
    if (r) r->Color.a = a;
}

float HalfPiece::DespawnY() {
    const GameManager* gm = GameManager::Instance();
    return gm ? gm->DespawnY() : -9.f;
}

eng::MeshRenderer* HalfPiece::ShellRenderer() const {
    return GetComponent<eng::MeshRenderer>();
}

eng::MeshRenderer* HalfPiece::CutRenderer() const {
    const eng::Node* node = GetNode();
    const eng::Node* face = node ? node->FindChild("CutFace") : nullptr;
    return face ? face->GetComponent<eng::MeshRenderer>() : nullptr;
}

void HalfPiece::Remove() {
    eng::Node* node = GetNode();
    if (!node) return;
    if (_pooled) {
        // Being inactive is all that marks a half as idle to HalfPool::Take, so it can be handed
        // out again from here on.
        node->SetActive(false);
    } else {
        GetScene()->Destroy(node);
    }
}

void HalfPiece::Update() {
    const GameManager* gm = GameManager::Instance();
    // Without a controller the half keeps moving.
    if (gm && gm->CurrentState == GameManager::State::Paused) return;

    const float dt = eng::Time::DeltaTime();
    _age += dt;
    _vel.y += -GameManager::Gravity * dt;
    eng::Node* node = GetNode();
    glm::vec3 p = node->Position();
    p.x += _vel.x * dt;
    p.y += _vel.y * dt;
    node->SetPosition(p);

    // Angles add up in degrees and the rotation is set afresh from them, x turning at 0.6 of the z
    // rate: a spin of 100 gives 60 and 100 degrees after a second.
    _angX += 0.6f * _spin * dt;
    _angZ += _spin * dt;
    node->SetRotation(eng::EulerToQuat({_angX, 0.f, _angZ}));
    // Opaque for 0.45 s, then fading out linearly by 0.95 s.
    const float alpha = std::clamp(1.f - 2.f * (_age - 0.45f), 0.f, 1.f);
    // At age 0.7 alpha is 1 - 2 * 0.25 = 0.5; it reaches 0 at 0.95, just as Life runs out.
    SetAlpha(ShellRenderer(), alpha);
    if (_cutMat) SetAlpha(CutRenderer(), alpha);

    // Kept last, since the node may be switched off or destroyed by it.
    if (_age >= _life || p.y < DespawnY()) Remove();
}

}  // namespace trw
