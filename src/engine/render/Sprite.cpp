/*
 * Checks the input for new sprites and converts their pixel rectangle to texture coordinates.
 */
#include "engine/render/Sprite.h"

namespace eng {

Sprite::Sprite(std::shared_ptr<eng::Texture> texture, PixelRect rect, glm::vec2 pivot, float pixelsPerUnit)
    : _texture(std::move(texture)), _rect(rect), _pivot(pivot), _ppu(pixelsPerUnit) {}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<eng::Texture> texture, PixelRect rect, glm::vec2 pivot,
                                       float pixelsPerUnit) {
    // The negated comparison also rejects a NaN pixels per unit, which a test for <= 0 would let
    // through.
    if (!texture || rect.Width <= 0.f || rect.Height <= 0.f || !(pixelsPerUnit > 0.f)) return nullptr;
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<eng::Texture> texture, glm::vec2 pivot, float pixelsPerUnit) {
    if (!texture) return nullptr;
    const PixelRect whole{0.f, 0.f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    return Create(std::move(texture), whole, pivot, pixelsPerUnit);
}

glm::vec4 Sprite::UvRect() const {
    const float w = static_cast<float>(_texture->Width()), h = static_cast<float>(_texture->Height());
    // A 64 x 32 rectangle at (64, 0) in a 256 x 128 texture gives (0.25, 0, 0.5, 0.25).
    return {_rect.X / w, _rect.Y / h, (_rect.X + _rect.Width) / w, (_rect.Y + _rect.Height) / h};
}

}  // namespace eng
