#pragma once
// DrawList: what the renderables of a scene hand to the renderer in one frame. It is rebuilt every frame in
// buffers that keep their capacity, so a steady frame allocates nothing.
//
// Quads (sprites, particles, and any module's own batches such as world-space text) always join the blended pass:
// they are ordered with the blended meshes by render queue, then sorting order (higher over lower), then distance
// from the camera (farther first), and drawn depth-tested (writing depth only if the material says so).
// Consecutive quads with the same material and texture become one draw call.
#include <cstdint>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Color32.h"

namespace eng {

class Camera;
class Material;
class Mesh;
class Node;
class Texture;

// One corner of a quad, in world space. A quad is four corners drawn as the triangles (0, 1, 2) and (0, 2, 3).
struct QuadVertex {
    glm::vec3 Position;
    glm::vec2 UV;
    Color32 Color;
};

class DrawList {
public:
    // The camera this frame is drawn for (billboards face it).
    const Camera& GetCamera() const { return *_camera; }
    // A node's world matrix; the parent's is remembered between calls, so the many renderers under one parent
    // (trail pieces, pooled particles) do not each walk the whole chain.
    glm::mat4 WorldMatrixOf(const Node& node);

    // Reserves quadCount quads in the blended pass and returns their 4 * quadCount corners to fill in place
    // (valid until the next Add call). The quads stay together and in order.
    //   material      its shader, blend factors, depth write, cull mode and queue; null: the default sprite one
    //   texture       bound as u_MainTex; null: the material's main texture (white when it has none)
    //   sortingOrder  higher draws over lower within one render queue
    //   depthPoint    a world point whose distance from the camera orders this batch among equal sorting orders
    // The material and texture must live until the frame is drawn (the caller holds them).
    QuadVertex* AddQuads(const Material* material, const Texture* texture, int quadCount, int sortingOrder,
                         const glm::vec3& depthPoint);

    // A mesh with a world matrix and a colour that multiplies the material's for this draw only: opaque-queue
    // materials draw in the opaque pass, others in the blended pass; either way draws of the same mesh and
    // material that follow one another in the pass are one instanced draw call (the colour is per instance, and so
    // is textureLayer, the layer of the material's MainTextureArray to show).
    void AddMesh(const Mesh* mesh, const Material* material, const glm::mat4& model, int sortingOrder,
                 const glm::vec4& color = glm::vec4(1.f), int textureLayer = 0);

    // ---- renderer side ----
    struct MeshItem {
        const Mesh* mesh;
        const Material* material;
        glm::mat4 model;
        glm::vec4 color;
        float depth;
        int sortingOrder;
        uint32_t sequence;
        int textureLayer;
    };
    struct QuadItem {
        const Material* material;
        const Texture* texture;
        uint32_t firstVertex;
        uint32_t vertexCount;
        float depth;
        int sortingOrder;
        uint32_t sequence;
    };
    void Begin(const Camera& camera);
    const std::vector<MeshItem>& Meshes() const { return _meshes; }
    const std::vector<QuadItem>& Quads() const { return _quads; }
    const std::vector<QuadVertex>& Vertices() const { return _vertices; }

private:
    float DepthOf(const glm::vec3& world) const;

    const Camera* _camera = nullptr;
    glm::vec3 _cameraPos{0.f};
    glm::vec3 _cameraForward{0.f, 0.f, 1.f};
    std::vector<MeshItem> _meshes;
    std::vector<QuadItem> _quads;
    std::vector<QuadVertex> _vertices;
    uint32_t _sequence = 0;
    const Node* _cachedParent = nullptr;
    glm::mat4 _cachedParentWorld{1.f};
};

}  // namespace eng
