#pragma once
// Renderer: draws a scene through its camera with GL ES 3.0. One frame:
//   1. clear to the camera's background colour (and depth);
//   2. the opaque pass: meshes whose material queue is 2500 or less, depth-tested and depth-writing, grouped so
//      that every run of one mesh with one material is a single instanced draw call;
//   3. the blended pass: blended meshes and every quad batch (sprites, particles, other modules' quads), ordered by
//      render queue, then sorting order (higher over lower), then distance from the camera (farther first),
//      depth-tested, writing depth only where the material asks; runs of quads with one material and texture
//      are one draw call.
// The screen-space UI comes last and is not part of Render: the application calls Render(scene) and then lets
// the UI draw over the result (DrawQuadsNow is there for it), then the frame is shown.
//
// After Render and DrawQuadsNow the GL state is left plain: no program, no vertex array, depth test and blending
// off, depth writes on, culling off, the default framebuffer bound (unless the camera draws into a target).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/render/DrawList.h"

namespace eng {

class Camera;
class Material;
class Scene;
class Texture;

struct RenderStats {
    int DrawCalls = 0;
    int MeshesDrawn = 0;
    int QuadsDrawn = 0;
    int LightsUsed = 0;
    // CPU seconds of the last Render spent collecting, sorting and batching (before any GL call), and in all.
    double PrepareSeconds = 0.0;
    double TotalSeconds = 0.0;
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The most recently made renderer that is still alive (null when none).
    static Renderer* Current();

    // Draws the scene through its first active, enabled camera into that camera's target (or the window).
    // Without a camera the view is cleared to black.
    void Render(Scene& scene);
    // Draws the scene through this camera.
    void Render(Scene& scene, Camera& camera);

    // Draws quads at once over whatever is in the bound framebuffer, without depth testing, with the
    // material's blending (null: the default sprite material) and the texture (null: the material's or white).
    // Positions go through viewProjection, e.g. an orthographic pixel projection for the screen-space UI.
    void DrawQuadsNow(const Material* material, const Texture* texture, std::span<const QuadVertex> vertices,
                      const glm::mat4& viewProjection);

    // Counts of the last Render (DrawQuadsNow adds its draw calls to them).
    const RenderStats& Stats() const { return _stats; }

    struct Gpu;

private:
    std::unique_ptr<Gpu> _gpu;
    DrawList _list;
    RenderStats _stats;
};

}  // namespace eng
