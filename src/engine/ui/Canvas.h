#pragma once
// Canvas: the root of a tree of UI nodes.
//
// A screen canvas covers the window and is drawn over the scene (CanvasRenderer::DrawScreenCanvases). Its units
// are those of a portrait reference resolution (1080 x 1920 unless set); the scaler turns them into drawable
// pixels by one factor for both axes, so the layout keeps its proportions on every window:
//   Expand (the default): factor = min(safe width / refWidth, safe height / refHeight), where the safe size is the
//     window's less the screen's safe-area insets (Screen::Insets; none on the desktop). The whole reference
//     rectangle always fits in the safe area; a window of another shape only adds room on one axis. A narrow 9:20
//     phone gets extra height, a wide 16:9 desktop window extra width; nothing designed inside the reference is
//     cut off or pushed together. Texts shrink with the window, as the rest of the layout does.
//   MatchWidthOrHeight: factor = exp(lerp(ln(width / refWidth), ln(height / refHeight), Match)), the weighted
//     geometric mean; Match 0 follows the width, 1 the height.
// The canvas's rectangle is the window in canvas units (drawable size / factor), with its pivot at the centre;
// the node's own transform is not used.
//
// Landscape: with a LandscapeReferenceResolution set, a window wider than tall is scaled against that reference
// instead, and every node of the canvas whose layout has a landscape geometry (RectTransform::SetLayoutGeometry)
// takes it; the canvas switches them when the window turns, before the pointer is handled that frame. So a phone
// held sideways and a 16:9 window get a layout made for them, with texts and targets as large as in portrait.
//
// A world canvas lives in the scene: its rectangle is its own RectTransform (SizeDelta, Pivot) in its node's
// space, so the node's position, rotation and scale place it (a scale of 0.01 makes 100 canvas units one world
// unit). It is drawn with the scene's blended objects, ordered by SortingOrder among the sprites, through its
// camera (CameraNode: the node that carries the camera; the main camera when empty).
//
// Screen canvases are drawn in SortingOrder (higher over lower); inside one canvas children draw over their
// parents and later siblings over earlier ones. A Canvas on a node inside another canvas starts a canvas of its
// own, which the outer one skips.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponent.h"

namespace eng {

class Node;
class Scene;

enum class CanvasRenderMode { ScreenSpace, WorldSpace };
enum class CanvasScaleMode { Expand, MatchWidthOrHeight };

class Canvas : public UiComponent {
public:
    UiKind Kind() const override { return UiKind::Canvas; }

    static constexpr float DefaultReferenceWidth = 1080.f;
    static constexpr float DefaultReferenceHeight = 1920.f;

    CanvasRenderMode RenderMode = CanvasRenderMode::ScreenSpace;
    int SortingOrder = 0;
    // ---- screen canvases ----
    glm::vec2 ReferenceResolution{DefaultReferenceWidth, DefaultReferenceHeight};
    CanvasScaleMode ScaleMode = CanvasScaleMode::Expand;
    float Match = 0.5f;
    // Zero: the one reference above for every window.
    glm::vec2 LandscapeReferenceResolution{0.f};
    // ---- world canvases ----
    Ref<Node> CameraNode;

    bool IsScreenSpace() const { return RenderMode == CanvasRenderMode::ScreenSpace; }
    // Drawable pixels per canvas unit of a screen canvas for a window of the given size and safe-area insets
    // (pixels); 1 for a world canvas. Without insets: a window with none. Without arguments: the screen's.
    float ScaleFactor(int screenWidth, int screenHeight, const SafeInsets& insets) const;
    float ScaleFactor(int screenWidth, int screenHeight) const { return ScaleFactor(screenWidth, screenHeight, {}); }
    float ScaleFactor() const;
    // The reference resolution in force for a window of this size (the landscape one when it is set and the window
    // is wider than tall).
    glm::vec2 ReferenceFor(int screenWidth, int screenHeight) const;
    // The window is wider than tall and this canvas has a landscape reference: its landscape layout is in force.
    bool InLandscape() const;
    // The part of the window inside the safe-area insets, in the canvas root's space (canvas units, origin at the
    // root's pivot); the whole rectangle where there are no insets or for a world canvas.
    UiRect SafeRect() const;
    // Gives the nodes below whose layout varies with the orientation their geometry for the current one, when it
    // differs from the one applied last (the canvas does it every frame; a layout just built can ask at once).
    void FollowOrientation();
    // The canvas's rectangle size in canvas units (the window's for a screen canvas).
    glm::vec2 Size() const;
    // The pivot of the canvas's rectangle (the centre for a screen canvas).
    glm::vec2 RootPivot() const;
    // Matrix from the canvas root's space (origin at its pivot) to the output: drawable pixels for a screen canvas,
    // the world for a world canvas.
    glm::mat4 RootMatrix() const;

    // The scene's active canvases of one render mode in drawing order: by SortingOrder, then in the order they
    // became active. Fills `out` (whose storage is reused).
    static void InDrawingOrder(const Scene* scene, CanvasRenderMode mode, std::vector<Canvas*>& out);

protected:
    void OnEnable() override;
    void OnDisable() override;
    // The pointer is handled in the input phase, so a press on a control is decided before the game acts.
    void Update() override;
    UpdatePhase Phase() const override { return UpdatePhase::Input; }

private:
    RegistryLink<Canvas> _registryLink;  // in the scene's Canvases while enabled and active
    bool _hasWorldRenderer = false;
    int _appliedOrientation = -1;  // 0 portrait, 1 landscape, -1 none applied yet
};

}  // namespace eng
