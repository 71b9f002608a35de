#pragma once
// Mesh: four parallel vertex arrays (positions, normals, texture coordinates) and a flat list of triangle indices,
// three per triangle, with a name and a bounding box. Meshes are shared through std::shared_ptr by any number of
// renderers; the GPU copy is made when a mesh is first drawn (and again after its arrays change).
//
// Winding: a triangle (a, b, c) is front-facing when its corners run clockwise on screen (see Camera.h).
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace eng {

struct Bounds {
    glm::vec3 Center{0.f};
    glm::vec3 Extents{0.f};  // half the size on each axis
    glm::vec3 Min() const { return Center - Extents; }
    glm::vec3 Max() const { return Center + Extents; }
};

class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string name) : Name(std::move(name)) {}
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string Name;

    // Setting an array marks the mesh for upload. Normals and texture coordinates shorter than the positions are
    // read as zero for the missing vertices. Indices must lie in 0..VertexCount()-1; a mesh with an index outside
    // is not drawn (with one error line).
    void SetVertices(std::vector<glm::vec3> positions);
    void SetNormals(std::vector<glm::vec3> normals);
    void SetUVs(std::vector<glm::vec2> uvs);
    void SetTriangles(std::vector<int> indices);

    const std::vector<glm::vec3>& Vertices() const { return _positions; }
    const std::vector<glm::vec3>& Normals() const { return _normals; }
    const std::vector<glm::vec2>& UVs() const { return _uvs; }
    const std::vector<int>& Triangles() const { return _indices; }
    int VertexCount() const { return static_cast<int>(_positions.size()); }
    int TriangleCount() const { return static_cast<int>(_indices.size() / 3); }

    // Recomputes the box around the positions (the zero box for an empty mesh).
    void RecalculateBounds();
    const Bounds& GetBounds() const { return _bounds; }

    // Frees the arrays and the GPU copy; Destroyed() turns true and the mesh is no longer drawn.
    void Destroy();
    bool Destroyed() const { return _destroyed; }

    // ---- renderer side ----
    // Uploads when needed and binds the vertex array (attributes 0 position, 1 normal, 2 uv). False when there is
    // nothing drawable (destroyed, empty, or bad indices). Needs a current context.
    bool Bind();
    int IndexCount() const { return static_cast<int>(_indices.size()); }
    // The vertex array object, for the renderer to point its per-instance attributes at.

private:
    void ReleaseGl();

    std::vector<glm::vec3> _positions;
    std::vector<glm::vec3> _normals;
    std::vector<glm::vec2> _uvs;
    std::vector<int> _indices;
    Bounds _bounds;
    bool _destroyed = false;
    bool _dirty = true;
    bool _valid = false;
    bool _reportedBad = false;
    unsigned _vao = 0;
    unsigned _vbo = 0;
    unsigned _ibo = 0;
};

}  // namespace eng
