#pragma once
// The platform loop: opens the window and GL ES 3 context, turns window and input events into Input and Screen
// state, and drives one frame callback per displayed frame. Each backend (sdl/, web/) implements RunPlatform; the
// browser's animation frame can drive the same callback, so a frame never blocks.
#include <functional>
#include <string>

namespace eng {

struct PlatformConfig {
    std::string title;  // the window title; empty: AppInfo::Title
    int width = 540;    // window size in screen units
    int height = 960;
    bool headless = false;   // offscreen video driver and OpenAL's null device
    bool fixedStep = false;  // every frame advances exactly 1/60 s, frames back to back
    int maxFrames = 0;       // quit after this many frames (0: never)
    // Samples per pixel the window (or page canvas) itself is made with. The game sets 0 and has the renderer draw
    // into a multisampled target of its own instead (Renderer::SetWindowSamples), which reaches the screen resolved.
    int msaaSamples = 2;
    // Called when the page or window is hidden (false: minimised, hidden, another tab) and shown again (true); the
    // application pauses its game. Both backends call it between frames, and write any settings save still asked
    // for before the call (a hidden page may never come back).
    std::function<void(bool visible)> visibilityChanged;
    // Called when the window or page loses the keyboard focus to another window (false) and gets it back (true).
    std::function<void(bool focused)> focusChanged;
    // Called once before the window and its GL context are made, after the platform has set the process's
    // environment (the headless mode's audio driver): work the first frame needs and that needs neither can
    // begin here on threads of its own and overlap their making.
    std::function<void()> starting;
    // Called once the window (or the page's canvas), its GL context and the screen size exist, before the first
    // frame. In the browser it runs in the task that starts the game, whose GL commands reach the GPU process
    // when that task ends: work handed over here (programs to compile) goes on there during the first frame.
    std::function<void()> contextReady;
};

// The frame callback gets the unscaled length of the frame in seconds and returns false to end the loop.
using FrameCallback = std::function<bool(float unscaledDelta)>;

// Runs until the window closes, the callback returns false, maxFrames pass or RequestExit is called.
// Returns the process exit status.
int RunPlatform(const PlatformConfig& config, FrameCallback frame);

// Ends the loop after the current frame with this exit status.
void RequestExit(int status);

// The platform's loading bar over the game, at this fraction (0..1), while the game waits for files still on
// their way (the web page's downloads after its first frame); HideLoading takes it away. The desktop reads its
// files at once, never waits, and shows nothing.
void ShowLoading(float fraction);
void HideLoading();

// Longest frame the clock will report; a stall (a dragged window, a breakpoint) must not fling objects across.
inline constexpr float MaxFrameDelta = 0.25f;

}  // namespace eng
