#include "engine/input/Input.h"

#include <algorithm>

namespace eng {

void Input::BeginFrame() {
    for (auto& b : _mouse) b.down = b.up = false;
    for (auto& k : _keys) k.down = k.up = false;
    _touches.erase(
        std::remove_if(_touches.begin(), _touches.end(),
                       [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
        _touches.end());
    for (auto& t : _touches) t.phase = TouchPhase::Stationary;
}

void Input::SetMouseButton(int button, bool pressed) {
    if (!Valid(button)) return;
    ButtonState& b = _mouse[button];
    if (pressed && !b.held) b.down = true;
    if (!pressed && b.held) b.up = true;
    b.held = pressed;
}

void Input::SetKey(Key k, bool pressed) {
    ButtonState& s = _keys[Index(k)];
    if (pressed && !s.held) s.down = true;
    if (!pressed && s.held) s.up = true;
    s.held = pressed;
}

Touch* Input::FindTouch(int64_t fingerId) {
    for (auto& t : _touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

void Input::TouchDown(int64_t fingerId, glm::vec2 position) {
    if (Touch* t = FindTouch(fingerId)) {
        t->position = position;
        t->phase = TouchPhase::Began;
        return;
    }
    _touches.push_back({fingerId, position, TouchPhase::Began});
}

void Input::TouchMove(int64_t fingerId, glm::vec2 position) {
    if (Touch* t = FindTouch(fingerId)) {
        t->position = position;
        // A touch that began this frame stays "began" so the press is never lost.
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
    }
}

void Input::TouchUp(int64_t fingerId, glm::vec2 position, bool canceled) {
    if (Touch* t = FindTouch(fingerId)) {
        t->position = position;
        t->phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    }
}

void Input::Reset() {
    _mouse = {};
    _keys = {};
    _mousePosition = {0.f, 0.f};
    _touches.clear();
    _quit = false;
}

}  // namespace eng
