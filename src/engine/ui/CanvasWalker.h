#pragma once
// CanvasWalker: visits the active nodes of one canvas in drawing order (a parent before its children, siblings in
// order), laying each out on the way: it writes the pivot's place into LocalPosition (x, y) and hands the visitor
// the node's rectangle, its matrix to the canvas's output, and what the enclosing groups and controls make of it.
// Drawing, pointer hit-testing and the benchmarks all walk the same way, so what is hit is what is drawn.
//
// A visitor has: bool Visit(const UiNodeState& state, Graphic* const* graphics, int graphicCount);
// returning false skips the node's children.
#include <glm/glm.hpp>

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace eng {

struct UiNodeState {
    Node* NodePtr = nullptr;
    glm::mat4 Matrix{1.f};           // the node's space (origin at its pivot) to the output
    UiRect Rect;                     // the node's rectangle in its own space (empty without a RectTransform)
    float Alpha = 1.f;               // product of the enclosing groups' alpha
    glm::vec4 Tint{1.f};             // product of the enclosing buttons' tints
    bool Interactable = true;        // no enclosing group forbids interaction
    bool BlocksRaycasts = true;      // no enclosing group lets the pointer through
    Button* OwnButton = nullptr;     // a button on this very node
    UiComponent* Control = nullptr;  // the nearest button or slider on this node or above it
};

class CanvasWalker {
public:
    static constexpr int MaxGraphicsPerNode = 8;

    template <class Visitor>
    static void Walk(Canvas& canvas, Visitor& visitor) {
        Node* root = canvas.GetNode();
        if (!root || !canvas.IsActiveAndEnabled()) return;
        UiNodeState state;
        state.Matrix = canvas.RootMatrix();
        state.Rect = RectTransform::RectAround(canvas.Size(), canvas.RootPivot());
        WalkNode(root, state, visitor, true);
    }

private:
    template <class Visitor>
    static void WalkNode(Node* node, const UiNodeState& parent, Visitor& visitor, bool isRoot) {
        if (!node->ActiveSelf()) return;
        RectTransform* rect = nullptr;
        CanvasGroup* group = nullptr;
        Button* button = nullptr;
        Slider* slider = nullptr;
        Graphic* graphics[MaxGraphicsPerNode];
        int graphicCount = 0;
        for (const auto& owned : node->Components()) {
            auto* ui = dynamic_cast<UiComponent*>(owned.get());
            if (!ui || !ui->Enabled() || ui->DestroyPending()) continue;
            switch (ui->Kind()) {
                case UiKind::Canvas:
                    if (!isRoot) return;  // a canvas of its own: it draws itself
                    break;
                case UiKind::Rect:
                    rect = static_cast<RectTransform*>(ui);
                    break;
                case UiKind::Group:
                    group = static_cast<CanvasGroup*>(ui);
                    break;
                case UiKind::Button:
                    button = static_cast<Button*>(ui);
                    break;
                case UiKind::Graphic: {
                    auto* g = static_cast<Graphic*>(ui);
                    if (Slider* s = g->AsSlider()) slider = s;
                    if (graphicCount < MaxGraphicsPerNode) graphics[graphicCount++] = g;
                    break;
                }
            }
        }
        UiNodeState state = parent;
        state.NodePtr = node;
        if (!isRoot) {
            if (rect) {
                glm::vec2 pivotPosition, size;
                rect->Place(parent.Rect, pivotPosition, size);
                node->LocalPosition.x = pivotPosition.x;
                node->LocalPosition.y = pivotPosition.y;
                state.Rect = RectTransform::RectAround(size, rect->Pivot);
            } else {
                state.Rect = {};
            }
            state.Matrix = parent.Matrix * node->LocalMatrix();
        }
        if (group) {
            state.Alpha *= glm::clamp(group->Alpha, 0.f, 1.f);
            state.Interactable = state.Interactable && group->Interactable;
            state.BlocksRaycasts = state.BlocksRaycasts && group->BlocksRaycasts;
        }
        state.OwnButton = button;
        if (button) {
            state.Control = button;
            state.Tint *= button->Tint(state.Interactable);
        } else if (slider) {
            state.Control = slider;
        }
        if (!visitor.Visit(state, graphics, graphicCount)) return;
        for (Node* child : node->Children()) WalkNode(child, state, visitor, false);
    }
};

}  // namespace eng
