// Sliceable: what a flying object looks like (the shared sphere in its material) and the bomb's moving front parts.
#include <cmath>

#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "flying/Sliceable.h"
#include "game/GameManager.h"
#include "models/HeadGeometry.h"

namespace trw {

namespace {
// The sphere's triangles face into it, so a body drawn from outside culls its front faces. Objects whose picture
// is missing are drawn in this plain lit material.
const std::shared_ptr<eng::Material>& PlainBodyMaterial() {
    static const std::shared_ptr<eng::Material> material = [] {
        auto m = std::make_shared<eng::Material>(*eng::Material::DefaultLit());
        m->Name = "TRW_PlainBody";
        m->Cull = eng::CullMode::Front;
        return m;
    }();
    return material;
}
}  // namespace

void Sliceable::AttachBody(bool bomb) {
    auto* renderer = GetNode()->AddComponent<eng::MeshRenderer>();
    renderer->Mesh = HeadGeometry::SphereMesh();
    if (GameManager* gm = GameManager::Instance())
        renderer->SharedMaterial = bomb ? gm->BombMaterial() : gm->HeadMaterial(Def.Id);
    if (!renderer->SharedMaterial) renderer->SharedMaterial = PlainBodyMaterial();
}

void Sliceable::BuildBombFront(GameManager*) {
    // The medallion, fuse, spark and halos come with the bomb model; a bomb without them flies and explodes alike.
}

eng::SpriteRenderer* Sliceable::SparkHalo() const { return static_cast<eng::SpriteRenderer*>(_sparkHalo.Get()); }
eng::SpriteRenderer* Sliceable::DangerHalo() const { return static_cast<eng::SpriteRenderer*>(_dangerHalo.Get()); }

void Sliceable::AnimateBombFront(eng::Node* front, float tiltX, float tiltY, float t) {
    front->SetRotation(eng::EulerToQuat({0.4f * tiltX, 0.4f * tiltY, 0.f}));
    const float p = 0.5f + 0.5f * std::sin(6.f * t + _phase);
    if (eng::Node* spark = _spark.Get()) spark->LocalScale = glm::vec3(_sparkBaseScale * (0.85f + 0.35f * p));
    if (eng::SpriteRenderer* halo = SparkHalo()) halo->Color.a = 0.45f + 0.35f * p;
    if (eng::SpriteRenderer* halo = DangerHalo()) {
        halo->Color.a = 0.08f + 0.1f * p;
        halo->GetNode()->LocalScale = glm::vec3(2.2f + 0.15f * p);
    }
}

}  // namespace trw
