#pragma once
// CanvasGroup: an alpha that multiplies the colour alpha of every graphic in its node's subtree (groups inside
// groups multiply). Interactable false makes the buttons and sliders below ignore the pointer; BlocksRaycasts
// false lets the pointer pass through the subtree to what lies beneath. A subtree whose alpha is 0 is invisible
// and also lets the pointer through, so a faded-out banner never eats a click meant for a button under it.
#include "engine/ui/UiComponent.h"

namespace eng {

class CanvasGroup : public UiComponent {
public:
    UiKind Kind() const override { return UiKind::Group; }

    float Alpha = 1.f;
    bool Interactable = true;
    bool BlocksRaycasts = true;
};

}  // namespace eng
