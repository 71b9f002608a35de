// Browser backend over emscripten/html5.h and WebGL2: the page's canvas, its events and the animation-frame loop.
//
// The canvas fills the window; its drawing buffer is its CSS size times a pixel ratio, checked every frame so a
// resize, an orientation change or a zoom is followed at once. The ratio is the device's, capped at 2 (a third
// more pixels than that cost a phone's GPU much and show little), and stepped down towards 1 while the frames
// cannot keep 60 a second (ResolutionScaler). Pointer input comes through WebPointer (the browser's pointer events,
// every coalesced move included); positions reach Input in drawing-buffer pixels with the origin at the
// bottom-left, as the desktop backend gives them.
//
// Events arrive between frames; the frame's "this frame" flags are cleared right after a frame, so whatever
// happens before the next one belongs to it. The loop is the browser's requestAnimationFrame (no ASYNCIFY):
// RunPlatform hands the callback over and returns to the browser, leaving main()'s objects in place.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"
#include "engine/core/ResolutionScaler.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/platform/web/WebAssetFetch.h"
#include "engine/platform/web/WebPage.h"
#include "engine/platform/web/WebPointer.h"
#include "engine/platform/web/WebSafeArea.h"

namespace eng {
namespace {

constexpr const char* CanvasId = "#canvas";

struct Loop {
    PlatformConfig config;
    FrameCallback frame;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    double lastMs = 0.0;
    int frames = 0;
    bool running = false;
    int exitStatus = 0;
    bool exitRequested = false;
    ResolutionScaler resolution;
};

Loop& State() {
    static Loop loop;
    return loop;
}

Key MapKey(const char* code) {
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == 0)
        return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
    if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == 0)
        return static_cast<Key>(static_cast<int>(Key::Num0) + (code[5] - '0'));
    struct Named {
        const char* code;
        Key key;
    };
    static constexpr Named Names[] = {
        {"Escape", Key::Escape},
        {"Enter", Key::Return},
        {"NumpadEnter", Key::Return},
        {"Space", Key::Space},
        {"Backspace", Key::Backspace},
        {"Tab", Key::Tab},
        {"ArrowLeft", Key::Left},
        {"ArrowRight", Key::Right},
        {"ArrowUp", Key::Up},
        {"ArrowDown", Key::Down},
        {"F1", Key::F1},
        {"F2", Key::F2},
        {"F12", Key::F12},
    };
    for (const Named& n : Names)
        if (std::strcmp(code, n.code) == 0) return n.key;
    return Key::Unknown;
}

// Sizes the drawing buffer to the canvas's CSS size times the pixel ratio and tells Screen.
void FitCanvas() {
    double cssW = 0.0, cssH = 0.0;
    emscripten_get_element_css_size(CanvasId, &cssW, &cssH);
    if (cssW < 1.0 || cssH < 1.0) return;  // not laid out yet (or display: none)
    ResolutionScaler& resolution = State().resolution;
    const float device = static_cast<float>(emscripten_get_device_pixel_ratio());
    if (device != resolution.DeviceRatio()) resolution.Reset(device);
    const float ratio = resolution.Ratio();
    const int w = static_cast<int>(cssW * ratio + 0.5);
    const int h = static_cast<int>(cssH * ratio + 0.5);
    int bw = 0, bh = 0;
    emscripten_get_canvas_element_size(CanvasId, &bw, &bh);
    if (bw != w || bh != h) {
        emscripten_set_canvas_element_size(CanvasId, w, h);
        resolution.Pause();  // a new size's first frames are not its pace
    }
    Screen::SetSize(w, h, static_cast<int>(cssW + 0.5), static_cast<int>(cssH + 0.5));
    // The safe area changes as the phone turns (a new size) or the page's style changes: read at once on a new
    // size and twice a second otherwise (reading the style every frame would cost a style pass each frame).
    static int lastW = 0, lastH = 0, sinceRead = 0;
    if (w != lastW || h != lastH || ++sinceRead >= 30) {
        lastW = w;
        lastH = h;
        sinceRead = 0;
        const SafeInsets css = WebSafeArea::ReadCssPixels();
        const float px = static_cast<float>(w) / static_cast<float>(cssW);
        const float py = static_cast<float>(h) / static_cast<float>(cssH);
        Screen::SetInsets({css.Left * px, css.Top * py, css.Right * px, css.Bottom * py});
    }
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) WebPage::UnlockAudio();
    const Key k = MapKey(e->code);
    if (k == Key::Unknown) return EM_FALSE;
    if (!e->repeat) Input::SetKey(k, type == EMSCRIPTEN_EVENT_KEYDOWN);
    // Keep the browser's own keys (F12, Tab) working; stop space and arrows from scrolling.
    return k == Key::Space || k == Key::Up || k == Key::Down || k == Key::Left || k == Key::Right;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    const bool visible = !e->hidden;
    // A hidden page may be closed without another word: what was asked to be saved is saved now.
    if (!visible) Settings::FlushPendingSave();
    WebPage::SetAudioSuspended(!visible);
    if (State().config.visibilityChanged) State().config.visibilityChanged(visible);
    // Time away is not time played: the first frame back starts a fresh clock.
    if (visible) State().lastMs = 0.0;
    State().resolution.Pause();
    return EM_FALSE;
}

