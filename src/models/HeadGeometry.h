#pragma once
// HeadGeometry: the procedural models of the game. Every solid thing in play is drawn with one of six small shared
// meshes built here on first demand (the sphere of heads and bombs, the two hemispheres and the two cut faces of a
// cut head, the bomb's facing medallion disc); the same class turns pictures into the textures those meshes need
// and hands out the materials that draw them.
//
// Frame: x right, y up, z away from the viewer. A triangle faces the viewer when its corners run clockwise on
// screen. All six meshes have radius SphereRadius (one unit across); the objects showing them set their scale.
// The meshes are shared by every object that shows one: nobody may change or destroy them.
#include <memory>

#include "engine/render/Mesh.h"

namespace trw {

class HeadGeometry {
public:
    static constexpr float SphereRadius = 0.5f;
    static constexpr float Pi = 3.1415927f;
    static constexpr float TwoPi = 6.2831855f;

    // ---- Shared meshes, each built on first use (and again if the engine has destroyed it), then kept ----

    // Full sphere, 24 segments around and 14 from pole to pole: 375 vertices, 672 triangles.
    static const std::shared_ptr<eng::Mesh>& SphereMesh();
    // The half with x >= 0 (longitudes 0..pi), 14 by 14, open along x = 0: 225 vertices, 392 triangles.
    static const std::shared_ptr<eng::Mesh>& HemisphereRight();
    // The half with x <= 0 (longitudes pi..2pi), 14 by 14: 225 vertices, 392 triangles.
    static const std::shared_ptr<eng::Mesh>& HemisphereLeft();
    // Disc in the plane z = 0 facing the viewer (-z), 28 segments: 30 vertices, 28 triangles.
    static const std::shared_ptr<eng::Mesh>& FacingDisc();
    // Disc in the plane x = 0 facing +x (caps the left hemisphere), 24 segments: 26 vertices, 24 triangles.
    static const std::shared_ptr<eng::Mesh>& CutDiscPosX();
    // Disc in the plane x = 0 facing -x (caps the right hemisphere), 24 segments: 26 vertices, 24 triangles.
    static const std::shared_ptr<eng::Mesh>& CutDiscNegX();

    // ---- Mesh builders (the game uses the shared meshes above; these make new, unshared ones) ----

    // Latitude-longitude patch of a sphere of radius r covering longitudes theta0..theta0 + thetaSpan (radians,
    // 0 facing the viewer, pi/2 to the right) and every latitude. (latSegs + 1) * (lonSegs + 1) vertices, rows
    // from the north pole down; u = theta / 2pi + 0.5 (not wrapped), v from 1 at the top to 0 at the bottom.
    // Normals point out of the sphere while the triangles wind to face into it (the near side is culled so the
    // far side is seen from inside). Segment counts below 1 are raised to 1 with a warning. Named "TRW_LatLon".
    static std::shared_ptr<eng::Mesh> BuildLatLon(float theta0, float thetaSpan, int lonSegs, int latSegs, float r);
    // BuildLatLon over all longitudes.
    static std::shared_ptr<eng::Mesh> BuildSphere(int lonSegs, int latSegs, float r);
    // BuildLatLon over longitudes 0..pi (rightHalf) or pi..2pi.
    static std::shared_ptr<eng::Mesh> BuildHemisphere(bool rightHalf, int lonSegs, int latSegs, float r);
    // Flat disc in the plane z = 0: a centre vertex and segs + 1 rim vertices (the last repeats the first), every
    // normal (0, 0, -1). With flip the triangles face -z, towards the viewer; without it +z. Named "TRW_DiscXY".
    static std::shared_ptr<eng::Mesh> BuildDisc(float r, int segs, bool flip);
    // Flat disc in the plane x = 0, laid out like BuildDisc; normals (xSign, 0, 0) and the triangles face the same
    // way (+x for xSign >= 0, -x below 0). Named "TRW_CutDisc".
    static std::shared_ptr<eng::Mesh> BuildCutDisc(float r, int segs, float xSign);

    // ---- Procedural textures and materials ----
    // (sphere texture from a portrait, bomb medallion, glow dot, lit / unlit / see-through materials and the
    // material templates; built in their own source file beside this one)

    HeadGeometry() = delete;

private:
    // Returns slot, first filling it with build() when it is empty or its mesh was destroyed.
    template <typename Build>
    static const std::shared_ptr<eng::Mesh>& Cached(std::shared_ptr<eng::Mesh>& slot, Build build);

    static std::shared_ptr<eng::Mesh> _sphereMesh;
    static std::shared_ptr<eng::Mesh> _hemiRight;
    static std::shared_ptr<eng::Mesh> _hemiLeft;
    static std::shared_ptr<eng::Mesh> _discXY;
    static std::shared_ptr<eng::Mesh> _discYZNegX;
    static std::shared_ptr<eng::Mesh> _discYZPosX;
};

}  // namespace trw
