#include "engine/ui/CanvasRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/Font.h"

namespace eng {

namespace {

struct DrawVisitor {
    UiBatch& batch;
    bool Visit(const UiNodeState& s, Graphic* const* graphics, int count) {
        if (s.Alpha <= 0.f) return false;  // the whole subtree is invisible
        const glm::vec4 tint(s.Tint.r, s.Tint.g, s.Tint.b, s.Tint.a * s.Alpha);
        for (int i = 0; i < count; ++i) graphics[i]->Emit(batch, s.Matrix, s.Rect, tint);
        return true;
    }
};

}  // namespace

void CanvasRenderer::BuildCanvas(Canvas& canvas, UiBatch& batch) {
    DrawVisitor visitor{batch};
    CanvasWalker::Walk(canvas, visitor);
}

void CanvasRenderer::BuildScreenCanvases(const Scene& scene, UiBatch& batch) {
    batch.Clear();
    Canvas::InDrawingOrder(&scene, CanvasRenderMode::ScreenSpace, _canvases);
    for (Canvas* canvas : _canvases) BuildCanvas(*canvas, batch);
}

int CanvasRenderer::DrawScreenCanvases(const Scene& scene, Renderer& renderer) {
    BuildScreenCanvases(scene, _batch);
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    if (_batch.QuadCount() == 0 || w <= 0.f || h <= 0.f) return 0;
    // The atlases are made or updated here, before the renderer binds its vertex array.
    _commands.clear();
    for (const UiDrawCommand& command : _batch.Commands())
        _commands.push_back(
            {command.AtlasFont ? command.AtlasFont->Texture() : 0u, command.FirstQuad, command.QuadCount});
    // Drawable pixels, origin bottom-left; depth is not used, the wide range only keeps any z from clipping.
    return renderer.DrawOverlay(_batch.Vertices(), _commands, glm::ortho(0.f, w, 0.f, h, -100000.f, 100000.f),
                                {Screen::Width(), Screen::Height()});
}

}  // namespace eng
