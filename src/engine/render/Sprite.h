#pragma once
// Sprite: a rectangle of a texture shown as a flat quad in the plane z = 0 of its node. Its world size is the
// rectangle's size in pixels divided by PixelsPerUnit (a 64-pixel texture at 64 pixels per unit is one unit
// across); the pivot, given as a fraction of the rectangle (0.5, 0.5 is the centre), sits at the node's origin.
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Texture.h"

namespace eng {

// A rectangle in texture pixels, x and y of its bottom-left corner counted from the texture's bottom-left.
struct PixelRect {
    float X = 0.f, Y = 0.f, Width = 0.f, Height = 0.f;
};

class Sprite {
public:
    // Null when the texture is null or the rectangle or pixels per unit is not positive.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<eng::Texture> texture, PixelRect rect,
                                          glm::vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.f);
    // The whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<eng::Texture> texture, glm::vec2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.f);

    Sprite(std::shared_ptr<eng::Texture> texture, PixelRect rect, glm::vec2 pivot, float pixelsPerUnit);

    const std::shared_ptr<eng::Texture>& Texture() const { return _texture; }
    const PixelRect& Rect() const { return _rect; }
    glm::vec2 Pivot() const { return _pivot; }
    float PixelsPerUnit() const { return _ppu; }
    // World size of the quad before the node's scale.
    glm::vec2 Size() const { return {_rect.Width / _ppu, _rect.Height / _ppu}; }
    // Texture coordinates of the rectangle: (u0, v0, u1, v1).
    glm::vec4 UvRect() const;

private:
    std::shared_ptr<eng::Texture> _texture;
    PixelRect _rect;
    glm::vec2 _pivot;
    float _ppu;
};

}  // namespace eng
