#pragma once
// RectTransform: the rectangle layout of a UI node inside its parent's rectangle, in canvas units.
//
// The anchors (AnchorMin, AnchorMax) are fractions of the parent's rectangle; when they differ on an axis the
// rectangle stretches with the parent on that axis. The rectangle's size is the anchors' spread plus SizeDelta
// (so with both anchors at one point, SizeDelta is the size). The pivot is the point of the rectangle, as
// fractions of its size, that sits at AnchoredPosition from the anchors' reference point; rotation and scale
// (the node's LocalRotation and LocalScale) turn and grow the rectangle about the pivot.
//
// The layout owns the x and y of the node's LocalPosition: it writes them (the pivot's place in the parent's
// space, origin at the parent's pivot) whenever the canvas lays out, draws or hit-tests, and whenever corners are
// asked for. LocalPosition.z is left as it is. A node without a RectTransform "has no rectangle layout": its
// graphics are drawn around its own origin with an empty rectangle.
#include <array>

#include <glm/glm.hpp>

#include "engine/ui/UiComponent.h"

namespace eng {

class Canvas;
class Node;

// An axis-aligned rectangle by its lower-left and upper-right corners.
struct UiRect {
    glm::vec2 Min{0.f};
    glm::vec2 Max{0.f};
    glm::vec2 Size() const { return Max - Min; }
    glm::vec2 Center() const { return (Min + Max) * 0.5f; }
    bool Contains(glm::vec2 p) const { return p.x >= Min.x && p.x <= Max.x && p.y >= Min.y && p.y <= Max.y; }
};

// The fields a layout gives a rectangle for one orientation, and the node's scale.
struct RectGeometry {
    glm::vec2 AnchorMin{0.5f, 0.5f};
    glm::vec2 AnchorMax{0.5f, 0.5f};
    glm::vec2 Pivot{0.5f, 0.5f};
    glm::vec2 AnchoredPosition{0.f, 0.f};
    glm::vec2 SizeDelta{100.f, 100.f};
    glm::vec3 Scale{1.f};
};

class RectTransform : public UiComponent {
public:
    UiKind Kind() const override { return UiKind::Rect; }

    glm::vec2 AnchorMin{0.5f, 0.5f};
    glm::vec2 AnchorMax{0.5f, 0.5f};
    glm::vec2 Pivot{0.5f, 0.5f};
    glm::vec2 AnchoredPosition{0.f, 0.f};
    glm::vec2 SizeDelta{100.f, 100.f};
    // Laid out in the safe area's part of the parent: the parent's rectangle less the screen's safe-area insets
    // (Canvas::SafeRect), so a phone's notch and home bar never cover it. Meant for nodes whose parent spans the
    // window (a panel stretched over the canvas); with no insets (the desktop) it changes nothing.
    bool SafeArea = false;

    // The RectTransform of a node, or null when it has no rectangle layout.
    static RectTransform* Of(const Node* node);

    // The rectangle's size in canvas units (the anchors' spread over the parent plus SizeDelta). The root of a
    // screen canvas has the canvas's size whatever its fields say.
    glm::vec2 Size() const;
    // The rectangle in the node's own space: the origin is the pivot.
    UiRect LocalRect() const;
    // The four corners in world space: bottom-left, top-left, top-right, bottom-right. Under a screen canvas
    // "world" is the window's drawable pixels (origin bottom-left, y up); under a world canvas it is the scene's
    // world. Outside any canvas the node's own world matrix is used.
    std::array<glm::vec3, 4> WorldCorners() const;
    // The bounding rectangle of the corners in drawable pixels, for a node under a screen canvas (under a world
    // canvas: its world x and y).
    UiRect ScreenRect() const;
    // Matrix from the node's own space to the world of WorldCorners.
    glm::mat4 WorldMatrix() const;
    // The canvas this rectangle belongs to (the nearest ancestor, or the node itself, with an enabled Canvas).
    Canvas* GetCanvas() const;

    // Sets SizeDelta so that, with the current anchors and parent, the rectangle has the given size.
    void SetSize(glm::vec2 size);

    // ---- the layout's geometry per orientation ----
    // Remembers what a layout gave this node: its portrait geometry and, when it differs, its landscape one (the
    // canvas switches between them as the window turns; Canvas::InLandscape).
    void SetLayoutGeometry(const RectGeometry& portrait, const RectGeometry& landscape);
    // The geometry the layout gave for an orientation, or null when no layout gave any.
    const RectGeometry* LayoutGeometry(bool landscape) const;
    bool VariesWithOrientation() const { return _hasLayout && _variesWithOrientation; }
    // Puts the layout's geometry for this orientation back into the fields and the node's scale (code may have
    // moved the node since); nothing without a layout geometry.
    void ApplyLayoutGeometry(bool landscape);
    // The fields and the node's scale as they are now.
    RectGeometry CurrentGeometry() const;

    // ---- layout arithmetic, shared by the canvas walk ----
    // Given the parent's rectangle (in the parent's space), the pivot's place in that space and the size.
    void Place(const UiRect& parentRect, glm::vec2& pivotPosition, glm::vec2& size) const;
    static UiRect RectAround(glm::vec2 size, glm::vec2 pivot) {
        return {-pivot * size, (glm::vec2(1.f) - pivot) * size};
    }

private:
    RectGeometry _layout[2];  // portrait, landscape
    bool _hasLayout = false;
    bool _variesWithOrientation = false;
};

}  // namespace eng
