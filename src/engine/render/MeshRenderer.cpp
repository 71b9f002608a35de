/*
 * Queues a mesh with its node's world matrix and per-renderer values, and copies the shared
 * material on request.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Node.h"

namespace eng {

const std::shared_ptr<eng::Material>& MeshRenderer::MaterialInstance() {
    // Differing from _instance means the material was never copied or has been replaced since.
    if (SharedMaterial && SharedMaterial != _instance) {
        _instance = std::make_shared<eng::Material>(*SharedMaterial);
        SharedMaterial = _instance;
    }
    return SharedMaterial;
}

void MeshRenderer::Submit(DrawList& list) {
    if (!Mesh || Mesh->Destroyed()) return;
    const eng::Material* mat = SharedMaterial ? SharedMaterial.get() : Material::DefaultLit().get();
    list.AddMesh(Mesh.get(), mat, list.WorldMatrixOf(*GetNode()), SortingOrder, Color, TextureLayer);
}

}  // namespace eng
