#pragma once
// Slider: a value from 0 to 1, set by dragging along its rectangle (left is 0, right is 1) or from code.
//
// Every change of the value raises OnValueChanged at once, inside the call that made it, whether the pointer or
// code made it (SetValue); setting the value it already has raises nothing. SetValueWithoutNotify changes it
// silently. It draws a rounded track (Color), the filled part up to the value (FillColor) and a round handle
// (HandleColor, HandleSize across; 0 means 1.6 times the track's height). The track is TrackHeight high, centred
// in the rectangle (0: the rectangle's height), so the rectangle, which takes the pointer, can be taller than the
// track: as tall as the handle or a finger.
#include <glm/glm.hpp>

#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvent.h"

namespace eng {

class Slider : public Graphic {
public:
    bool Interactable = true;
    glm::vec4 FillColor{0.95f, 0.75f, 0.3f, 1.f};
    glm::vec4 HandleColor{1.f, 1.f, 1.f, 1.f};
    float HandleSize = 0.f;
    float TrackHeight = 0.f;
    UiEvent<float> OnValueChanged;

    Slider() { Color = {0.25f, 0.25f, 0.3f, 1.f}; }
    Slider* AsSlider() override { return this; }

    float Value() const { return _value; }
    // Clamps to 0..1; raises OnValueChanged when the value changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    bool IsDragging() const { return _dragging; }

    // ---- the pointer handling ----
    // Starts, continues or ends a drag; the point is in drawable pixels.
    void BeginDrag(glm::vec2 point);
    void DragTo(glm::vec2 point);
    void EndDrag() { _dragging = false; }

    void Emit(UiBatch& batch, const glm::mat4& matrix, const UiRect& rect, const glm::vec4& tint) override;

protected:
    void OnDisable() override { _dragging = false; }

private:
    float _value = 0.f;
    bool _dragging = false;
};

}  // namespace eng
