/*
 * Makes a hidden 540 by 960 window and its GL context once per process; later calls return the
 * first result, so a failure is not retried.
 */
#include "support/OffscreenGl.h"

#include <SDL2/SDL.h>

#include <cstdlib>

namespace benchsupport {

bool OpenOffscreenGl() {
    static const bool ok = [] {
        // The final 0 keeps a driver already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_Window* w = SDL_CreateWindow("bench", 0, 0, 540, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!w) return false;
        SDL_GLContext c = SDL_GL_CreateContext(w);
        return c && SDL_GL_MakeCurrent(w, c) == 0;
    }();
    return ok;
}

}  // namespace benchsupport
