/*
 * Checks the head meshes vertex by vertex: counts, positions, texture coordinates, normals and the
 * side each triangle faces. Shared meshes come from getters that build once and hand out the same
 * object until it is destroyed, while the builders return a new mesh on each call. Vertices of the
 * round meshes run row by row from the north pole down, with the first column repeated at the end
 * of each row, so a vertex index is row times (columns + 1) plus column. The viewer is on the
 * negative z side.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Log.h"
#include "models/HeadGeometry.h"

using trw::HeadGeometry;

namespace {

// Absolute tolerance, suited to meshes about one unit across.
constexpr float Eps = 1e-5f;

void ExpectNear(const glm::vec3& got, const glm::vec3& want) {
    EXPECT_NEAR(got.x, want.x, Eps);
    EXPECT_NEAR(got.y, want.y, Eps);
    EXPECT_NEAR(got.z, want.z, Eps);
}

void ExpectNear(const glm::vec2& got, const glm::vec2& want) {
    EXPECT_NEAR(got.x, want.x, Eps);
    EXPECT_NEAR(got.y, want.y, Eps);
}

// The index list is flat, three entries to a triangle.
glm::ivec3 Triangle(const eng::Mesh& m, int t) {
    const auto& idx = m.Triangles();
    return {idx[3 * t], idx[3 * t + 1], idx[3 * t + 2]};
}

// (b - a) x (c - a): by the renderer's rule the side this points to is the side the triangle faces.
glm::vec3 Facing(const eng::Mesh& m, int t) {
    // The length of the result is twice the triangle's area, so a triangle with two equal corners
    // gives zero.
    const glm::ivec3 tri = Triangle(m, t);
    const auto& p = m.Vertices();
    return glm::cross(p[tri.y] - p[tri.x], p[tri.z] - p[tri.x]);
}

// Holds the getter and not the mesh, so a test can ask for the same mesh twice.
struct Shared {
    const char* name;
    std::function<const std::shared_ptr<eng::Mesh>&()> get;
    int vertices;
    int triangles;
    const char* meshName;
};

const std::vector<Shared>& SharedMeshes() {
    // A grid of c columns and r rows has (c + 1)(r + 1) vertices and 2cr triangles: 24 by 14 gives
    // 25 * 15 = 375 and 672, and 14 by 14 gives 225 and 392. A disc of n segments has a centre and
    // n + 1 rim points: 28 gives 30 vertices and 28 triangles, 24 gives 26 and 24.
    static const std::vector<Shared> all = {
        {"SphereMesh", HeadGeometry::SphereMesh, 375, 672, "TRW_LatLon"},
        {"HemisphereRight", HeadGeometry::HemisphereRight, 225, 392, "TRW_LatLon"},
        {"HemisphereLeft", HeadGeometry::HemisphereLeft, 225, 392, "TRW_LatLon"},
        {"FacingDisc", HeadGeometry::FacingDisc, 30, 28, "TRW_DiscXY"},
        {"CutDiscPosX", HeadGeometry::CutDiscPosX, 26, 24, "TRW_CutDisc"},
        {"CutDiscNegX", HeadGeometry::CutDiscNegX, 26, 24, "TRW_CutDisc"},
    };
    return all;
}

}  // namespace

TEST(HeadGeometryMeshTest, SharedMeshesHaveTheirCountsAndNames) {
    for (const Shared& s : SharedMeshes()) {
        SCOPED_TRACE(s.name);
        const auto& mesh = s.get();
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->VertexCount(), s.vertices);
        EXPECT_EQ(mesh->TriangleCount(), s.triangles);
        EXPECT_EQ(mesh->Name, s.meshName);
        EXPECT_EQ(mesh->Normals().size(), mesh->Vertices().size());
        EXPECT_EQ(mesh->UVs().size(), mesh->Vertices().size());
        // Stops at the first bad index, since one wrong stride would otherwise report hundreds.
        for (int i : mesh->Triangles()) ASSERT_TRUE(i >= 0 && i < mesh->VertexCount());
        // Every mesh is one unit across, centred on its node.
        for (const glm::vec3& p : mesh->Vertices()) EXPECT_LE(glm::length(p), HeadGeometry::SphereRadius + Eps);
        // Asking again hands out the very same mesh.
        EXPECT_EQ(s.get().get(), mesh.get());
    }
    const auto& box = HeadGeometry::SphereMesh()->GetBounds();
    ExpectNear(box.Center, glm::vec3(0.f));
    // Extents are half sizes, so a sphere one unit across gives 0.5 on each axis.
    ExpectNear(box.Extents, glm::vec3(0.5f));
}

TEST(HeadGeometryMeshTest, SphereNamedVertices) {
    const eng::Mesh& m = *HeadGeometry::SphereMesh();
    // 24 columns plus the repeated seam column. Row 7 of 14 is the equator, so its column 6 is
    // vertex 181.
    constexpr int stride = 25;
    // North pole, first column.
    ExpectNear(m.Vertices()[0], glm::vec3(0.f, 0.5f, 0.f));
    ExpectNear(m.UVs()[0], glm::vec2(0.5f, 1.f));
    // Row 7 (the equator), column 0: the point nearest the viewer, the middle of the texture.
    ExpectNear(m.Vertices()[7 * stride], glm::vec3(0.f, 0.f, -0.5f));
    ExpectNear(m.Normals()[7 * stride], glm::vec3(0.f, 0.f, -1.f));
    ExpectNear(m.UVs()[7 * stride], glm::vec2(0.5f, 0.5f));
    // Column 6 (a quarter turn) is the right edge at u = 0.75; the last column closes the seam at u = 1.5.
    ExpectNear(m.Vertices()[7 * stride + 6], glm::vec3(0.5f, 0.f, 0.f));
    EXPECT_NEAR(m.UVs()[7 * stride + 6].x, 0.75f, Eps);
    ExpectNear(m.Vertices()[7 * stride + 24], m.Vertices()[7 * stride]);
    // u keeps rising past 1 instead of dropping back, so the last column's triangles do not
    // squeeze the whole texture into one strip.
    EXPECT_NEAR(m.UVs()[7 * stride + 24].x, 1.5f, Eps);
    // Every vertex of a pole row sits on the pole but keeps its own u; the south row has v = 0.
    for (int j = 0; j < stride; ++j) {
        ExpectNear(m.Vertices()[j], glm::vec3(0.f, 0.5f, 0.f));
        ExpectNear(m.Vertices()[14 * stride + j], glm::vec3(0.f, -0.5f, 0.f));
        EXPECT_NEAR(m.UVs()[14 * stride + j].y, 0.f, Eps);
        // u = 0.5 + j / 24, so column 12 is at 1. The pole needs one vertex per column because
        // each carries a different u at the same position.
        EXPECT_NEAR(m.UVs()[j].x, 0.5f + j / 24.f, Eps);
    }
    // The first band's pair for column 0: (a, b, c) then (c, b, d).
    EXPECT_EQ(Triangle(m, 0), glm::ivec3(0, 25, 1));
    EXPECT_EQ(Triangle(m, 1), glm::ivec3(1, 25, 26));
}

TEST(HeadGeometryMeshTest, HemispheresCoverTheirHalves) {
    struct Case {
        const char* name;
        const std::shared_ptr<eng::Mesh>& mesh;
        float xSign;
        float uMin, uMax;
        glm::vec3 equatorColumn0;
        float u0;
    };
    // The two halves share out the sphere's u range, 0.5 to 1 and 1 to 1.5, so a cut head shows
    // the same picture as the whole one. The right half starts at the viewer's side and the left
    // half at the far side, where the right one ends.
    const std::vector<Case> cases = {
        {"right", HeadGeometry::HemisphereRight(), 1.f, 0.5f, 1.f, {0.f, 0.f, -0.5f}, 0.5f},
        {"left", HeadGeometry::HemisphereLeft(), -1.f, 1.f, 1.5f, {0.f, 0.f, 0.5f}, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const eng::Mesh& m = *c.mesh;
        for (const glm::vec3& p : m.Vertices()) EXPECT_GE(p.x * c.xSign, -Eps);
        // Start values outside the range of u, so the first vertex replaces both.
        float uMin = 10.f, uMax = -10.f;
        for (const glm::vec2& uv : m.UVs()) uMin = std::min(uMin, uv.x), uMax = std::max(uMax, uv.x);
        EXPECT_NEAR(uMin, c.uMin, Eps);
        EXPECT_NEAR(uMax, c.uMax, Eps);
        // Hemispheres have 14 columns, hence a row length of 15; this is the equator's first
        // vertex.
        ExpectNear(m.Vertices()[7 * 15], c.equatorColumn0);
        EXPECT_NEAR(m.UVs()[7 * 15].x, c.u0, Eps);
    }
}

TEST(HeadGeometryMeshTest, LatLonNormalsPointOutWhileTrianglesFaceIn) {
    for (const auto* mesh :
         {&HeadGeometry::SphereMesh(), &HeadGeometry::HemisphereRight(), &HeadGeometry::HemisphereLeft()}) {
        const eng::Mesh& m = **mesh;
        for (int k = 0; k < m.VertexCount(); ++k) {
            EXPECT_NEAR(glm::length(m.Normals()[k]), 1.f, Eps);
            // On a sphere about the origin the normal is the position divided by the radius, here
            // 0.5.
            ExpectNear(m.Normals()[k] * 0.5f, m.Vertices()[k]);
        }
        int degenerate = 0;
        for (int t = 0; t < m.TriangleCount(); ++t) {
            const glm::vec3 f = Facing(m, t);
            // The smallest triangle with an area gives about 0.003 here, so this limit picks out
            // just the collapsed ones, whose direction means nothing.
            if (glm::length(f) < 1e-6f) {
                ++degenerate;
                continue;
            }
            const glm::ivec3 tri = Triangle(m, t);
            const glm::vec3 centroid = (m.Vertices()[tri.x] + m.Vertices()[tri.y] + m.Vertices()[tri.z]) / 3.f;
            // The centroid points outward from the middle, so a negative product means the
            // triangle faces inward, against its normals. Turning the winding round to match the
            // normals would break this.
            EXPECT_LT(glm::dot(f, centroid), 0.f) << "triangle " << t;
        }
        // One triangle of each pair in the two polar bands has no area; they stay in the list.
        EXPECT_EQ(degenerate, 2 * (m.VertexCount() / 15 - 1));
    }
}

TEST(HeadGeometryMeshTest, DiscsFaceTheirNormals) {
    struct Case {
        const char* name;
        const std::shared_ptr<eng::Mesh>& mesh;
        glm::vec3 normal;
        glm::ivec3 firstTriangle;
        glm::vec3 firstRim;
    };
    // The rim is numbered the same way in both cut discs, so swapping the last two corners is what
    // turns one to face the other way. The facing disc starts its rim at +x, the cut discs at +y,
    // and both give that point the texture's right edge.
    const std::vector<Case> cases = {
        {"FacingDisc", HeadGeometry::FacingDisc(), {0.f, 0.f, -1.f}, {0, 2, 1}, {0.5f, 0.f, 0.f}},
        {"CutDiscPosX", HeadGeometry::CutDiscPosX(), {1.f, 0.f, 0.f}, {0, 1, 2}, {0.f, 0.5f, 0.f}},
        {"CutDiscNegX", HeadGeometry::CutDiscNegX(), {-1.f, 0.f, 0.f}, {0, 2, 1}, {0.f, 0.5f, 0.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const eng::Mesh& m = *c.mesh;
        EXPECT_EQ(Triangle(m, 0), c.firstTriangle);
        ExpectNear(m.Vertices()[0], glm::vec3(0.f));
        ExpectNear(m.UVs()[0], glm::vec2(0.5f, 0.5f));
        ExpectNear(m.Vertices()[1], c.firstRim);
        ExpectNear(m.UVs()[1], glm::vec2(1.f, 0.5f));
        ExpectNear(m.Vertices()[m.VertexCount() - 1], m.Vertices()[1]);  // the rim closes on itself
        for (const glm::vec3& n : m.Normals()) ExpectNear(n, c.normal);
        // Unlike the round meshes, discs are wound to face along their normals.
        for (int t = 0; t < m.TriangleCount(); ++t) EXPECT_GT(glm::dot(Facing(m, t), c.normal), 0.f) << t;
        for (const glm::vec3& p : m.Vertices()) EXPECT_NEAR(glm::dot(p, c.normal), 0.f, Eps);  // flat
    }
    // Without flip the facing disc turns away from the viewer.
    const auto away = HeadGeometry::BuildDisc(0.5f, 28, false);
    EXPECT_EQ(Triangle(*away, 0), glm::ivec3(0, 1, 2));
    EXPECT_GT(Facing(*away, 0).z, 0.f);
}

TEST(HeadGeometryMeshTest, BuildersMatchTheSharedMeshesAndMakeNewOnes) {
    const auto sphere = HeadGeometry::BuildSphere(24, 14, 0.5f);
    EXPECT_NE(sphere.get(), HeadGeometry::SphereMesh().get());
    // Compared without a tolerance: equal arguments must give exactly equal numbers, so the shared
    // meshes can have no settings of their own.
    EXPECT_EQ(sphere->Vertices(), HeadGeometry::SphereMesh()->Vertices());
    EXPECT_EQ(sphere->Triangles(), HeadGeometry::SphereMesh()->Triangles());
    // The first argument picks the side, true for right and false for left.
    EXPECT_EQ(HeadGeometry::BuildHemisphere(false, 14, 14, 0.5f)->Vertices(),
              HeadGeometry::HemisphereLeft()->Vertices());
    EXPECT_EQ(HeadGeometry::BuildHemisphere(true, 14, 14, 0.5f)->UVs(), HeadGeometry::HemisphereRight()->UVs());
    // 8 columns and 4 rows give 45 vertices and 64 triangles, and a radius of 2 puts the pole at y
    // = 2, so size is not fixed at one unit.
    const auto big = HeadGeometry::BuildLatLon(0.f, HeadGeometry::TwoPi, 8, 4, 2.f);
    EXPECT_EQ(big->VertexCount(), 9 * 5);
    EXPECT_EQ(big->TriangleCount(), 8 * 4 * 2);
    ExpectNear(big->Vertices()[0], glm::vec3(0.f, 2.f, 0.f));
}

TEST(HeadGeometryMeshTest, DestroyedSharedMeshIsBuiltAgain) {
    // Held by value so that the old object stays in memory. Its address then cannot be reused by
    // the new mesh, and comparing pointers is meaningful.
    const std::shared_ptr<eng::Mesh> old = HeadGeometry::CutDiscNegX();
    old->Destroy();
    const auto& rebuilt = HeadGeometry::CutDiscNegX();
    EXPECT_NE(rebuilt.get(), old.get());
    EXPECT_FALSE(rebuilt->Destroyed());
    EXPECT_EQ(rebuilt->VertexCount(), 26);
    // The replacement is kept and shared in its turn, not built again on each call.
    EXPECT_EQ(HeadGeometry::CutDiscNegX().get(), rebuilt.get());
}

TEST(HeadGeometryMeshTest, SegmentCountsBelowOneAreRaisedWithAWarning) {
    // Must exist before the first build, or that build's warning would not be counted.
    eng::LogCapture log;
    const auto disc = HeadGeometry::BuildDisc(0.5f, 0, true);
    // 0 segments become 1: the centre and two rim points, with a single triangle between them.
    EXPECT_EQ(disc->VertexCount(), 3);
    EXPECT_EQ(disc->TriangleCount(), 1);
    const auto patch = HeadGeometry::BuildLatLon(0.f, HeadGeometry::Pi, -3, 0, 0.5f);
    // Both counts become 1, leaving a single cell with four corners and two triangles.
    EXPECT_EQ(patch->VertexCount(), 4);
    EXPECT_EQ(patch->TriangleCount(), 2);
    // Positions come from dividing by the segment counts, so a zero that got through would show up
    // as NaN.
    for (const glm::vec3& p : patch->Vertices()) EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z));
    // One warning for the disc and two for the patch, one for each count that was raised.
    EXPECT_EQ(log.Count("TRW mesh"), 3);
}
