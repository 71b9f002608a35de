#include "flying/HalfPool.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "flying/HalfPiece.h"
#include "models/HeadGeometry.h"

namespace trw {

void HalfPool::Build(eng::Scene& scene, int count) {
    if (_scene != &scene) {
        _scene = &scene;
        _halves.clear();
    }
    _halves.reserve(static_cast<size_t>(std::max(count, Size())));
    while (Size() < count) Make();
}

HalfPiece* HalfPool::Make() {
    ENG_ASSERT(_scene != nullptr, "the pool has a scene to make halves in");
    eng::Node* node = _scene->CreateNode("Half3D");
    node->SetActive(false);
    node->AddComponent<eng::MeshRenderer>();
    eng::Node* face = _scene->CreateNode("CutFace", node);
    face->LocalPosition = glm::vec3(0.f);
    face->LocalRotation = glm::quat(1.f, 0.f, 0.f, 0.f);
    face->LocalScale = glm::vec3(1.f);
    face->AddComponent<eng::MeshRenderer>();
    auto* piece = node->AddComponent<HalfPiece>();
    piece->MarkPooled();
    _halves.emplace_back(node);
    return piece;
}

HalfPiece* HalfPool::Take() {
    if (!_scene) return nullptr;
    for (eng::Ref<eng::Node>& ref : _halves) {
        eng::Node* node = ref.Get();
        if (!node || node->DestroyPending() || node->ActiveSelf()) continue;
        auto* piece = node->GetComponent<HalfPiece>();
        ENG_ASSERT(piece != nullptr && piece->Pooled(), "an idle pooled half still has its HalfPiece");
        if (!piece) continue;
        node->SetActive(true);
        return piece;
    }
    // Every half is in flight (or one was destroyed from outside): one more, kept for later cuts. Dead entries
    // go first so the list never grows past the busiest moment.
    _halves.erase(std::remove_if(_halves.begin(), _halves.end(),
                                 [](const eng::Ref<eng::Node>& r) { return !r.Get() || r->DestroyPending(); }),
                  _halves.end());
    HalfPiece* piece = Make();
    piece->GetNode()->SetActive(true);
    return piece;
}

int HalfPool::IdleCount() const {
    int idle = 0;
    for (const eng::Ref<eng::Node>& ref : _halves) {
        const eng::Node* node = ref.Get();
        if (node && !node->DestroyPending() && !node->ActiveSelf()) ++idle;
    }
    return idle;
}

std::shared_ptr<eng::Material> HalfPool::ShellMaterial(const std::shared_ptr<eng::Material>& head) {
    ENG_ASSERT(head != nullptr, "a shell material is asked for a head material");
    for (const auto& [h, shell] : _shells)
        if (h == head) return shell;
    auto shell = HeadGeometry::TransparentClone(*head);
    // See-through shells draw without depth writes, so only their outer wall may draw (the triangles face
    // inwards); looking into the open side one sees the cut face instead of the inside of the portrait.
    shell->Cull = eng::CullMode::Front;
    _shells.emplace_back(head, std::move(shell));
    return _shells.back().second;
}

const std::shared_ptr<eng::Material>& HalfPool::CutMaterial() {
    if (!_cut) {
        auto base = HeadGeometry::LitMaterial(nullptr, 0.6f, 0.f);
        base->Name = "TRW_CutFace";
        base->Color = glm::vec4(1.f);
        base->MainTexture = nullptr;
        // The cut discs wind the way their normals point (outwards), unlike the inward-wound shells.
        base->Cull = eng::CullMode::Back;
        _cut = HeadGeometry::TransparentClone(*base);
    }
    return _cut;
}

}  // namespace trw
