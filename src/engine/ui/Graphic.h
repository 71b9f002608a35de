#pragma once
// Graphic: a UI component that draws into its node's rectangle (Image, Text, Slider). Color multiplies what it
// draws; the canvas multiplies in the alpha of enclosing CanvasGroups and the tint of an enclosing Button.
// RaycastTarget: whether the pointer hits it (and so is stopped by it before reaching what lies under it).
#include <glm/glm.hpp>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponent.h"

namespace eng {

class Slider;
class UiBatch;

class Graphic : public UiComponent {
public:
    glm::vec4 Color{1.f, 1.f, 1.f, 1.f};
    bool RaycastTarget = true;

    UiKind Kind() const override { return UiKind::Graphic; }
    virtual Slider* AsSlider() { return nullptr; }
    // Adds the graphic's quads: rect is the node's rectangle in its own space, matrix maps that space to the
    // output, tint multiplies Color (its alpha carries the groups' alpha).
    virtual void Emit(UiBatch& batch, const glm::mat4& matrix, const UiRect& rect, const glm::vec4& tint) = 0;
};

}  // namespace eng
