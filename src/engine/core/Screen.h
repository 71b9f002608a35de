#pragma once
// The window as the game sees it: drawable size in pixels, the window size in screen units, the display's
// resolution and dots per inch. Written by the platform backend each frame.
namespace eng {

class Screen {
public:
    static int Width() { return _width; }
    static int Height() { return _height; }
    static int WindowWidth() { return _windowWidth; }
    static int WindowHeight() { return _windowHeight; }
    static int DisplayWidth() { return _displayWidth; }
    static int DisplayHeight() { return _displayHeight; }
    static float Dpi() { return _dpi; }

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

private:
    static inline int _width = 540, _height = 960;
    static inline int _windowWidth = 540, _windowHeight = 960;
    static inline int _displayWidth = 0, _displayHeight = 0;
    static inline float _dpi = 96.f;
};

}  // namespace eng
