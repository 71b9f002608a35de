#pragma once
// HalfPool: the halves of cut heads, made ahead and reused, so a cut creates, destroys and allocates nothing.
//
// Each pooled half is a "Half3D" scene object with its shell renderer, its HalfPiece and a "CutFace" child with its
// own renderer, kept inactive while idle. Take() hands out an idle one (making another only when every half is in
// flight: the pool grows to the busiest moment and stays that size); a half that ends its life, falls out of sight
// or is cleared with the field goes back by deactivating itself.
//
// The halves draw with shared materials: one see-through copy of each head kind's material for the shells and one
// cut-face material for every cut face. What differs between halves (the fade, the cut face's juice colour) is
// each renderer's own colour, so all the halves of one kind draw in one instanced call per shell mesh.
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace eng {
class Material;
class Node;
class Scene;
}  // namespace eng

namespace trw {

class HalfPiece;

class HalfPool {
public:
    // Enough for eight cuts in flight at once (a half lives under a second).
    static constexpr int InitialHalves = 16;

    // Makes count idle halves in the scene (again after the scene changed).
    void Build(eng::Scene& scene, int count = InitialHalves);
    // An idle half, active, at rest (its motion is set by HalfPiece::Init3D); null without a scene.
    HalfPiece* Take();

    // The shared see-through material the shells of this head material draw with, made on the first call.
    std::shared_ptr<eng::Material> ShellMaterial(const std::shared_ptr<eng::Material>& head);
    // The shared material every cut face draws with: lit, untextured, white (the face's colour is its renderer's).
    const std::shared_ptr<eng::Material>& CutMaterial();

    // Halves made, and how many of them are idle now.
    int Size() const { return static_cast<int>(_halves.size()); }
    int IdleCount() const;

private:
    HalfPiece* Make();

    eng::Scene* _scene = nullptr;
    std::vector<eng::Ref<eng::Node>> _halves;
    std::vector<std::pair<std::shared_ptr<eng::Material>, std::shared_ptr<eng::Material>>> _shells;
    std::shared_ptr<eng::Material> _cut;
};

}  // namespace trw
