#pragma once
// Pointer and keyboard state of the current frame, filled by the platform backend (or by tests).
// Positions are in drawable pixels with the origin at the bottom-left corner of the window, y up.
//
// Beside the state at the end of the frame, every pointer event of the frame is kept in the order it happened
// (PointerEvents): a press, each move while pressed, a release. A fast flick that starts and ends between two frames
// is all there, and so is a click whose press and release fall in one frame. The writers below record the events
// themselves, so a backend (or a test) only reports what the device did.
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
    uint32_t press = 0;  // the number of the press that put this finger down (see PointerEvent::Press)
};

enum class PointerPhase : uint8_t { Down, Move, Up, Cancel };
enum class PointerSource : uint8_t { Mouse, Touch };

// One thing the pointer did. Only the mouse's primary button makes mouse events; its moves are recorded while it is
// held. Every press (a button or a finger going down) gets a new number, which its moves and its release carry.
struct PointerEvent {
    PointerSource Source = PointerSource::Mouse;
    PointerPhase Phase = PointerPhase::Down;
    glm::vec2 Position{0.f};
    int64_t FingerId = 0;  // the touch's finger (0 for the mouse)
    uint32_t Press = 0;
    // The first touch: no finger that went down earlier was still down when this happened. Always true for the mouse.
    bool Primary = true;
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
    // The pointer events of this frame, oldest first.
    static const std::vector<PointerEvent>& PointerEvents() { return _events; }
    // The number of the mouse's latest press of its primary button (0 before the first).
    static uint32_t MousePress() { return _mousePress; }

    // ---- what the backend (or a test) writes ----
    // Starts a new frame: "this frame" flags and the event list clear, ended touches drop, the rest become
    // stationary.
    static void BeginFrame();
    // The primary button (0) records a press or a release at the current mouse position.
    static void SetMouseButton(int button, bool pressed);
    // While the primary button is held, a new position records a move.
    static void SetMousePosition(glm::vec2 position);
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
    static bool IsFirstTouch(const Touch& t);
    static void Record(PointerSource source, PointerPhase phase, glm::vec2 position, int64_t finger, uint32_t press,
                       bool primary);

    static inline std::array<ButtonState, 3> _mouse{};
    static inline std::array<ButtonState, static_cast<size_t>(Key::Count)> _keys{};
    static inline glm::vec2 _mousePosition{0.f};
    static inline std::vector<Touch> _touches;
    static inline std::vector<PointerEvent> _events;
    static inline uint32_t _pressCount = 0;
    static inline uint32_t _mousePress = 0;
    static inline bool _quit = false;
};

}  // namespace eng
