#pragma once
// SpriteRenderer: draws its sprite on its node, tinted by Color (which multiplies the texture colour, alpha too),
// alpha blended by default, in the blended pass by SortingOrder. Sprites of one texture and material are batched.
#include <memory>

#include <glm/vec4.hpp>

#include "engine/render/Material.h"
#include "engine/render/Renderable.h"
#include "engine/render/Sprite.h"

namespace eng {

class SpriteRenderer : public Renderable {
public:
    std::shared_ptr<eng::Sprite> Sprite;
    glm::vec4 Color{1.f};
    bool FlipX = false;
    bool FlipY = false;
    // Null: the default sprite material (Material::DefaultSprite()).
    std::shared_ptr<eng::Material> Material;

    void Submit(DrawList& list) override;
};

}  // namespace eng
