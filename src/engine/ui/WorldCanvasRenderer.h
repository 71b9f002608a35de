#pragma once
// WorldCanvasRenderer: hands a world canvas to the scene renderer, so its texts and images are drawn in the
// blended pass among the sprites, ordered by the canvas's SortingOrder (and, inside the canvas, in drawing order).
// A world canvas adds one to its node by itself on its first frame.
//
// The scene renderer binds textures of its own kind, so each text of a world canvas is baked once per layout into
// a small distance-field texture holding just its glyphs (copied from the font's atlas) and drawn as one quad
// with a distance-field shader; at any scale its edges stay sharp. Images draw as flat rectangles (no rounded
// corners). Sliders are not drawn on world canvases. With the canvas's CameraNode set, it draws only for the
// camera on that node.
#include <memory>

#include "engine/render/Renderable.h"

namespace eng {

class Material;
class Text;
struct UiRect;

class WorldCanvasRenderer : public Renderable {
public:
    void Submit(DrawList& list) override;

    // Bakes (or re-bakes, after a new layout) a text's texture; false when the text has nothing to draw.
    static bool Bake(Text& text, const UiRect& rect);
    // The material of baked texts (alpha blended, no depth writes, transparent queue).
    static const std::shared_ptr<Material>& TextMaterial();
    // Hands the program baked texts draw with to the driver to compile now, without waiting (beside
    // Renderer::StartUp, for a scene whose first frame shows world-space text).
    static void StartTextProgram();
};

}  // namespace eng
