/*
 * Turns anchors, pivot and SizeDelta into a rectangle and a matrix by working down from the
 * nearest enabled canvas, or from the topmost ancestor when there is none. Place does the
 * arithmetic for one node; Size and LocalRect reach it by recursing up through the parents, while
 * WorldMatrix walks the chain downwards and writes each laid-out node's position as it goes.
 * Nothing is cached, so each query reads the fields as they are now. The two stored geometries
 * take effect only once ApplyLayoutGeometry copies one into the fields.
 */
#include "engine/ui/RectTransform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"

namespace eng {

namespace {

// The enabled canvas on this very node, if any.
Canvas* CanvasOn(const Node* node) {
    if (!node) return nullptr;
    for (const auto& c : node->Components())
        if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && canvas->Enabled() && !canvas->DestroyPending())
            return canvas;
    return nullptr;
}

// The rectangle of a node in its own space, as its children see it.
UiRect RectOfNode(const Node* node) {
    // The canvas is asked first because its size and root pivot override the RectTransform on the
    // same node. A node with neither gives an empty rectangle, so its children's anchors all fall
    // on its origin.
    if (const Canvas* canvas = CanvasOn(node)) return RectTransform::RectAround(canvas->Size(), canvas->RootPivot());
    if (const RectTransform* rt = RectTransform::Of(node)) return rt->LocalRect();
    return {};
}

}  // namespace

RectTransform* RectTransform::Of(const Node* node) {
    return node ? node->GetComponent<RectTransform>() : nullptr;
}

void RectTransform::Place(const UiRect& wholeParent, glm::vec2& pivotPosition, glm::vec2& size) const {
    UiRect parentRect = wholeParent;
    if (SafeArea)
        if (const Canvas* canvas = GetCanvas(); canvas && canvas->IsScreenSpace()) {
            // The safe rectangle is the canvas root's; the parent spans the root, so its own rectangle is the
            // root's, moved by where the parent sits in it.
            const UiRect safe = canvas->SafeRect();
            const UiRect root = RectAround(canvas->Size(), canvas->RootPivot());
            // Each edge moves by its own inset. If the root spans y from -400 to 400 and the safe
            // part ends at 350, Max.y drops by 50 and Min.y stays, so the anchors then divide the
            // smaller rectangle.
            parentRect.Min += safe.Min - root.Min;
            parentRect.Max += safe.Max - root.Max;
        }
    const glm::vec2 parentSize = parentRect.Size();
    const glm::vec2 anchorLow = parentRect.Min + AnchorMin * parentSize;
    const glm::vec2 anchorHigh = parentRect.Min + AnchorMax * parentSize;
    // On one axis, a parent from -200 to 200 with anchors 0 and 1, SizeDelta -20, pivot 0.5 and
    // AnchoredPosition 0 gives size 400 - 20 = 380 and the pivot at -200 + 400 * 0.5 = 0.
    size = anchorHigh - anchorLow + SizeDelta;
    pivotPosition = anchorLow + (anchorHigh - anchorLow) * Pivot + AnchoredPosition;
}

glm::vec2 RectTransform::Size() const {
    const Node* node = GetNode();
    if (const Canvas* canvas = CanvasOn(node)) return canvas->Size();
    // Without a parent the anchors have nothing to be fractions of, so SizeDelta alone is the
    // size.
    if (!node || !node->Parent()) return SizeDelta;
    glm::vec2 pivotPosition, size;
    Place(RectOfNode(node->Parent()), pivotPosition, size);
    return size;
}

UiRect RectTransform::LocalRect() const {
    if (const Canvas* canvas = CanvasOn(GetNode())) return RectAround(canvas->Size(), canvas->RootPivot());
    return RectAround(Size(), Pivot);
}

Canvas* RectTransform::GetCanvas() const {
    for (const Node* n = GetNode(); n; n = n->Parent())
        if (Canvas* canvas = CanvasOn(n)) return canvas;
    return nullptr;
}

