#pragma once
// UiBatch: the quads of one or more canvases, ready for the renderer's overlay. Rectangles (flat or with rounded
// corners, edges antialiased in the shader) and distance-field glyphs share one vertex format and one shader, so
// a canvas breaks into draw commands only where the font atlas changes. The vectors keep their storage between
// frames.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Overlay.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class Font;
struct GlyphQuad;

// The overlay's vertex: rectangles and glyphs in one format (see Overlay.h).
using UiVertex = OverlayVertex;

struct UiDrawCommand {
    Font* AtlasFont = nullptr;  // the atlas to bind; null while the command holds rectangles only
    uint32_t FirstQuad = 0;
    uint32_t QuadCount = 0;
};

class UiBatch {
public:
    void Clear();
    // A rectangle given in the space that `matrix` maps to the output.
    void AddRect(const glm::mat4& matrix, const UiRect& rect, const glm::vec4& color, float cornerRadius = 0.f);
    // The same with the colour running from `color` at the top edge to `bottomColor` at the bottom edge.
    void AddRect(const glm::mat4& matrix, const UiRect& rect, const glm::vec4& color, float cornerRadius,
                 const glm::vec4& bottomColor);
    // outlineEdge: the distance-field value (0..0.5) out to which outlineColor surrounds the glyphs; 0.5 for none.
    void AddGlyphs(const glm::mat4& matrix, const GlyphQuad* quads, size_t count, const glm::vec4& color, Font* font,
                   float outlineEdge = 0.5f, const glm::vec4& outlineColor = glm::vec4(0.f));
    // Starts a new command at the next quad (a world canvas does so to be sorted on its own).
    void Break();

    const std::vector<UiVertex>& Vertices() const { return _vertices; }
    const std::vector<UiDrawCommand>& Commands() const { return _commands; }
    uint32_t QuadCount() const { return static_cast<uint32_t>(_vertices.size() / 4); }

    static uint32_t PackColor(const glm::vec4& color);

private:
    UiDrawCommand& CommandFor(Font* font);

    std::vector<UiVertex> _vertices;
    std::vector<UiDrawCommand> _commands;
};

}  // namespace eng
