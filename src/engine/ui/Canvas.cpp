#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/WorldCanvasRenderer.h"

namespace eng {

glm::vec2 Canvas::ReferenceFor(int screenWidth, int screenHeight) const {
    const bool landscape =
        screenWidth > screenHeight && LandscapeReferenceResolution.x > 0.f && LandscapeReferenceResolution.y > 0.f;
    return landscape ? LandscapeReferenceResolution : ReferenceResolution;
}

bool Canvas::InLandscape() const {
    return IsScreenSpace() && ReferenceFor(Screen::Width(), Screen::Height()) == LandscapeReferenceResolution &&
           LandscapeReferenceResolution != ReferenceResolution;
}

float Canvas::ScaleFactor(int screenWidth, int screenHeight, const SafeInsets& insets) const {
    if (!IsScreenSpace()) return 1.f;
    const glm::vec2 reference = ReferenceFor(screenWidth, screenHeight);
    if (screenWidth <= 0 || screenHeight <= 0 || reference.x <= 0.f || reference.y <= 0.f) return 1.f;
    // The safe part of the window, never less than a pixel.
    const float w = std::max(static_cast<float>(screenWidth) - insets.Left - insets.Right, 1.f);
    const float h = std::max(static_cast<float>(screenHeight) - insets.Top - insets.Bottom, 1.f);
    const float sx = w / reference.x;
    const float sy = h / reference.y;
    if (ScaleMode == CanvasScaleMode::Expand) return std::min(sx, sy);
    const float t = std::clamp(Match, 0.f, 1.f);
    return std::exp(std::log(sx) + (std::log(sy) - std::log(sx)) * t);
}

float Canvas::ScaleFactor() const {
    return ScaleFactor(Screen::Width(), Screen::Height(), Screen::Insets());
}

UiRect Canvas::SafeRect() const {
    const UiRect whole = RectTransform::RectAround(Size(), RootPivot());
    if (!IsScreenSpace()) return whole;
    const SafeInsets& in = Screen::Insets();
    const float s = ScaleFactor();
    return {whole.Min + glm::vec2(in.Left, in.Bottom) / s, whole.Max - glm::vec2(in.Right, in.Top) / s};
}

glm::vec2 Canvas::Size() const {
    if (IsScreenSpace()) {
        const float s = ScaleFactor();
        return glm::vec2(static_cast<float>(std::max(Screen::Width(), 0)),
                         static_cast<float>(std::max(Screen::Height(), 0))) /
               s;
    }
    const RectTransform* rt = RectTransform::Of(GetNode());
    return rt ? rt->SizeDelta : glm::vec2(0.f);
}

glm::vec2 Canvas::RootPivot() const {
    if (IsScreenSpace()) return glm::vec2(0.5f);
    const RectTransform* rt = RectTransform::Of(GetNode());
    return rt ? rt->Pivot : glm::vec2(0.5f);
}

glm::mat4 Canvas::RootMatrix() const {
    if (IsScreenSpace()) {
        const float s = ScaleFactor();
        const glm::mat4 t = glm::translate(glm::mat4(1.f), glm::vec3(0.5f * static_cast<float>(Screen::Width()),
                                                                     0.5f * static_cast<float>(Screen::Height()), 0.f));
        return glm::scale(t, glm::vec3(s, s, 1.f));
    }
    return GetNode() ? GetNode()->WorldMatrix() : glm::mat4(1.f);
}

void Canvas::InDrawingOrder(const Scene* scene, CanvasRenderMode mode, std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : scene->Canvases().Items()) {
        if (c->RenderMode != mode) continue;
        // Insertion keeps equal orders in activation order and needs no buffer (std::stable_sort may allocate).
        out.push_back(c);
        for (size_t i = out.size() - 1; i > 0 && out[i - 1]->SortingOrder > out[i]->SortingOrder; --i)
            std::swap(out[i - 1], out[i]);
    }
}

void Canvas::OnEnable() {
    GetScene()->Canvases().Add(this, _registryLink);
}

void Canvas::OnDisable() {
    _registryLink.Unlink();
}

namespace {

void ApplyOrientation(Node* node, bool landscape) {
    // Only the nodes the layout places differently: what code moved or scaled elsewhere stays where it put it.
    if (RectTransform* rt = RectTransform::Of(node); rt && rt->VariesWithOrientation())
        rt->ApplyLayoutGeometry(landscape);
    for (Node* child : node->Children()) ApplyOrientation(child, landscape);
}

}  // namespace

void Canvas::FollowOrientation() {
    const int orientation = InLandscape() ? 1 : 0;
    if (orientation == _appliedOrientation || !GetNode()) return;
    // Nothing to switch before the window first turns to landscape: every node starts in its portrait geometry.
    if (_appliedOrientation >= 0 || orientation == 1)
        for (Node* child : GetNode()->Children()) ApplyOrientation(child, orientation == 1);
    _appliedOrientation = orientation;
}

void Canvas::Update() {
    if (IsScreenSpace()) FollowOrientation();
    // A world canvas is drawn by the scene renderer through a renderable on its node, added on its first frame.
    if (!IsScreenSpace() && !_hasWorldRenderer) {
        _hasWorldRenderer = true;
        if (!GetComponent<WorldCanvasRenderer>()) GetNode()->AddComponent<WorldCanvasRenderer>();
    }
    // The pointer is handled once a frame for all of a scene's canvases, by the first of them.
    const auto& canvases = GetScene()->Canvases().Items();
    if (!canvases.empty() && canvases.front() == this) EventSystem::Process(*GetScene());
}

}  // namespace eng
