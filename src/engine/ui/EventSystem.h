#pragma once
// EventSystem: the pointer over the screen canvases, once a frame (the first active canvas of a scene runs it
// from its Update). The pointer is the first touch when there is one, else the mouse's left button.
//
// A press goes to the topmost thing the pointer hits: the last in drawing order among raycast-target graphics
// and buttons whose rectangle holds the point (canvases by SortingOrder). If that thing lies inside a button or
// slider (the nearest one on its node or above) and nothing forbids interaction, the control takes the press:
// a slider follows the pointer until release; a button looks pressed while the pointer stays over it and clicks
// when the pointer is released over it. Subtrees that a group makes invisible (alpha 0) or that do not block
// raycasts are passed through. World canvases take no pointer input.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace eng {

class Button;
class Graphic;
class Node;
class Scene;
class Slider;
class UiComponent;

class EventSystem {
public:
    struct Hit {
        Node* HitNode = nullptr;         // the node hit, or null when the point hits nothing
        Graphic* Target = nullptr;       // its topmost raycast-target graphic (null when a bare button was hit)
        UiComponent* Control = nullptr;  // the button or slider that would take a press there, if any
    };

    static void Process(Scene& scene);
    // What a press at a point (drawable pixels) would reach.
    static Hit RaycastAt(const Scene& scene, glm::vec2 point);
    // Forgets any press in progress (tests).
    static void Reset();

private:
    static void Press(const Scene& scene, glm::vec2 point);
    static void Hold(const Scene& scene, glm::vec2 point);
    static void Release(const Scene& scene, glm::vec2 point, bool click);

    static inline bool _down = false;
    static inline bool _byTouch = false;
    static inline int64_t _finger = 0;
    static inline Ref<Button> _button;
    static inline Ref<Slider> _slider;
};

}  // namespace eng
