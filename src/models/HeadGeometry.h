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
#include <string_view>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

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

    // ---- Procedural textures and materials (HeadGeometryTextures.cpp) ----
    // Every texture and material returned is new and belongs to the caller, except the shared glow texture and the
    // two templates, which are kept here for the program's life.

    // Where the medallion sits in the bomb picture, in its pixels: centre from the left and from the top edge.
    static constexpr int MedallionCx = 518;
    static constexpr int MedallionCyTop = 580;
    static constexpr int MedallionR = 280;

    // A portrait wrapped for the sphere meshes: twice as wide, the portrait unchanged in the middle half
    // (u 0.25..0.75, the side facing the viewer) and its two halves mirrored into the outer quarters, so the far
    // side seen from inside reads unmirrored too. Mipmapped, repeating, bilinear, readable. Null (with an error
    // line) when the portrait's pixels cannot be read.
    static std::shared_ptr<eng::Texture> BuildSphereTexture(const eng::Texture& portrait);
    // The 560 x 560 circle cut out of the bomb picture around the medallion, opaque to radius 276 and fading to
    // clear at 280. Clamped, bilinear, no mipmaps, readable. Null (with an error line) when the picture is too
    // small for the block or not readable.
    static std::shared_ptr<eng::Texture> BuildMedallionTexture(const eng::Texture& bombTex);
    // The shared 64 x 64 soft white dot: alpha (1 - d / 32)^2 from the centre. Built once.
    static const std::shared_ptr<eng::Texture>& RadialGlowTexture();

    // A copy of the lit template (or of the platform's lit shader when the template is missing) with this main
    // texture (null: plain colour), smoothness and metallic; the colour stays the template's.
    static std::shared_ptr<eng::Material> LitMaterial(std::shared_ptr<eng::Texture> tex, float smoothness,
                                                      float metallic);
    // A copy of the unlit template (or of the platform's unlit textured shader) showing tex.
    static std::shared_ptr<eng::Material> UnlitMaterial(std::shared_ptr<eng::Texture> tex);
    // The lit template "Materials/TRW_Standard", loaded on first use; null while it cannot be loaded (the next
    // call tries again).
    static const std::shared_ptr<eng::Material>& StandardTemplate();
    // A new material on the platform shader of that name, or (with an error line) on the default sprite shader.
    static std::shared_ptr<eng::Material> FallbackMaterial(std::string_view shaderName);
    // A copy of a lit material for a closed ball whose front must not hide what sits just inside it (the bomb's
    // medallion): it draws the ball's far wall only, shaded as the near wall would be at the same pixel, so the
    // ball still reads as lit from the front. For the inward-wound sphere meshes.
    static std::shared_ptr<eng::Material> FarWallMaterial(const eng::Material& lit);
    // A see-through copy of src: blended One / OneMinusSrcAlpha with the alpha kept, no depth writes, drawn in
    // the transparent queue after the opaque scene. src is left unchanged.
    static std::shared_ptr<eng::Material> TransparentClone(const eng::Material& src);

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

    static std::shared_ptr<eng::Texture> _glowTex;
    static std::shared_ptr<eng::Material> _standardTemplate;
    static std::shared_ptr<eng::Material> _unlitTemplate;
};

}  // namespace trw
