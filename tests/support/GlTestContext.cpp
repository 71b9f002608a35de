/*
 * Makes one hidden window with a GL ES 3.0 context on first use, then gives the same object to
 * later callers, current and at the size they ask for. A change of size replaces the window but
 * keeps the context, so textures and other GL objects survive it. The pixel readers read whichever
 * framebuffer is bound, so the default one must be bound to see the window's contents.
 */
#include "support/GlTestContext.h"

#include <cstdlib>

namespace testsupport {

GlTestContext* GlTestContext::Get(int width, int height) {
    // The static is initialised once, so a failure sticks: later calls return null without trying
    // again.
    static GlTestContext* instance = []() -> GlTestContext* {
        // Must come before SDL_Init, which reads it; the final 0 keeps a driver already chosen in
        // the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        auto* ctx = new GlTestContext();
        ctx->_window = SDL_CreateWindow("test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!ctx->_window) return nullptr;
        ctx->_context = SDL_GL_CreateContext(ctx->_window);
        if (!ctx->_context) return nullptr;
        ctx->_width = ctx->_height = 64;
        return ctx;
    }();
    if (!instance) return nullptr;
    SDL_GL_MakeCurrent(instance->_window, instance->_context);
    if (instance->_width != width || instance->_height != height) instance->Resize(width, height);
    glViewport(0, 0, width, height);
    return instance;
}

void GlTestContext::Resize(int width, int height) {
    // The offscreen driver keeps a window's surface at the size it was made with, so a new size is a new window
    // with the same context made current on it.
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // The old window is destroyed only once the context is current on the new one; otherwise it
    // stays and is resized in place.
    if (window && SDL_GL_MakeCurrent(window, _context) == 0) {
        SDL_DestroyWindow(_window);
        _window = window;
    } else {
        if (window) SDL_DestroyWindow(window);
        SDL_SetWindowSize(_window, width, height);
        SDL_GL_MakeCurrent(_window, _context);
    }
    _width = width;
    _height = height;
}

std::vector<uint8_t> GlTestContext::ReadPixels() const {
    std::vector<uint8_t> pixels(static_cast<size_t>(_width) * _height * 4);
    // Alignment 1 packs the rows without padding, so they fill the buffer exactly whatever
    // alignment was set before.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

GlTestContext::Rgba GlTestContext::Pixel(int x, int y) const {
    uint8_t p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace testsupport
