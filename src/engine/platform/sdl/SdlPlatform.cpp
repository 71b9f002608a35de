// Desktop backend over SDL2: window, GL ES 3.0 context, events, frame pacing.
#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/platform/sdl/SdlWindowWatch.h"

namespace eng {
namespace {
// Both are written by RequestExit and read by the loop in RunPlatform, which clears them just
// before its first frame.
int g_exitStatus = 0;
bool g_exitRequested = false;
// Start of the process as this program sees it (static initialisation), for the first-frame line.
const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();

// Letters and digits map by their distance from the first one, so SDLK_c, 2 past SDLK_a, becomes
// Key::A + 2. This holds only while Key lists A to Z and Num0 to Num9 in unbroken order.
// PumpEvents drops whatever comes out as Unknown.
Key MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    switch (k) {
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_F1:
            return Key::F1;
        case SDLK_F2:
            return Key::F2;
        case SDLK_F12:
            return Key::F12;
        default:
            return Key::Unknown;
    }
}

// Plain handles with no destructor: OpenWindow fills them, and RunPlatform must destroy them
// itself, the context before the window.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// Runs once before contextReady and then in every frame after the events, so a resize needs no
// event of its own and the frame callback sees the current size.
void UpdateScreen(SDL_Window* window) {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    // Falls back to a scale of 1 when no drawable size is reported.
    if (dw <= 0 || dh <= 0) {
        dw = w;
        dh = h;
    }
    Screen::SetSize(dw, dh, w, h);
}

// Window coordinates (top-left origin, screen units) to drawable pixels with a bottom-left origin.
glm::vec2 ToPixels(float x, float y) {
    // A 540x960 window with a 1080x1920 drawable gives a scale of 2 both ways, so (100, 100)
    // becomes (200, 1720). A window size of 0 would divide by zero, hence the fallback to 1.
    const float sx = Screen::WindowWidth() > 0 ? static_cast<float>(Screen::Width()) / Screen::WindowWidth() : 1.f;
    const float sy = Screen::WindowHeight() > 0 ? static_cast<float>(Screen::Height()) / Screen::WindowHeight() : 1.f;
    return {x * sx, static_cast<float>(Screen::Height()) - y * sy};
}

// SDL gives finger positions as fractions of the window from its top left, so no window size is
// needed: (0.25, 0.25) on a 1080x1920 drawable is (270, 1440).
glm::vec2 FingerToPixels(float nx, float ny) {
    return {nx * static_cast<float>(Screen::Width()), (1.f - ny) * static_cast<float>(Screen::Height())};
}

bool OpenWindow(const PlatformConfig& config, Window& out) {
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // before either call.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // With msaaSamples at 2 this tries 2 samples, then 0. With 0 the first pass is already the
    // plain one, and the break below keeps it from being repeated.
    for (int samples : {config.msaaSamples, 0}) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        const std::string& title = config.title.empty() ? App::Info().Title : config.title;
        out.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                      config.height, flags);
        if (out.window) out.context = SDL_GL_CreateContext(out.window);
        if (out.context) {
            if (samples == 0 && config.msaaSamples > 0)
                Log::Warning(App::Tagged("no multisampled GL context available; drawing without anti-aliasing"));
            return true;
        }
        // The sample count is fixed with the window, so a window that got no context is thrown
        // away and the next try makes a new one.
        if (out.window) SDL_DestroyWindow(out.window);
        out.window = nullptr;
        if (samples == 0) break;
    }
    Log::Error(App::Tagged("cannot open a GL ES 3.0 window: ") + SDL_GetError());
    return false;
}

