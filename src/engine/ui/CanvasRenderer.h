#pragma once
// CanvasRenderer: draws canvases with one shader (GLSL ES 3.00, so the same code runs as WebGL2).
//
// DrawScreenCanvases is called once a frame after the scene has been drawn: it draws the scene's screen canvases
// over everything, in SortingOrder, without depth test, blended. BuildScreenCanvases is its CPU half (layout and
// vertices, no GL), which the benchmarks time on their own. DrawWorldCanvas draws one world canvas with a
// view-projection matrix, for the scene renderer's blended pass.
//
// GL state after a draw: blending on (source alpha, one minus source alpha), depth test and face culling off,
// depth writes off, no program, vertex array or texture bound.
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/UiBatch.h"

namespace eng {

class Canvas;
class Scene;

class CanvasRenderer {
public:
    // Lays out the scene's screen canvases and fills the batch with their quads (no GL calls).
    static void BuildScreenCanvases(const Scene& scene, UiBatch& batch);
    // Lays out one canvas and appends its quads to the batch (no GL calls).
    static void BuildCanvas(Canvas& canvas, UiBatch& batch);
    // Builds and draws the scene's screen canvases over the current framebuffer of the drawable size.
    static void DrawScreenCanvases(const Scene& scene);
    // Builds and draws one world canvas through a camera's view-projection matrix.
    static void DrawWorldCanvas(Canvas& canvas, const glm::mat4& viewProjection);
    // Draws a batch with a matrix from its output space to clip space.
    static void DrawBatch(const UiBatch& batch, const glm::mat4& toClip);
    // Frees the GL objects (before the context goes away); the next draw makes them again.
    static void ReleaseGl();
    // Draw calls made by the last DrawBatch.
    static int LastDrawCalls() { return _lastDrawCalls; }

private:
    static bool EnsureGl();
    static inline int _lastDrawCalls = 0;
};

}  // namespace eng