// The page's window lost the keyboard focus to another window or frame (blur), or got it back.
EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void*) {
    if (State().config.focusChanged) State().config.focusChanged(type == EMSCRIPTEN_EVENT_FOCUS);
    return EM_FALSE;
}

void StopLoop(bool notify = true);

// The browser took the GL context away (a GPU reset, too many pages). Everything on the GPU is gone and the engine
// does not rebuild it, so the game pauses, falls silent and the page asks for a reload.
EM_BOOL OnContextLost(int, const void*, void*) {
    Log::Error(App::Tagged("the WebGL context was lost; the page has to be reloaded"));
    WebPage::SetAudioSuspended(true);
    if (State().config.visibilityChanged) State().config.visibilityChanged(false);
    WebPage::ShowError("The graphics were lost. Reload the page to play on.");
    StopLoop(false);
    return EM_TRUE;
}

void RegisterEvents() {
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    WebPointer::Install(CanvasId);
    emscripten_set_blur_callback(window, nullptr, EM_TRUE, OnFocus);
    emscripten_set_focus_callback(window, nullptr, EM_TRUE, OnFocus);
    emscripten_set_keydown_callback(window, nullptr, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(window, nullptr, EM_TRUE, OnKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
    emscripten_set_webglcontextlost_callback(CanvasId, nullptr, EM_TRUE, OnContextLost);
}

// The page makes the canvas's context while the game downloads (page.js), and a canvas's second request returns
// the first context whatever it asks; so a context made with other attributes than these is said out loud.
void WarnIfOtherAttributes(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context, const EmscriptenWebGLContextAttributes& asked) {
    EmscriptenWebGLContextAttributes got;
    if (emscripten_webgl_get_context_attributes(context, &got) != EMSCRIPTEN_RESULT_SUCCESS) return;
    const bool same = got.alpha == asked.alpha && got.depth == asked.depth && got.stencil == asked.stencil &&
                      got.antialias == asked.antialias && got.premultipliedAlpha == asked.premultipliedAlpha &&
                      got.preserveDrawingBuffer == asked.preserveDrawingBuffer;
    if (!same)
        Log::Warning(
            App::Tagged("the WebGL context was made with other attributes than the game asks for (alpha, "
                        "depth, stencil, antialias, premultipliedAlpha, preserveDrawingBuffer)"));
}

bool OpenContext(const PlatformConfig& config) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    attrs.preserveDrawingBuffer = EM_FALSE;
    // The renderer keeps to core WebGL 2; switching on every extension the browser offers costs tens of
    // milliseconds before the first frame (a software rasteriser's list is long).
    attrs.enableExtensionsByDefault = EM_FALSE;
    for (bool antialias : {config.msaaSamples > 0, false}) {
        attrs.antialias = antialias ? EM_TRUE : EM_FALSE;
        State().context = emscripten_webgl_create_context(CanvasId, &attrs);
        if (State().context > 0) {
            if (!antialias && config.msaaSamples > 0)
                Log::Warning(App::Tagged("no antialiased WebGL2 context available; drawing without anti-aliasing"));
            WarnIfOtherAttributes(State().context, attrs);
            emscripten_webgl_make_context_current(State().context);
            return true;
        }
        if (!antialias) break;
    }
    Log::Error(App::Tagged("cannot open a WebGL2 context; this browser cannot show the game"));
    WebPage::ShowError("This browser cannot show the game: WebGL 2 is not available.");
    return false;
}

void StopLoop(bool notify) {
    Loop& s = State();
    if (!s.running) return;
    s.running = false;
    emscripten_cancel_main_loop();
    if (notify) WebPage::NotifyExit(s.exitStatus);
}

void Tick() {
    Loop& s = State();
    if (s.exitRequested) {
        StopLoop();
        return;
    }
    const double now = emscripten_get_now();
    const double intervalMs = s.lastMs > 0.0 ? now - s.lastMs : 0.0;
    float dt = s.lastMs > 0.0 ? static_cast<float>(intervalMs / 1000.0) : 1.f / 60.f;
    s.lastMs = now;
    // A fixed-step run is paced by its checks, not by the screen: its resolution stays put.
    if (!s.config.fixedStep && s.resolution.Frame(intervalMs)) {
        char line[128];
        std::snprintf(line, sizeof line, "drawing at %.2fx the page's pixels (median frame %.1f ms)",
                      static_cast<double>(s.resolution.Ratio()), s.resolution.LastMedianMs());
        Log::Info(App::Tagged(line));
    }
    if (s.config.fixedStep) dt = 1.f / 60.f;
    if (dt > MaxFrameDelta) dt = MaxFrameDelta;
    if (dt < 0.f) dt = 0.f;

    FitCanvas();
    const bool go = s.frame(dt);
    ++s.frames;
    if (s.frames == 1) {
        WebPage::NotifyFirstFrame();
        WebAssetFetch::FirstFrameDrawn();
    }
    // Events that arrive before the next frame belong to it.
    Input::BeginFrame();
    if (!go || s.exitRequested || (s.config.maxFrames > 0 && s.frames >= s.config.maxFrames)) StopLoop();
}

}  // namespace

