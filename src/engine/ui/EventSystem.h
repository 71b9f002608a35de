#pragma once
// EventSystem: the pointer over the screen canvases, once a frame in the input phase (the first active canvas of a
// scene runs it from its Update). It plays the frame's pointer events in order (Input::PointerEvents): the first
// touch and the mouse's left button.
//
// A press goes to the topmost thing the pointer hits: the last in drawing order among raycast-target graphics
// and buttons whose rectangle holds the point (canvases by SortingOrder). If that thing lies inside a button or
// slider (the nearest one on its node or above) and nothing forbids interaction, the control takes the press and
// the press belongs to the UI; any other press belongs to the game, and the UI ignores it until it is released.
// The decision is recorded in the scene (Scene::Pointer) the first time anyone asks about the frame's presses
// (OwnerOf), against the UI as it was drawn, so the UI and the game always agree. A slider follows the pointer
// until release; a button looks pressed while the pointer is over it and clicks when the press and the release
// both land on it (also within one frame, or after the pointer left and came back). Subtrees that a group makes
// invisible (alpha 0) or that do not block raycasts are passed through. World canvases take no pointer input.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/PointerOwners.h"

namespace eng {

class Button;
class Graphic;
class Node;
class Scene;
class Slider;
class UiComponent;
struct PointerEvent;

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
    // Who owns the press an event of this frame belongs to; decides the frame's new presses on first use.
    static PointerOwner OwnerOf(Scene& scene, const PointerEvent& event);
    // Forgets the scene's press in progress: the button it held looks released, the slider's drag ends.
    static void Reset(Scene& scene);

private:
    static void DecideNewPresses(Scene& scene);
    static void Press(Scene& scene, glm::vec2 point, uint32_t press);
    static void Hold(Scene& scene, glm::vec2 point);
    static void Release(Scene& scene, glm::vec2 point, bool click);
    // The control the scene's press holds, when it is (still) a button or a slider.
    static Button* HeldButton(Scene& scene);
    static Slider* HeldSlider(Scene& scene);
};

}  // namespace eng
