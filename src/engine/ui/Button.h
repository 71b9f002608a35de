#pragma once
// Button: raises OnClick when the pointer (the mouse's left button or the first touch) is pressed and released
// over its rectangle. Listeners are added, never replaced. While pressed with the pointer over it, everything in
// its subtree is drawn tinted by PressedColor; while not interactable, by DisabledColor.
#include <glm/glm.hpp>

#include "engine/ui/UiComponent.h"
#include "engine/ui/UiEvent.h"

namespace eng {

class Button : public UiComponent {
public:
    bool Interactable = true;
    glm::vec4 NormalColor{1.f, 1.f, 1.f, 1.f};
    glm::vec4 PressedColor{0.78f, 0.78f, 0.78f, 1.f};
    glm::vec4 DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    UiEvent<> OnClick;

    UiKind Kind() const override { return UiKind::Button; }

    // Clicks it from code, as a pointer would: only when active, enabled and interactable.
    void Click();
    bool IsPressed() const { return _pressed; }
    // The tint its subtree is drawn with; groupInteractable is false under a non-interactable CanvasGroup.
    glm::vec4 Tint(bool groupInteractable) const;

    // ---- set by the pointer handling ----
    void SetPressed(bool pressed) { _pressed = pressed; }

protected:
    void OnDisable() override { _pressed = false; }

private:
    bool _pressed = false;
};

}  // namespace eng
