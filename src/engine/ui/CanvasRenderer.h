#pragma once
// CanvasRenderer: turns the scene's screen canvases into overlay quads and has the renderer draw them.
//
// DrawScreenCanvases is called once a frame after the scene has been drawn: it lays out the scene's screen
// canvases in SortingOrder and hands their quads to Renderer::DrawOverlay, which draws them over everything,
// blended, without depth test. BuildScreenCanvases is its CPU half (layout and vertices, no GL), which the
// benchmarks time on their own. World canvases are drawn by WorldCanvasRenderer, in the scene's blended pass.
#include <vector>

#include "engine/render/Overlay.h"
#include "engine/ui/UiBatch.h"

namespace eng {

class Canvas;
class Renderer;
class Scene;

class CanvasRenderer {
public:
    // Lays out the scene's screen canvases and fills the batch with their quads (no GL calls).
    void BuildScreenCanvases(const Scene& scene, UiBatch& batch);
    // Lays out one canvas and appends its quads to the batch (no GL calls).
    static void BuildCanvas(Canvas& canvas, UiBatch& batch);

    // Builds the scene's screen canvases and draws them over the bound framebuffer of the drawable size.
    // Returns the draw calls made.
    int DrawScreenCanvases(const Scene& scene, Renderer& renderer);

private:
    UiBatch _batch;
    std::vector<Canvas*> _canvases;
    std::vector<OverlayCommand> _commands;
};

}  // namespace eng
