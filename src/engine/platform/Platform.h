#pragma once
// The platform loop: opens the window and GL ES 3 context, turns window and input events into Input and Screen
// state, and drives one frame callback per displayed frame. Each backend (sdl/, web/) implements RunPlatform; the
// browser's animation frame can drive the same callback, so a frame never blocks.
#include <functional>
#include <string>

namespace eng {

struct PlatformConfig {
    std::string title = "Tarrowick";
    int width = 540;  // window size in screen units
    int height = 960;
    bool headless = false;   // offscreen video driver and OpenAL's null device
    bool fixedStep = false;  // every frame advances exactly 1/60 s, frames back to back
    int maxFrames = 0;       // quit after this many frames (0: never)
    int msaaSamples = 2;
    // Called when the page or window is hidden (false) and shown again (true); the application pauses its game.
    // The web backend calls it from the browser's visibility event, between frames.
    std::function<void(bool visible)> visibilityChanged;
};

// The frame callback gets the unscaled length of the frame in seconds and returns false to end the loop.
using FrameCallback = std::function<bool(float unscaledDelta)>;

// Runs until the window closes, the callback returns false, maxFrames pass or RequestExit is called.
// Returns the process exit status.
int RunPlatform(const PlatformConfig& config, FrameCallback frame);

// Ends the loop after the current frame with this exit status.
void RequestExit(int status);

// Longest frame the clock will report; a stall (a dragged window, a breakpoint) must not fling objects across.
inline constexpr float MaxFrameDelta = 0.25f;

}  // namespace eng