// The page covers the game with a prompt of its own (a phone held sideways): a running game pauses, as for a
// hidden page; the player resumes it from the pause screen.
extern "C" EMSCRIPTEN_KEEPALIVE void eng_page_covered(int covered) {
    if (covered && State().running && State().config.visibilityChanged) State().config.visibilityChanged(false);
}

void RequestExit(int status) {
    State().exitStatus = status;
    State().exitRequested = true;
}

void ShowLoading(float fraction) {
    WebPage::ShowLoading(fraction);
}
void HideLoading() {
    WebPage::ShowLoading(-1.f);
}

int RunPlatform(const PlatformConfig& config, FrameCallback frame) {
    if (config.starting) config.starting();
    Loop& s = State();
    s.config = config;
    s.frame = std::move(frame);
    s.frames = 0;
    s.exitRequested = false;
    s.exitStatus = 0;
    s.lastMs = 0.0;
    s.resolution.Reset(static_cast<float>(emscripten_get_device_pixel_ratio()));
    WebPage::Install();
    WebAssetFetch::Install();
    if (!OpenContext(config)) return 1;

    int screenW = 0, screenH = 0;
    WebPage::ScreenSize(screenW, screenH);
    const float ratio = static_cast<float>(emscripten_get_device_pixel_ratio());
    Screen::SetDisplay(static_cast<int>(screenW * ratio), static_cast<int>(screenH * ratio), 96.f * ratio);
    FitCanvas();
    RegisterEvents();
    if (config.contextReady) config.contextReady();
    Input::BeginFrame();

    s.running = true;
    // The browser's animation frame drives the loop. With simulate_infinite_loop the call does not come back:
    // the browser's event loop takes over and main()'s locals (the scene, the renderer) stay where they are.
    emscripten_set_main_loop(Tick, 0, EM_TRUE);
    return 0;
}

}  // namespace eng
#endif
