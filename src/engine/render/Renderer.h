#pragma once
// Renderer: draws a scene through its camera with GL ES 3.0. One frame:
//   1. clear to the camera's background colour (and depth);
//   2. the opaque pass: meshes whose material queue is 2500 or less, depth-tested and depth-writing, grouped so
//      that every run of one mesh with one material is a single instanced draw call;
//   3. the blended pass: blended meshes and every quad batch (sprites, particles, other modules' quads), ordered by
//      render queue, then sorting order (higher over lower), then distance from the camera (farther first),
//      depth-tested, writing depth only where the material asks; runs of quads with one material and texture
//      are one draw call, and so are runs of one mesh with one material (instanced, as in the opaque pass).
//      Runs of quads with one texture whose default-sprite materials differ only in blending over
//      (SrcAlpha, OneMinusSrcAlpha) or adding light (SrcAlpha, One) are one call too, drawn premultiplied: the
//      colours are those of separate calls; the target's alpha under an adding quad stays as it was (separate
//      calls would raise it towards 1; the same wherever it is already 1, as over an opaque background).
//   Mesh instances carry their world matrix and their colour (MeshRenderer::Color), so draws that differ only
//   in those share a call.
//   4. the overlay, after Render: the screen-space UI's quads (CanvasRenderer builds them, DrawOverlay draws them)
//      over the bound framebuffer, blended, without depth.
// The renderer is the only code that sets GL state or links GL programs (through LinkGlProgram).
//
// After Render and DrawOverlay the GL state is left plain: no program, no vertex array, depth test and blending
// off, depth writes on, culling off, the window's framebuffer bound (after drawing into a camera's target too).
//
// The window's framebuffer: by default the window's own. With SetWindowSamples(n > 0) the frames meant for the
// window are drawn into a multisampled offscreen target of the window's size instead (a window or page canvas
// without samples of its own can then still show smooth edges), and PresentToWindow() resolves it into the window
// once the frame, overlay included, is drawn.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/render/DrawList.h"
#include "engine/render/Overlay.h"

namespace eng {

class Camera;
class RenderTarget;
class Scene;

struct RenderStats {
    int DrawCalls = 0;
    int MeshesDrawn = 0;
    int QuadsDrawn = 0;
    int LightsUsed = 0;
    // CPU seconds of the last Render spent collecting, sorting and batching (before any GL call), and in all.
    double PrepareSeconds = 0.0;
    double TotalSeconds = 0.0;
    // The preparation again as CPU time this thread spent in it (without the time the system took the thread
    // away, which PrepareSeconds counts on a loaded machine).
    double PrepareCpuSeconds = 0.0;
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Gets ready for the first frame, before the scene is built: makes the window's target without waiting for
    // GL's answer whether it takes it (asked half a second later: the question waits until the driver has
    // caught up, in a browser a round trip to its GPU process) and hands the programs every frame draws with (the
    // overlay's, the present's, the default sprite shader's for quads) to the driver to compile (GlProgram.h).
    // Optional: without it all is made, and waited for, at the first draw.
    void StartUp();
    // Draws the scene through its first active, enabled camera into that camera's target (or the window).
    // Without a camera the view is cleared to black. From the second call on, each call also hands one program
    // of the registered shaders not made yet to the driver (Shader::StartNextProgram), so play's first draws
    // with each find it compiled.
    void Render(Scene& scene);
    // Draws the scene through this camera.
    void Render(Scene& scene, Camera& camera);

    // Draws overlay quads over whatever is in the bound framebuffer of that pixel size (straight-alpha blending,
    // no depth test, no depth writes), one draw call per command, positions through toClip (e.g. pixels to clip
    // space). Returns the draw calls made, which are also added to Stats.
    int DrawOverlay(std::span<const OverlayVertex> vertices, std::span<const OverlayCommand> commands,
                    const glm::mat4& toClip, glm::ivec2 viewport);

    // Draw the window's frames with this many samples per pixel (0: straight into the window). GL may round the
    // count up; a target it refuses falls back to the window itself, with a warning.
    void SetWindowSamples(int samples);
    // The samples the window's frames are drawn with (0 when they go straight into the window).
    int WindowSamples() const;
    // Resolves the frame drawn for the window into the window's own framebuffer and leaves that bound (nothing to
    // do without window samples). Call it once the frame is complete, before it is shown or read back.
    void PresentToWindow();

    // Counts of the last Render (DrawOverlay adds its draw calls to them).
    const RenderStats& Stats() const { return _stats; }

    struct Gpu;

private:
    // Binds the framebuffer the window's frames are drawn into.
    void BindWindow();

    std::unique_ptr<Gpu> _gpu;
    int _windowSamples = 0;
    std::unique_ptr<RenderTarget> _window;
    static constexpr uint64_t VerifyWindowAfterFrames = 30;  // the frame that asks about StartUp's window target
    uint64_t _framesRendered = 0;
    DrawList _list;
    RenderStats _stats;
};

}  // namespace eng
