#pragma once
// The overlay: quads the renderer draws over the finished scene (the screen-space UI), blended, without depth.
// Rectangles (flat or with rounded corners, edges antialiased in the shader) and distance-field glyphs share one
// vertex format and one program, so a batch breaks into draw commands only where the glyph atlas changes.
#include <cstdint>
#include <string_view>

#include <glm/glm.hpp>

namespace eng {

struct OverlayVertex {
    glm::vec3 Position;
    glm::vec2 Uv;      // glyphs: atlas coordinates; rectangles: the point relative to the rectangle's centre
    uint32_t Color;    // RGBA, 8 bits each, straight alpha
    glm::vec4 Params;  // x: 1 for a glyph, 0 for a rectangle. Rectangles: y, z half size, w corner radius.
                       // Glyphs: y the field value of the outline's outer edge (0.5: no outline), z its colour
                       // as 0xRRGGBB, w its alpha
};

// One draw call: quads [FirstQuad, FirstQuad + QuadCount) with the glyph atlas bound (0: rectangles only).
struct OverlayCommand {
    unsigned Atlas = 0;  // GL texture holding one channel of distance to the glyph outlines
    uint32_t FirstQuad = 0;
    uint32_t QuadCount = 0;
};

// The overlay program's sources (GLSL ES 3.00). Attributes: 0 position, 1 uv, 2 colour, 3 params; uniforms
// uToClip (output space to clip space) and uAtlas.
std::string_view OverlayVertexSource();
std::string_view OverlayFragmentSource();

}  // namespace eng
