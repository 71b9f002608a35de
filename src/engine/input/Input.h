#pragma once
// Pointer and keyboard state of the current frame, filled by the platform backend (or by tests).
// Positions are in drawable pixels with the origin at the bottom-left corner of the window, y up.
#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int64_t fingerId = 0;
    glm::vec2 position{0.f};
    TouchPhase phase = TouchPhase::Began;
};

enum class Key : uint8_t {
    Unknown,
    Escape,
    Return,
    Space,
    Backspace,
    Tab,
    Left,
    Right,
    Up,
    Down,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    F1,
    F2,
    F12,
    Count
};

// A button or key: pressed this frame, held, released this frame.
struct ButtonState {
    bool down = false, held = false, up = false;
};

class Input {
public:
    // ---- what the game reads ----
    static bool GetMouseButtonDown(int button) { return Valid(button) && _mouse[button].down; }
    static bool GetMouseButton(int button) { return Valid(button) && _mouse[button].held; }
    static bool GetMouseButtonUp(int button) { return Valid(button) && _mouse[button].up; }
    static glm::vec2 MousePosition() { return _mousePosition; }
    static int TouchCount() { return static_cast<int>(_touches.size()); }
    // Touch i of this frame (0 is the first finger still down or just lifted).
    static const Touch& GetTouch(int i) { return _touches.at(static_cast<size_t>(i)); }
    static bool GetKeyDown(Key k) { return _keys[Index(k)].down; }
    static bool GetKey(Key k) { return _keys[Index(k)].held; }
    static bool GetKeyUp(Key k) { return _keys[Index(k)].up; }
    static bool QuitRequested() { return _quit; }

    // ---- what the backend (or a test) writes ----
    // Starts a new frame: "this frame" flags clear, ended touches drop, the rest become stationary.
    static void BeginFrame();
    static void SetMouseButton(int button, bool pressed);
    static void SetMousePosition(glm::vec2 position) { _mousePosition = position; }
    static void SetKey(Key k, bool pressed);
    static void TouchDown(int64_t fingerId, glm::vec2 position);
    static void TouchMove(int64_t fingerId, glm::vec2 position);
    static void TouchUp(int64_t fingerId, glm::vec2 position, bool canceled = false);
    static void RequestQuit() { _quit = true; }
    static void Reset();

private:
    static bool Valid(int button) { return button >= 0 && button < 3; }
    static size_t Index(Key k) { return static_cast<size_t>(k); }
    static Touch* FindTouch(int64_t fingerId);

    static inline std::array<ButtonState, 3> _mouse{};
    static inline std::array<ButtonState, static_cast<size_t>(Key::Count)> _keys{};
    static inline glm::vec2 _mousePosition{0.f};
    static inline std::vector<Touch> _touches;
    static inline bool _quit = false;
};

}  // namespace eng
