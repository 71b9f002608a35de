// HeadGeometry: the shared meshes and their builders. (Textures and materials live in their own source file.)
#include "models/HeadGeometry.h"

#include <cmath>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Log.h"

namespace trw {

// Slots filled on first use by Cached and shared by whoever asks, so changing a mesh through one
// holder changes it for the others.
std::shared_ptr<eng::Mesh> HeadGeometry::_sphereMesh;
std::shared_ptr<eng::Mesh> HeadGeometry::_hemiRight;
std::shared_ptr<eng::Mesh> HeadGeometry::_hemiLeft;
std::shared_ptr<eng::Mesh> HeadGeometry::_discXY;
std::shared_ptr<eng::Mesh> HeadGeometry::_discYZNegX;
std::shared_ptr<eng::Mesh> HeadGeometry::_discYZPosX;

namespace {

// A segment count below 1 would divide by zero; raise it and say so.
int AtLeastOne(int segs, const char* what) {
    if (segs >= 1) return segs;
    eng::Log::Warning(std::string("TRW mesh ") + what + " " + std::to_string(segs) + " raised to 1");
    return 1;
}

// The vectors are taken by value and moved on, so the arrays are not copied again here. Bounds
// come last, as they are computed from the vertices.
std::shared_ptr<eng::Mesh> Finish(const char* name, std::vector<glm::vec3> positions, std::vector<glm::vec3> normals,
                                  std::vector<glm::vec2> uvs, std::vector<int> indices) {
    auto mesh = std::make_shared<eng::Mesh>(name);
    mesh->SetVertices(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetUVs(std::move(uvs));
    mesh->SetTriangles(std::move(indices));
    mesh->RecalculateBounds();
    return mesh;
}

// The disc of BuildDisc and BuildCutDisc: centre vertex 0, rim vertices 1..segs+1 at angle k * 2pi / segs.
// place maps (cos, sin) of the rim angle, already scaled by r, to the vertex position.
template <typename Place>
std::shared_ptr<eng::Mesh> BuildFan(const char* name, float r, int segs, glm::vec3 normal, bool reversed, Place place) {
    segs = AtLeastOne(segs, "disc segments");
    // Centre plus segs + 1 rim vertices; the first and last rim vertices share a place, so no
    // index has to wrap. For 24 segments that is 26 vertices and 72 indices.
    const size_t count = static_cast<size_t>(segs) + 2;
    std::vector<glm::vec3> positions(count);
    std::vector<glm::vec3> normals(count, normal);
    std::vector<glm::vec2> uvs(count);
    positions[0] = glm::vec3(0.f);
    uvs[0] = glm::vec2(0.5f, 0.5f);
    for (int k = 0; k <= segs; ++k) {
        const float a = static_cast<float>(k) * HeadGeometry::TwoPi / static_cast<float>(segs);
        const float c = std::cos(a), s = std::sin(a);
        positions[static_cast<size_t>(k) + 1] = place(r * c, r * s);
        // The texture position ignores r: the rim maps to the circle of radius 0.5 round the
        // picture's middle, (1, 0.5) at angle 0 and (0.5, 1) a quarter turn on.
        uvs[static_cast<size_t>(k) + 1] = glm::vec2(0.5f + 0.5f * c, 0.5f + 0.5f * s);
    }
    std::vector<int> indices;
    indices.reserve(static_cast<size_t>(segs) * 3);
    for (int k = 0; k < segs; ++k) {
        if (reversed) {
            indices.insert(indices.end(), {0, k + 2, k + 1});
        } else {
            indices.insert(indices.end(), {0, k + 1, k + 2});
        }
    }
    return Finish(name, std::move(positions), std::move(normals), std::move(uvs), std::move(indices));
}

}  // namespace

template <typename Build>
const std::shared_ptr<eng::Mesh>& HeadGeometry::Cached(std::shared_ptr<eng::Mesh>& slot, Build build) {
    // A mesh can be destroyed while the slot still holds it, so a non-null slot is not enough and
    // build runs again. The result refers to the slot itself, so a caller who keeps the reference
    // sees a rebuilt mesh.
    if (!slot || slot->Destroyed()) slot = build();
    return slot;
}

const std::shared_ptr<eng::Mesh>& HeadGeometry::SphereMesh() {
    return Cached(_sphereMesh, [] { return BuildLatLon(0.f, TwoPi, 24, 14, SphereRadius); });
}

const std::shared_ptr<eng::Mesh>& HeadGeometry::HemisphereRight() {
    return Cached(_hemiRight, [] { return BuildLatLon(0.f, Pi, 14, 14, SphereRadius); });
}

const std::shared_ptr<eng::Mesh>& HeadGeometry::HemisphereLeft() {
    // Theta from pi to 2 pi has a negative sine, hence x <= 0; HemisphereRight covers 0 to pi, x
    // >= 0.
    return Cached(_hemiLeft, [] { return BuildLatLon(Pi, Pi, 14, 14, SphereRadius); });
}

const std::shared_ptr<eng::Mesh>& HeadGeometry::FacingDisc() {
    return Cached(_discXY, [] { return BuildDisc(SphereRadius, 28, true); });
}

const std::shared_ptr<eng::Mesh>& HeadGeometry::CutDiscPosX() {
    // Faces +x, so it fits the open side of the half at x <= 0.
    return Cached(_discYZPosX, [] { return BuildCutDisc(SphereRadius, 24, 1.f); });
}

const std::shared_ptr<eng::Mesh>& HeadGeometry::CutDiscNegX() {
    return Cached(_discYZNegX, [] { return BuildCutDisc(SphereRadius, 24, -1.f); });
}

std::shared_ptr<eng::Mesh> HeadGeometry::BuildLatLon(float theta0, float thetaSpan, int lonSegs, int latSegs, float r) {
    lonSegs = AtLeastOne(lonSegs, "longitude segments");
    latSegs = AtLeastOne(latSegs, "latitude segments");
    // One column more than segments: on a full sphere the first and last columns share places but
    // need different u, 0.5 and 1.5.
    const int stride = lonSegs + 1;
    const size_t count = static_cast<size_t>(latSegs + 1) * static_cast<size_t>(stride);
    std::vector<glm::vec3> positions(count);
    std::vector<glm::vec3> normals(count);
    std::vector<glm::vec2> uvs(count);
    for (int i = 0; i <= latSegs; ++i) {
        // Phi runs from the north pole (i = 0, v = 1) to the south pole (v = 0). Each pole is a
        // whole row of vertices in one place, which differ in u.
        const float phi = static_cast<float>(i) * Pi / static_cast<float>(latSegs);
        const float sinPhi = std::sin(phi), cosPhi = std::cos(phi);
        const float v = 1.f - static_cast<float>(i) / static_cast<float>(latSegs);
        for (int j = 0; j <= lonSegs; ++j) {
            const float theta = static_cast<float>(j) * thetaSpan / static_cast<float>(lonSegs) + theta0;
            // Theta 0 points to -z, where u is 0.5, the middle of the picture.
            const glm::vec3 n(sinPhi * std::sin(theta), cosPhi, -sinPhi * std::cos(theta));
            const size_t k = static_cast<size_t>(i) * static_cast<size_t>(stride) + static_cast<size_t>(j);
            positions[k] = r * n;
            normals[k] = n;
            // U is not folded back into 0..1: a full sphere runs from 0.5 to 1.5 and the left half
            // from 1 to 1.5, so the texture has to repeat.
            uvs[k] = glm::vec2(theta / TwoPi + 0.5f, v);
        }
    }
    std::vector<int> indices;
    indices.reserve(static_cast<size_t>(latSegs) * static_cast<size_t>(lonSegs) * 6);
    for (int i = 0; i < latSegs; ++i) {
        for (int j = 0; j < lonSegs; ++j) {
            // With 24 segments the stride is 25: for i = 1, j = 2 the corners are a = 27, b = 52,
            // c = 28, d = 53.
            const int a = i * stride + j;
            const int b = a + stride;  // same column, one row further south
            const int c = a + 1;
            const int d = b + 1;
            indices.insert(indices.end(), {a, b, c, c, b, d});
        }
    }
    return Finish("TRW_LatLon", std::move(positions), std::move(normals), std::move(uvs), std::move(indices));
}

std::shared_ptr<eng::Mesh> HeadGeometry::BuildSphere(int lonSegs, int latSegs, float r) {
    return BuildLatLon(0.f, TwoPi, lonSegs, latSegs, r);
}

std::shared_ptr<eng::Mesh> HeadGeometry::BuildHemisphere(bool rightHalf, int lonSegs, int latSegs, float r) {
    return BuildLatLon(rightHalf ? 0.f : Pi, Pi, lonSegs, latSegs, r);
}

std::shared_ptr<eng::Mesh> HeadGeometry::BuildDisc(float r, int segs, bool flip) {
    // The normal is -z whatever flip says; flip changes only the winding.
    return BuildFan("TRW_DiscXY", r, segs, glm::vec3(0.f, 0.f, -1.f), flip,
                    [](float c, float s) { return glm::vec3(c, s, 0.f); });
}

std::shared_ptr<eng::Mesh> HeadGeometry::BuildCutDisc(float r, int segs, float xSign) {
    // Going from +y to +z turns counterclockwise about +x, so the disc facing -x takes the
    // reversed order.
    return BuildFan("TRW_CutDisc", r, segs, glm::vec3(xSign, 0.f, 0.f), xSign < 0.f,
                    [](float c, float s) { return glm::vec3(0.f, c, s); });
}

}  // namespace trw
