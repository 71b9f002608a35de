#pragma once
// UiComponent: base of the UI's components, so the canvas walk recognises each with one cast and a switch
// instead of trying every kind in turn.
#include "engine/core/Component.h"

namespace eng {

enum class UiKind { Rect, Canvas, Group, Button, Graphic };

class UiComponent : public Component {
public:
    virtual UiKind Kind() const = 0;
};

}  // namespace eng
