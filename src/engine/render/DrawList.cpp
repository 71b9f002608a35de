/*
 * Records a frame's meshes and quads with the depth and sequence number that ordering them needs;
 * nothing is sorted here. Begin comes first, since it takes the camera pose that depths are
 * measured from and empties the lists.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/Node.h"
#include "engine/render/Camera.h"

namespace eng {

void DrawList::Begin(const Camera& camera) {
    _camera = &camera;
    _cameraPos = camera.Position();
    _cameraForward = camera.Forward();
    _meshes.clear();
    _quads.clear();
    _vertices.clear();
    _sequence = 0;
    // The parent may have moved since the last frame, so its matrix is computed afresh.
    _cachedParent = nullptr;
}

glm::mat4 DrawList::WorldMatrixOf(const Node& node) {
    const Node* parent = node.Parent();
    if (!parent) return node.LocalMatrix();
    if (parent != _cachedParent) {
        _cachedParent = parent;
        _cachedParentWorld = parent->WorldMatrix();
    }
    return _cachedParentWorld * node.LocalMatrix();
}

float DrawList::DepthOf(const glm::vec3& world) const {
    // Distance along the view direction, not in a straight line: from z = -10 facing +z, the point
    // (3, 0, 2) has depth 12.
    const float d = glm::dot(world - _cameraPos, _cameraForward);
    return std::isfinite(d) ? d : 0.f;  // a broken position must not upset the sort
}

QuadVertex* DrawList::AddQuads(const Material* material, const Texture* texture, int quadCount, int sortingOrder,
                               const glm::vec3& depthPoint) {
    if (quadCount <= 0) return nullptr;
    // An index stays valid when the resize moves the vertices; after 2 quads, the next batch
    // starts at 8.
    const auto first = static_cast<uint32_t>(_vertices.size());
    const auto count = static_cast<uint32_t>(quadCount) * 4u;
    _vertices.resize(_vertices.size() + count);
    _quads.push_back(QuadItem{material, texture, first, count, DepthOf(depthPoint), sortingOrder, _sequence++});
    return _vertices.data() + first;
}

void DrawList::AddMesh(const Mesh* mesh, const Material* material, const glm::mat4& model, int sortingOrder,
                       const glm::vec4& color, int textureLayer) {
    if (!mesh) return;
    // Column 3 is the translation, so a mesh is ordered by its origin.
    _meshes.push_back(
        MeshItem{mesh, material, model, color, DepthOf(glm::vec3(model[3])), sortingOrder, _sequence++, textureLayer});
}

}  // namespace eng
