#pragma once
// MeshRenderer: draws a shared mesh on its node with a material. SharedMaterial may be shared by many renderers;
// MaterialInstance() gives the renderer a copy of its own (made on the first call, then kept and drawn), so
// changing it leaves the shared one and the other renderers alone. Without a material the mesh draws in plain
// white lit (Material::DefaultLit()).
//
// Color multiplies the material's colour for this renderer alone (white: unchanged). It reaches the shader as the
// mesh's v_Color, per instance, so renderers that differ only in colour or fade still share one material and draw
// together in one instanced call; prefer it to a material instance when only the colour or alpha changes.
// TextureLayer is, likewise per instance, the layer of the material's MainTextureArray this renderer shows
// (materials without one ignore it).
#include <memory>

#include <glm/vec4.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderable.h"

namespace eng {

class MeshRenderer : public Renderable {
public:
    std::shared_ptr<eng::Mesh> Mesh;
    std::shared_ptr<eng::Material> SharedMaterial;
    glm::vec4 Color{1.f};
    int TextureLayer = 0;

    // The renderer's own material: on the first call (or after SharedMaterial was replaced) a copy of
    // SharedMaterial is made and put in its place; later calls return that copy. Null without a material.
    const std::shared_ptr<eng::Material>& MaterialInstance();

    void Submit(DrawList& list) override;

private:
    std::shared_ptr<eng::Material> _instance;
};

}  // namespace eng