glm::mat4 RectTransform::WorldMatrix() const {
    Node* node = GetNode();
    if (!node) return glm::mat4(1.f);
    // The chain from the canvas root (or the topmost ancestor) down to this node.
    constexpr int MaxDepth = 64;
    Node* chain[MaxDepth];
    int depth = 0;
    Canvas* canvas = nullptr;
    for (Node* n = node; n && depth < MaxDepth; n = n->Parent()) {
        // The node is added before the canvas test, so the canvas's own node ends the chain and
        // serves as its root. The walk also stops at MaxDepth nodes, which keeps the fixed array
        // in bounds.
        chain[depth++] = n;
        if ((canvas = CanvasOn(n))) break;
    }
    Node* root = chain[depth - 1];
    glm::mat4 matrix = canvas ? canvas->RootMatrix() : root->WorldMatrix();
    UiRect rect = RectOfNode(root);
    // The root itself is not placed: its matrix and rectangle were taken above. Parents come
    // before children because each Place needs the rectangle the step before it produced.
    for (int i = depth - 2; i >= 0; --i) {
        Node* n = chain[i];
        if (const RectTransform* rt = Of(n)) {
            glm::vec2 pivotPosition, size;
            rt->Place(rect, pivotPosition, size);
            // The position must be written before LocalMatrix is called below, since the matrix is
            // built from it. Although the method is const, it therefore changes this node and the
            // ancestors under the root.
            n->LocalPosition.x = pivotPosition.x;
            n->LocalPosition.y = pivotPosition.y;
            rect = RectAround(size, rt->Pivot);
        } else {
            rect = {};
        }
        matrix = matrix * n->LocalMatrix();
    }
    return matrix;
}

std::array<glm::vec3, 4> RectTransform::WorldCorners() const {
    const glm::mat4 m = WorldMatrix();
    const UiRect r = LocalRect();
    const auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.f, 1.f)); };
    return {at(r.Min.x, r.Min.y), at(r.Min.x, r.Max.y), at(r.Max.x, r.Max.y), at(r.Max.x, r.Min.y)};
}

UiRect RectTransform::ScreenRect() const {
    const auto corners = WorldCorners();
    // Starts from a real corner, not from zero, which would stretch the result to the origin. A
    // 100 by 50 rectangle turned a quarter gives 50 by 100.
    UiRect out{glm::vec2(corners[0]), glm::vec2(corners[0])};
    for (const auto& c : corners) {
        out.Min = glm::min(out.Min, glm::vec2(c));
        out.Max = glm::max(out.Max, glm::vec2(c));
    }
    return out;
}

void RectTransform::SetSize(glm::vec2 size) {
    const Node* node = GetNode();
    if (!node || !node->Parent() || CanvasOn(node)) {
        SizeDelta = size;
        return;
    }
    const glm::vec2 parentSize = RectOfNode(node->Parent()).Size();
    // Takes the anchors' spread back out of the wanted size: 380 across a parent 400 wide with
    // anchors 0 and 1 stores -20.
    SizeDelta = size - (AnchorMax - AnchorMin) * parentSize;
}

void RectTransform::SetLayoutGeometry(const RectGeometry& portrait, const RectGeometry& landscape) {
    _layout[0] = portrait;
    _layout[1] = landscape;
    _hasLayout = true;
    const auto same = [](const RectGeometry& a, const RectGeometry& b) {
        return a.AnchorMin == b.AnchorMin && a.AnchorMax == b.AnchorMax && a.Pivot == b.Pivot &&
               a.AnchoredPosition == b.AnchoredPosition && a.SizeDelta == b.SizeDelta && a.Scale == b.Scale;
    };
    // Compared once here, field by field and exactly, so VariesWithOrientation only reads a flag.
    _variesWithOrientation = !same(portrait, landscape);
}

const RectGeometry* RectTransform::LayoutGeometry(bool landscape) const {
    return _hasLayout ? &_layout[landscape ? 1 : 0] : nullptr;
}

RectGeometry RectTransform::CurrentGeometry() const {
    RectGeometry g{AnchorMin, AnchorMax, Pivot, AnchoredPosition, SizeDelta, glm::vec3(1.f)};
    if (const Node* node = GetNode()) g.Scale = node->LocalScale;
    return g;
}

void RectTransform::ApplyLayoutGeometry(bool landscape) {
    const RectGeometry* g = LayoutGeometry(landscape);
    if (!g) return;
    AnchorMin = g->AnchorMin;
    AnchorMax = g->AnchorMax;
    Pivot = g->Pivot;
    AnchoredPosition = g->AnchoredPosition;
    SizeDelta = g->SizeDelta;
    if (Node* node = GetNode()) node->LocalScale = g->Scale;
}

}  // namespace eng
