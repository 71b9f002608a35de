#pragma once
// MeshRenderer: draws a shared mesh on its node with a material. SharedMaterial may be shared by many renderers;
// MaterialInstance() gives the renderer a copy of its own (made on the first call, then kept and drawn), so
// changing it leaves the shared one and the other renderers alone. Without a material the mesh draws in plain
// white lit (Material::DefaultLit()).
#include <memory>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderable.h"

namespace eng {

class MeshRenderer : public Renderable {
public:
    std::shared_ptr<eng::Mesh> Mesh;
    std::shared_ptr<eng::Material> SharedMaterial;

    // The renderer's own material: on the first call (or after SharedMaterial was replaced) a copy of
    // SharedMaterial is made and put in its place; later calls return that copy. Null without a material.
    const std::shared_ptr<eng::Material>& MaterialInstance();

    void Submit(DrawList& list) override;

private:
    std::shared_ptr<eng::Material> _instance;
};

}  // namespace eng
