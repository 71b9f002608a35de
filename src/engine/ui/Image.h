#pragma once
// Image: a flat rectangle of Color filling the node's rectangle, for panels, banners and button faces, with
// optionally rounded corners (CornerRadius in canvas units, at most half the shorter side). With Gradient, the
// colour runs from Color at the top to BottomColor at the bottom (a shade that fades out has no hard edge).
#include "engine/ui/Graphic.h"

namespace eng {

class Image : public Graphic {
public:
    float CornerRadius = 0.f;
    bool Gradient = false;
    glm::vec4 BottomColor{1.f};

    void Emit(UiBatch& batch, const glm::mat4& matrix, const UiRect& rect, const glm::vec4& tint) override;
};

}  // namespace eng
