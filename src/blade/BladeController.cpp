/*
 * Each Update ages the trail, then feeds either one queued test event or the frame's real pointer
 * events into the same three handlers. HandleDown opens a stroke, HandleMove hands the span from
 * the previous point to GameManager and to the trail, and HandleUp closes it. The handlers share
 * _prevPos, where the next span starts, and _slicing, without which a move is ignored.
 */
#include "blade/BladeController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "game/GameManager.h"

namespace trw {

eng::Camera* BladeController::FindCamera() const {
    return eng::Camera::Main(*GetScene());
}

void BladeController::Awake() {
    _cam = FindCamera();
    // The tip has to exist before SetupGlow, because MakeGlow parents the two discs to it.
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

// A tip that is the controller's own node counts as missing, since hiding it between strokes would
// switch off the controller's node too.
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
    // Ageing comes before input, so pieces laid in this frame keep age 0 and their full colour
    // until the next Update.
    AgeSegments(eng::Time::DeltaTime());

    if (!_testEvents.empty()) {
        // One test event is played per frame, and real pointers are ignored in that frame. A
        // scripted stroke of three points thus takes four frames: down, two moves, up.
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
    PlayPointerEvents();
}

// The frame's pointer events in order, from one source: the first touch when a finger is on the screen (or was,
// this frame), else the mouse. A press that the UI owns (it began on a button or slider) is skipped whole. A pointer
// held still through the frame offers its point once more, as a move; the frame of a press makes no such move.
void BladeController::PlayPointerEvents() {
    eng::Scene& scene = *GetScene();
    const auto& events = eng::Input::PointerEvents();
    bool touchFrame = eng::Input::TouchCount() > 0;
    for (const eng::PointerEvent& e : events) touchFrame = touchFrame || e.Source == eng::PointerSource::Touch;
    const eng::PointerSource source = touchFrame ? eng::PointerSource::Touch : eng::PointerSource::Mouse;

    bool played = false;
    for (const eng::PointerEvent& e : events) {
        if (e.Source != source || !e.Primary) continue;
        // Set before the UI check, so an event the UI owns also rules out the held-pointer move
        // below.
        played = true;
        if (eng::EventSystem::OwnerOf(scene, e) == eng::PointerOwner::Ui) continue;
        switch (e.Phase) {
            case eng::PointerPhase::Down:
                HandleDown(ScreenToWorld(e.Position));
                break;
            case eng::PointerPhase::Move:
                HandleMove(ScreenToWorld(e.Position));
                break;
            case eng::PointerPhase::Up:
            case eng::PointerPhase::Cancel:
                HandleUp();
                break;
        }
    }
    if (played) return;

    // Nothing happened this frame: a held pointer stands still.
    if (source == eng::PointerSource::Touch) {
        const eng::Touch& t = eng::Input::GetTouch(0);
        const bool held = t.phase == eng::TouchPhase::Moved || t.phase == eng::TouchPhase::Stationary;
        if (held && scene.Pointer().Of(t.press) != eng::PointerOwner::Ui) HandleMove(ScreenToWorld(t.position));
    } else if (eng::Input::GetMouseButton(0) && scene.Pointer().Of(eng::Input::MousePress()) != eng::PointerOwner::Ui) {
        HandleMove(ScreenToWorld(eng::Input::MousePosition()));
    }
}

glm::vec2 BladeController::ScreenToWorld(glm::vec2 screenPos) const {
    const auto* cam = static_cast<const eng::Camera*>(_cam.Get());
    if (!cam) return screenPos;
    // Distance from the camera to the plane z = 0 where the cuts are made: a camera at z = -10
    // gives a depth of 10.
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
        // A new press wipes what is left of the last stroke's trail, while HandleUp leaves it to
        // fade.
        ClearSegments();
    }
    SetGlowActive(true);
    MoveBlade(p);
}

void BladeController::HandleMove(glm::vec2 p) {
    if (!_slicing) return;
    // Must run before _prevPos moves on, or the span would have no length. A pointer held still
    // does pass such a point span here, but AddSegment draws nothing shorter than 0.03.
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

// Plays the whole stroke within this call, bypassing the queue. A single point opens and closes a
// stroke without any span to cut.
void BladeController::SimulateStroke(const std::vector<glm::vec2>& points) {
    if (points.empty()) return;
    HandleDown(points.front());
    for (size_t i = 1; i < points.size(); ++i) HandleMove(points[i]);
    HandleUp();
}

}  // namespace trw
