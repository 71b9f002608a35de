/*
 * Gates clicks on the button's state and picks its tint, with disabled outranking pressed and
 * pressed outranking normal.
 */
#include "engine/ui/Button.h"

namespace eng {

void Button::Click() {
    if (!Interactable || !IsActiveAndEnabled()) return;
    OnClick.Invoke();
}

glm::vec4 Button::Tint(bool groupInteractable) const {
    if (!Interactable || !groupInteractable) return DisabledColor;
    return _pressed ? PressedColor : NormalColor;
}

}  // namespace eng
