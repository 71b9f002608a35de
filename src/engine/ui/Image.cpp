/*
 * Draws a node's rectangle as one batched quad, handing over a second, bottom colour only when
 * Gradient is set.
 */
#include "engine/ui/Image.h"

#include "engine/ui/UiBatch.h"

namespace eng {

void Image::Emit(UiBatch& batch, const glm::mat4& matrix, const UiRect& rect, const glm::vec4& tint) {
    if (Gradient)
        batch.AddRect(matrix, rect, Color * tint, CornerRadius, BottomColor * tint);
    else
        batch.AddRect(matrix, rect, Color * tint, CornerRadius);
}

}  // namespace eng
