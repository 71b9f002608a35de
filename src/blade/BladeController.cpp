#include "blade/BladeController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/GameManager.h"

namespace trw {

eng::Camera* BladeController::FindCamera() const {
    return eng::Camera::Main();
}

void BladeController::Awake() {
    _cam = FindCamera();
    EnsureBladeTipChild();
    SetupSegmentTrail();
    SetupHaloTrail();
    SetupGlow();
    if (TipIsSeparateChild()) {
        BladeTip->SetActive(false);
    } else {
        eng::Log::Error("TRW BladeTip is still the controller itself; blade input will not work");
    }
}

void BladeController::EnsureBladeTipChild() {
    if (TipIsSeparateChild()) return;
    eng::Node* tip = GetScene()->CreateNode("BladeTip");
    tip->SetParent(GetNode(), false);
    tip->LocalPosition = glm::vec3(0.f);
    BladeTip = tip;
    eng::Log::Warning("TRW BladeTip was self-reference/null; created child BladeTip");
}

void BladeController::Update() {
    if (!_cam) _cam = FindCamera();
    AgeSegments(eng::Time::DeltaTime());

    if (!_testEvents.empty()) {
        const TestEvent e = _testEvents.front();
        _testEvents.pop_front();
        if (e.Phase == TestPhase::Move)
            HandleMove(e.Pos);
        else if (e.Phase == TestPhase::Down)
            HandleDown(e.Pos);
        else
            HandleUp();
        return;
    }
    if (eng::Input::TouchCount() > 0) {
        const eng::Touch& t = eng::Input::GetTouch(0);
        const glm::vec2 p = ScreenToWorld(t.position);
        switch (t.phase) {
            case eng::TouchPhase::Began:
                HandleDown(p);
                break;
            case eng::TouchPhase::Moved:
            case eng::TouchPhase::Stationary:
                HandleMove(p);
                break;
            default:
                HandleUp();
                break;
        }
        return;
    }
    if (eng::Input::GetMouseButtonDown(0))
        HandleDown(ScreenToWorld(eng::Input::MousePosition()));
    else if (eng::Input::GetMouseButton(0))
        HandleMove(ScreenToWorld(eng::Input::MousePosition()));
    else if (eng::Input::GetMouseButtonUp(0))
        HandleUp();
}

glm::vec2 BladeController::ScreenToWorld(glm::vec2 screenPos) const {
    const auto* cam = static_cast<const eng::Camera*>(_cam.Get());
    if (!cam) return screenPos;
    const float depth = -cam->GetNode()->Position().z;
    const glm::vec3 w = cam->ScreenToWorldPoint({screenPos.x, screenPos.y, depth});
    return {w.x, w.y};
}

void BladeController::HandleDown(glm::vec2 p) {
    ++_strokeId;
    _prevPos = p;
    _slicing = true;
    if (TipIsSeparateChild()) {
        BladeTip->SetActive(true);
        BladeTip->SetPosition({p.x, p.y, TipZ});
        ClearSegments();
    }
    SetGlowActive(true);
    MoveBlade(p);
}

void BladeController::HandleMove(glm::vec2 p) {
    if (!_slicing) return;
    if (GameManager* gm = GameManager::Instance()) gm->TrySliceSegment(_prevPos, p, _strokeId);
    AddSegment(_prevPos, p);
    _prevPos = p;
    MoveBlade(p);
}

void BladeController::HandleUp() {
    _slicing = false;
    SetGlowActive(false);
    if (TipIsSeparateChild()) BladeTip->SetActive(false);
}

void BladeController::SetGlowActive(bool active) {
    if (eng::Node* g = _glow.Get()) g->SetActive(active);
    if (eng::Node* g = _glowOuter.Get()) g->SetActive(active);
}

void BladeController::MoveBlade(glm::vec2 p) {
    if (eng::Node* tip = BladeTip.Get()) tip->SetPosition({p.x, p.y, TipZ});
}

void BladeController::EnqueueTestStroke(const std::vector<glm::vec2>& points) {
    if (points.empty()) return;
    EnqueueTestDown(points.front());
    for (size_t i = 1; i < points.size(); ++i) EnqueueTestMove(points[i]);
    EnqueueTestUp();
}

void BladeController::SimulateSwipe(glm::vec2 a, glm::vec2 b) {
    HandleDown(a);
    HandleMove(b);
    HandleUp();
}

void BladeController::SimulateStroke(const std::vector<glm::vec2>& points) {
    if (points.empty()) return;
    HandleDown(points.front());
    for (size_t i = 1; i < points.size(); ++i) HandleMove(points[i]);
    HandleUp();
}

}  // namespace trw
