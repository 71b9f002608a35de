#pragma once
// The window as the game sees it: drawable size in pixels, the window size in screen units, the display's
// resolution and dots per inch, and the safe area. Written by the platform backend each frame.
namespace eng {

// How far in from each edge of the window (drawable pixels) nothing that must be seen or touched may lie: a
// phone's notch, rounded corners or home bar. Zero where the window has no such bands (the desktop).
struct SafeInsets {
    float Left = 0.f, Top = 0.f, Right = 0.f, Bottom = 0.f;
    bool operator==(const SafeInsets&) const = default;
};

class Screen {
public:
    static int Width() { return _width; }
    static int Height() { return _height; }
    static int WindowWidth() { return _windowWidth; }
    static int WindowHeight() { return _windowHeight; }
    static int DisplayWidth() { return _displayWidth; }
    static int DisplayHeight() { return _displayHeight; }
    static float Dpi() { return _dpi; }
    static const SafeInsets& Insets() { return _insets; }

    static void SetSize(int drawableWidth, int drawableHeight, int windowWidth, int windowHeight) {
        _width = drawableWidth;
        _height = drawableHeight;
        _windowWidth = windowWidth;
        _windowHeight = windowHeight;
    }
    static void SetDisplay(int width, int height, float dpi) {
        _displayWidth = width;
        _displayHeight = height;
        _dpi = dpi;
    }

    // Negative insets count as 0, and insets that would leave less than a pixel are trimmed to leave one.
    static void SetInsets(SafeInsets insets);

private:
    static inline int _width = 540, _height = 960;
    static inline int _windowWidth = 540, _windowHeight = 960;
    static inline int _displayWidth = 0, _displayHeight = 0;
    static inline float _dpi = 96.f;
    static inline SafeInsets _insets{};
};

inline void Screen::SetInsets(SafeInsets insets) {
    const auto clampPair = [](float& a, float& b, int span) {
        a = a > 0.f ? a : 0.f;
        b = b > 0.f ? b : 0.f;
        const float room = static_cast<float>(span) - 1.f;
        if (a + b > room && a + b > 0.f) {
            const float k = (room > 0.f ? room : 0.f) / (a + b);
            a *= k;
            b *= k;
        }
    };
    clampPair(insets.Left, insets.Right, _width);
    clampPair(insets.Top, insets.Bottom, _height);
    _insets = insets;
}

}  // namespace eng
