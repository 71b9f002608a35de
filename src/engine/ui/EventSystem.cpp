/*
 * Turns a frame's primary pointer events into button presses, clicks and slider drags. Process
 * replays them in order: a Down is first given an owner, and one owned by the UI starts a hold,
 * which later Move events update and an Up or Cancel ends. The hold lives in the scene's pointer
 * record, which Press, Hold, Release and Reset share.
 */
#include "engine/ui/EventSystem.h"

#include <cmath>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasWalker.h"

namespace eng {

namespace {

// Solves point = origin + local.x * ax + local.y * ay by Cramer's rule. With a scale of 2 and the
// origin at (100, 50), the point (110, 54) gives d = (10, 4), det = 4 and local = (5, 2).
bool Contains(const UiNodeState& s, glm::vec2 point) {
    const glm::vec2 ax(s.Matrix[0]), ay(s.Matrix[1]), origin(s.Matrix[3]);
    const float det = ax.x * ay.y - ax.y * ay.x;
    // A node flattened to no area cannot be hit, and the divisions below need a nonzero
    // determinant.
    if (std::fabs(det) < 1e-12f) return false;
    const glm::vec2 d = point - origin;
    const glm::vec2 local((d.x * ay.y - d.y * ay.x) / det, (ax.x * d.y - ax.y * d.x) / det);
    return s.Rect.Contains(local);
}

bool ControlTakesInput(UiComponent* control) {
    if (!control || !control->IsActiveAndEnabled()) return false;
    if (control->Kind() == UiKind::Button) return static_cast<Button*>(control)->Interactable;
    return static_cast<Slider*>(control)->Interactable;
}

struct HitVisitor {
    glm::vec2 point;
    EventSystem::Hit hit;

    bool Visit(const UiNodeState& s, Graphic* const* graphics, int count) {
        if (s.Alpha <= 0.f || !s.BlocksRaycasts) return false;
        Graphic* top = nullptr;
        for (int i = 0; i < count; ++i)
            if (graphics[i]->RaycastTarget) top = graphics[i];
        // Each later hit replaces the whole result, so a plain raycast target drawn over a button
        // clears Control and the button gets no press.
        if ((top || s.OwnButton) && Contains(s, point)) {
            hit.HitNode = s.NodePtr;
            hit.Target = top;
            hit.Control = s.Interactable && ControlTakesInput(s.Control) ? s.Control : nullptr;
        }
        // Children are visited even when the point misses this node, as they may reach outside its
        // rectangle.
        return true;
    }
};

// One list shared by all raycasts to reuse its storage; its contents last only until the next
// RaycastAt.
std::vector<Canvas*>& Scratch() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

}  // namespace

EventSystem::Hit EventSystem::RaycastAt(const Scene& scene, glm::vec2 point) {
    auto& canvases = Scratch();
    Canvas::InDrawingOrder(&scene, CanvasRenderMode::ScreenSpace, canvases);
    HitVisitor visitor{point, {}};
    for (Canvas* canvas : canvases) CanvasWalker::Walk(*canvas, visitor);
    return visitor.hit;
}

Button* EventSystem::HeldButton(Scene& scene) {
    auto* control = static_cast<UiComponent*>(static_cast<Component*>(scene.Pointer().Ui().Control.Get()));
    return control && control->Kind() == UiKind::Button ? static_cast<Button*>(control) : nullptr;
}

Slider* EventSystem::HeldSlider(Scene& scene) {
    auto* control = static_cast<UiComponent*>(static_cast<Component*>(scene.Pointer().Ui().Control.Get()));
    return control && control->Kind() != UiKind::Button ? static_cast<Slider*>(control)
                                                        : nullptr;  // the only other kind
}

// The control is let go before the record is cleared, because both lookups read it from there.
void EventSystem::Reset(Scene& scene) {
    if (Button* b = HeldButton(scene)) b->SetPressed(false);
    if (Slider* s = HeldSlider(scene)) s->EndDrag();
    scene.Pointer().Ui() = {};
}

void EventSystem::DecideNewPresses(Scene& scene) {
    PointerOwners& owners = scene.Pointer();
    for (const PointerEvent& e : Input::PointerEvents()) {
        // A press that already has an owner is skipped, so repeated calls cannot change a
        // decision.
        if (e.Phase != PointerPhase::Down || !e.Primary || owners.Of(e.Press) != PointerOwner::None) continue;
        owners.Set(e.Press, RaycastAt(scene, e.Position).Control ? PointerOwner::Ui : PointerOwner::Game);
    }
}

PointerOwner EventSystem::OwnerOf(Scene& scene, const PointerEvent& event) {
    PointerOwner owner = scene.Pointer().Of(event.Press);
    if (owner == PointerOwner::None) {
        DecideNewPresses(scene);
        owner = scene.Pointer().Of(event.Press);
    }
    return owner;
}

void EventSystem::Press(Scene& scene, glm::vec2 point, uint32_t press) {
    Reset(scene);
    PointerOwners::UiFollow& follow = scene.Pointer().Ui();
    follow.Press = press;
    // The record keeps only the owner, so the control is looked up again here.
    const Hit hit = RaycastAt(scene, point);
    if (!hit.Control) return;
    follow.Control = static_cast<Component*>(hit.Control);
    if (hit.Control->Kind() == UiKind::Button)
        static_cast<Button*>(hit.Control)->SetPressed(true);
    else
        static_cast<Slider*>(hit.Control)->BeginDrag(point);
}

// A slider keeps following outside its rectangle, while a button is raycast again on every move.
void EventSystem::Hold(Scene& scene, glm::vec2 point) {
    if (Slider* slider = HeldSlider(scene)) {
        if (slider->IsActiveAndEnabled()) slider->DragTo(point);
        return;
    }
    if (Button* button = HeldButton(scene)) button->SetPressed(RaycastAt(scene, point).Control == button);
}

// A Cancel comes with click false: the slider keeps its last dragged value and the button does not
// click.
void EventSystem::Release(Scene& scene, glm::vec2 point, bool click) {
    Button* button = HeldButton(scene);
    if (Slider* slider = HeldSlider(scene)) {
        if (click && slider->IsActiveAndEnabled()) slider->DragTo(point);
        slider->EndDrag();
    }
    const bool over = button && click && RaycastAt(scene, point).Control == button;
    Reset(scene);
    // Click runs last, once the hold is cleared, so whatever it triggers finds no press in
    // progress.
    if (over) button->Click();
}

void EventSystem::Process(Scene& scene) {
    // A reference, not a copy: a Down and its Up in one frame match only if the change made by
    // Press is seen here.
    const uint32_t& following = scene.Pointer().Ui().Press;
    for (const PointerEvent& e : Input::PointerEvents()) {
        if (!e.Primary) continue;  // a second finger neither presses nor drags anything
        switch (e.Phase) {
            case PointerPhase::Down:
                if (OwnerOf(scene, e) == PointerOwner::Ui) Press(scene, e.Position, e.Press);
                break;
            case PointerPhase::Move:
                if (following != 0 && e.Press == following) Hold(scene, e.Position);
                break;
            case PointerPhase::Up:
            case PointerPhase::Cancel:
                if (following != 0 && e.Press == following) Release(scene, e.Position, e.Phase == PointerPhase::Up);
                break;
        }
    }
}

}  // namespace eng
