/*
 * Keeps a mesh's arrays in memory and copies them to GL buffers on demand. The setters only store
 * data and raise a dirty flag; the next Bind checks the indices, uploads everything and remembers
 * whether the mesh is drawable, so later binds are cheap. The bounding box stands apart from this
 * and changes only when RecalculateBounds is called. Once GL objects exist, releasing them needs
 * the context current.
 */
#include "engine/render/Mesh.h"

#include <GLES3/gl3.h>

#include <algorithm>

#include <glm/common.hpp>

#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"

namespace eng {

Mesh::~Mesh() {
    ReleaseGl();
}

// Zeroing the names makes a second call harmless, as when the destructor follows Destroy.
void Mesh::ReleaseGl() {
    if (_vao) glDeleteVertexArrays(1, &_vao);
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_ibo) glDeleteBuffers(1, &_ibo);
    _vao = _vbo = _ibo = 0;
}

void Mesh::SetVertices(std::vector<glm::vec3> positions) {
    _positions = std::move(positions);
    _dirty = true;
}
void Mesh::SetNormals(std::vector<glm::vec3> normals) {
    _normals = std::move(normals);
    _dirty = true;
}
void Mesh::SetUVs(std::vector<glm::vec2> uvs) {
    _uvs = std::move(uvs);
    _dirty = true;
}
void Mesh::SetTriangles(std::vector<int> indices) {
    _indices = std::move(indices);
    _dirty = true;
    // A new index list earns its own error line; changing only the vertices does not.
    _reportedBad = false;
}

void Mesh::RecalculateBounds() {
    if (_positions.empty()) {
        _bounds = {};
        return;
    }
    // Starts from a real vertex, since starting from zero would stretch the box to the origin.
    // With x from 2 to 6, the centre is 4 and the extent 2.
    glm::vec3 lo = _positions.front(), hi = _positions.front();
    for (const glm::vec3& p : _positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    _bounds.Center = (lo + hi) * 0.5f;
    _bounds.Extents = (hi - lo) * 0.5f;
}

void Mesh::Destroy() {
    if (_destroyed) return;
    _destroyed = true;
    // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<glm::vec3>().swap(_positions);
    std::vector<glm::vec3>().swap(_normals);
    std::vector<glm::vec2>().swap(_uvs);
    std::vector<int>().swap(_indices);
    ReleaseGl();
}

bool Mesh::Bind() {
    if (_destroyed) return false;
    if (_dirty) {
        // Cleared before the check, so a bad mesh is not examined again on each draw; _valid holds
        // the verdict until an array changes.
        _dirty = false;
        const size_t n = _positions.size();
        const bool countOk = !_indices.empty() && _indices.size() % 3 == 0;
        const bool rangeOk = countOk && std::all_of(_indices.begin(), _indices.end(),
                                                    [n](int i) { return i >= 0 && static_cast<size_t>(i) < n; });
        _valid = n > 0 && rangeOk;
        if (!_valid) {
            // A mesh without indices is skipped silently, as it may simply not be filled yet.
            if (!_reportedBad && !_indices.empty())
                Log::Error(App::Tagged("mesh ") + (Name.empty() ? std::string("(unnamed)") : Name) +
                           " has triangle indices outside its " + std::to_string(n) +
                           " vertices (or not three per triangle); it is not drawn");
            _reportedBad = true;
            return false;
        }
        // Interleaved: position, normal, uv (8 floats per vertex).
        std::vector<float> data(n * 8, 0.f);
        // Vertex 2 starts at float 16. Slots without a source normal or uv keep their zeros.
        for (size_t i = 0; i < n; ++i) {
            float* v = &data[i * 8];
            v[0] = _positions[i].x, v[1] = _positions[i].y, v[2] = _positions[i].z;
            if (i < _normals.size()) v[3] = _normals[i].x, v[4] = _normals[i].y, v[5] = _normals[i].z;
            if (i < _uvs.size()) v[6] = _uvs[i].x, v[7] = _uvs[i].y;
        }
        if (!_vao) {
            glGenVertexArrays(1, &_vao);
            glGenBuffers(1, &_vbo);
            glGenBuffers(1, &_ibo);
        }
        // Bound before the buffers because the vertex array records the attribute pointers and the
        // index buffer set below.
        glBindVertexArray(_vao);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     GL_STATIC_DRAW);
        // 32 bytes per vertex, with the normal at byte 12 and the uv at byte 24.
        const GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
        // With its array off, attribute 3 reads one constant value instead of a buffer.
        glDisableVertexAttribArray(3);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_indices.size() * sizeof(int)), _indices.data(),
                     GL_STATIC_DRAW);
        return true;
    }
    if (!_valid) return false;
    glBindVertexArray(_vao);
    return true;
}

}  // namespace eng