// Empties SDL's queue into Input and the window watch. It must run after Input::BeginFrame and
// before the frame callback, so that the callback sees these events as its own frame's.
void PumpEvents(SdlWindowWatch& window) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                Input::RequestQuit();
                break;
            case SDL_WINDOWEVENT:
                window.OnEvent(e.window);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as finger events
                // Left is 0 and right is 1; the middle button and any extra ones all share 2.
                const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                // The position goes first, so the press or release is registered where it happened
                // and not at the last motion event.
                Input::SetMousePosition(ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                Input::SetMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                Input::SetMousePosition(ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_FINGERDOWN:
                Input::TouchDown(e.tfinger.fingerId, FingerToPixels(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                Input::TouchMove(e.tfinger.fingerId, FingerToPixels(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                Input::TouchUp(e.tfinger.fingerId, FingerToPixels(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Auto-repeat of a held key is dropped, leaving one down and one up per press.
                if (e.key.repeat) break;
                if (Key k = MapKey(e.key.keysym.sym); k != Key::Unknown) Input::SetKey(k, e.type == SDL_KEYDOWN);
                break;
            default:
                break;
        }
    }
}
}  // namespace

// Only raises a flag: the loop tests it before starting a frame, so a call from inside the frame
// callback still lets that frame be swapped.
void RequestExit(int status) {
    g_exitStatus = status;
    g_exitRequested = true;
}

void ShowLoading(float) {}
void HideLoading() {}

int RunPlatform(const PlatformConfig& config, FrameCallback frame) {
    if (config.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // The last argument overwrites a value already in the environment. This has to precede
        // starting(), whose threads may open the audio device.
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    if (config.starting) config.starting();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(App::Tagged("cannot start SDL: ") + SDL_GetError());
        return 1;
    }
    Window win;
    if (!OpenWindow(config, win)) {
        SDL_Quit();
        return 1;
    }
    SDL_GL_MakeCurrent(win.window, win.context);
    // The offscreen driver accepts a swap interval but never waits, so headless runs pace themselves.
    const bool vsync = !config.fixedStep && !config.headless && SDL_GL_SetSwapInterval(1) == 0;
    // Fixed-step runs never ask for vsync above, and switch it off here so that a swap does not
    // hold them to the display's rate.
    if (config.fixedStep) SDL_GL_SetSwapInterval(0);

    SDL_DisplayMode mode{};
    float dpi = 96.f;
    const int display = SDL_GetWindowDisplayIndex(win.window);
    // A failed query leaves the display size at 0x0 and the density at 96; a window whose display
    // is unknown (a negative index) is taken to be on display 0.
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0) mode.w = mode.h = 0;
    if (SDL_GetDisplayDPI(display < 0 ? 0 : display, &dpi, nullptr, nullptr) != 0) dpi = 96.f;
    Screen::SetDisplay(mode.w, mode.h, dpi);
    UpdateScreen(win.window);
    if (config.contextReady) config.contextReady();

    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    // The clock starts after contextReady, so the time spent there is not counted in the first
    // frame's delta.
    Uint64 last = SDL_GetPerformanceCounter();
    int frames = 0;
    g_exitRequested = false;
    g_exitStatus = 0;
    SdlWindowWatch window(config);
    GLsync inFlight = nullptr;  // the previous frame's fence (fixed-step runs)
    while (!g_exitRequested) {
        Input::BeginFrame();
        PumpEvents(window);
        // Leaves before the callback runs, so a quit request gets no further frame.
        if (Input::QuitRequested()) break;
        UpdateScreen(win.window);

        const Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>((now - last) / frequency);
        last = now;
        if (config.fixedStep) dt = 1.f / 60.f;
        // A 2 s stall is reported as 0.25 s; the rest of that time is dropped, not carried into
        // the next frame, because last has already moved on.
        if (dt > MaxFrameDelta) dt = MaxFrameDelta;

        // A callback that returns false ends the loop without its frame being swapped or counted.
        if (!frame(dt)) break;
        SDL_GL_SwapWindow(win.window);
        // Back-to-back frames would queue work faster than a software renderer does it (gigabytes of queued
        // frames, screenshots many seconds late): at most one frame is left in flight, so the next is prepared
        // while this one is drawn, and none waits behind more than that.
        if (config.fixedStep) {
            // After frame 3 is swapped its fence is made, then the wait is on frame 2's fence, so
            // only frame 3 can still be unfinished when frame 4 begins.
            GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            if (inFlight) {
                glClientWaitSync(inFlight, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
                glDeleteSync(inFlight);
            }
            inFlight = drawn;
        }
        if (++frames == 1) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                  g_processStart);
            Log::Info(App::Tagged("first frame after ") + std::to_string(ms.count()) + " ms");
        }
        if (config.maxFrames > 0 && frames >= config.maxFrames) break;

        // Without vsync (headless, or a driver that refuses it), pace to the target frame rate; so too while the
        // window is minimised, where a swap may not wait.
        if ((!vsync || !window.Visible()) && !config.fixedStep && Time::TargetFrameRate() > 0) {
            // At a target of 60 the budget is 16.7 ms; with 10.2 ms spent since now was read, the
            // remaining 6.5 ms is cut to a 6 ms delay. A frame over budget gets no delay.
            const double budget = 1.0 / Time::TargetFrameRate();
            const double spent = (SDL_GetPerformanceCounter() - now) / frequency;
            if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
        }
    }
    // A change asked for in the last frame or between frames still reaches the store.
    Settings::FinishWrites();
    // The fence belongs to the context, so it goes while that is still current; then come the
    // context, its window and SDL itself.
    if (inFlight) glDeleteSync(inFlight);
    SDL_GL_DeleteContext(win.context);
    SDL_DestroyWindow(win.window);
    SDL_Quit();
    return g_exitStatus;
}

}  // namespace eng
