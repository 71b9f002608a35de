#pragma once
// A real GL ES 3.0 context for rendering tests, on SDL's offscreen driver (Mesa, no display). One window is made
// on first use and kept for the whole test run; tests that need GL call GlTestContext::Get() and skip when it is
// not available.
#include <SDL2/SDL.h>
#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

namespace testsupport {

class GlTestContext {
public:
    // The shared context, made current; null when no GL ES 3 context could be made.
    static GlTestContext* Get(int width = 64, int height = 64);

    int Width() const { return _width; }
    int Height() const { return _height; }
    // Resizes the window (and so the default framebuffer) to width x height.
    void Resize(int width, int height);
    // RGBA pixels of the default framebuffer, bottom row first.
    std::vector<uint8_t> ReadPixels() const;
    // One pixel (x from the left, y from the bottom).
    struct Rgba {
        int r, g, b, a;
    };
    Rgba Pixel(int x, int y) const;

private:
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    int _width = 0;
    int _height = 0;
};

}  // namespace testsupport
