/*
 * Turns device reports into the state of the current frame and an ordered list of pointer events.
 * BeginFrame comes first and clears what belonged to the last frame; the setters then compare each
 * report with the stored state, update it and record an event through Record. Mouse and touch
 * presses draw their numbers from one counter, so a number identifies a press across both sources.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace eng {

namespace {
// More events than this in one frame (a long stall with a fast mouse) and each further move replaces the previous
// move of the same press, so the list stays bounded and presses and releases are never dropped.
constexpr size_t MaxEventsPerFrame = 4096;
}  // namespace

void Input::Record(PointerSource source, PointerPhase phase, glm::vec2 position, int64_t finger, uint32_t press,
                   bool primary) {
    // Only the very last event may be overwritten, and only by its own press, so the order of
    // events and the paths of other fingers are kept.
    if (_events.size() >= MaxEventsPerFrame && phase == PointerPhase::Move) {
        PointerEvent& last = _events.back();
        if (last.Phase == PointerPhase::Move && last.Press == press && last.Source == source) {
            last.Position = position;
            return;
        }
    }
    // Clearing the list keeps its storage, so this happens only before the first event.
    if (_events.capacity() == 0) _events.reserve(256);
    _events.push_back({source, phase, position, finger, press, primary});
}

void Input::BeginFrame() {
    _events.clear();
    for (auto& b : _mouse) b.down = b.up = false;
    for (auto& k : _keys) k.down = k.up = false;
    // Finished touches must go before the loop below, which would otherwise mark them stationary
    // and leave them listed as if still down.
    _touches.erase(
        std::remove_if(_touches.begin(), _touches.end(),
                       [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
        _touches.end());
    for (auto& t : _touches) t.phase = TouchPhase::Stationary;
}

// Flags change only when the state does, so a repeated report adds nothing. Press and release
// within one frame leave down and up both set and held false. The event uses the stored position,
// so a backend reports the position before the button.
void Input::SetMouseButton(int button, bool pressed) {
    if (!Valid(button)) return;
    ButtonState& b = _mouse[button];
    if (pressed && !b.held) {
        b.down = true;
        if (button == 0) {
            _mousePress = ++_pressCount;
            Record(PointerSource::Mouse, PointerPhase::Down, _mousePosition, 0, _mousePress, true);
        }
    }
    if (!pressed && b.held) {
        b.up = true;
        if (button == 0) Record(PointerSource::Mouse, PointerPhase::Up, _mousePosition, 0, _mousePress, true);
    }
    b.held = pressed;
}

void Input::SetMousePosition(glm::vec2 position) {
    if (position == _mousePosition) return;
    _mousePosition = position;
    if (_mouse[0].held) Record(PointerSource::Mouse, PointerPhase::Move, position, 0, _mousePress, true);
}

void Input::SetKey(Key k, bool pressed) {
    ButtonState& s = _keys[Index(k)];
    if (pressed && !s.held) s.down = true;
    if (!pressed && s.held) s.up = true;
    s.held = pressed;
}

// The pointer is good only until _touches grows or loses an element.
Touch* Input::FindTouch(int64_t fingerId) {
    for (auto& t : _touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

// t must be an element of _touches, as it is recognised by its address.
bool Input::IsFirstTouch(const Touch& t) {
    // Touches are listed in the order they went down; an earlier one that has not ended comes first.
    for (const Touch& other : _touches) {
        if (&other == &t) return true;
        if (other.phase != TouchPhase::Ended && other.phase != TouchPhase::Canceled) return false;
    }
    return true;
}

void Input::TouchDown(int64_t fingerId, glm::vec2 position) {
    Touch* t = FindTouch(fingerId);
    // A finger id still listed is reused with a new press number, which covers a finger lifted and
    // put down again within a frame.
    if (t) {
        t->position = position;
        t->phase = TouchPhase::Began;
    } else {
        _touches.push_back({fingerId, position, TouchPhase::Began});
        t = &_touches.back();
    }
    t->press = ++_pressCount;
    Record(PointerSource::Touch, PointerPhase::Down, position, fingerId, t->press, IsFirstTouch(*t));
}

void Input::TouchMove(int64_t fingerId, glm::vec2 position) {
    Touch* t = FindTouch(fingerId);
    if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return;
    t->position = position;
    // A touch that began this frame stays "began" so the press is never lost.
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
    Record(PointerSource::Touch, PointerPhase::Move, position, fingerId, t->press, IsFirstTouch(*t));
}

void Input::TouchUp(int64_t fingerId, glm::vec2 position, bool canceled) {
    Touch* t = FindTouch(fingerId);
    if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return;
    t->position = position;
    t->phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    // The phase is already final here, but IsFirstTouch meets the touch itself before testing its
    // phase, so a release can still be primary.
    Record(PointerSource::Touch, canceled ? PointerPhase::Cancel : PointerPhase::Up, position, fingerId, t->press,
           IsFirstTouch(*t));
}

// _pressCount is left running, so a press after a reset does not repeat an earlier number.
void Input::Reset() {
    _mouse = {};
    _keys = {};
    _mousePosition = {0.f, 0.f};
    _touches.clear();
    _events.clear();
    _mousePress = 0;
    _quit = false;
}

}  // namespace eng
