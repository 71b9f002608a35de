// GameManager: the playfield frame and the fit of the camera to any screen.
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "game/GameManager.h"
#include "game/SceneDressing.h"

namespace trw {

// Fits the orthographic camera to the shape of the screen. EffectiveAspect picks a width-to-height
// ratio, TargetOrthoSize turns it into a half-height, and AdaptCamera writes that to the main
// camera before the background is resized and its lines placed. The test entries force or release
// a ratio, or put the base size back directly.
float GameManager::CurrentOrthoSize() const {
    const eng::Camera* cam = eng::Camera::Main(*GetScene());
    return cam ? cam->OrthographicSize : BaseOrthoSize;
}

float GameManager::EffectiveAspect() const {
    if (_aspectOverride > 0.f) return _aspectOverride;
    if (eng::Screen::Width() >= 1 && eng::Screen::Height() >= 1)
        return static_cast<float>(eng::Screen::Width()) / static_cast<float>(eng::Screen::Height());
    if (const eng::Camera* cam = eng::Camera::Main(*GetScene()); cam && cam->Aspect() > 0.f) return cam->Aspect();
    return 1.f;
}

float GameManager::TargetOrthoSize(float aspect) {
    if (aspect <= 0.f || aspect >= 0.9f) return BaseOrthoSize;
    // Holds half the visible width at MinHalfWidth: an aspect of 0.5 needs a half-height of twice
    // that. Past MaxOrthoSize the cap wins and the sides narrow.
    const float size = MinHalfWidth / aspect;
    return size > MaxOrthoSize ? MaxOrthoSize : size;
}

void GameManager::AdaptCamera() {
    eng::Camera* cam = eng::Camera::Main(*GetScene());
    if (!cam || !cam->Orthographic) return;
    const float aspect = EffectiveAspect();
    if (aspect <= 0.f) return;
    cam->OrthographicSize = TargetOrthoSize(aspect);
    _dressing->ResizeBackground();
    _dressing->UpdateBackgroundLinePositions();
}

void GameManager::TestSetAspectOverride(float aspect) {
    _aspectOverride = aspect;
    AdaptCamera();
}

void GameManager::TestClearAspectOverride() {
    // Any value not above zero makes EffectiveAspect pass over the override.
    _aspectOverride = -1.f;
    AdaptCamera();
}

void GameManager::TestRestoreBaseCamera() {
    if (eng::Camera* cam = eng::Camera::Main(*GetScene())) cam->OrthographicSize = BaseOrthoSize;
    _dressing->ResizeBackground();
    _dressing->UpdateBackgroundLinePositions();
}

}  // namespace trw
