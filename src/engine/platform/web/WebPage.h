#pragma once
// The page around the game: what the web backend asks of it beyond the canvas. The page script (web/page/page.js)
// answers through the Module object; each call is harmless when the page does not define the hook.
#include <string>

namespace eng {

class WebPage {
public:
    // Publishes the page's read-outs (Module.engPageAudioStates) once the runtime is up.
    static void Install();
    // Resumes the audio contexts (call from inside a user gesture: browsers start sound only then).
    static void UnlockAudio();
    // Stops every sound at once (the page was hidden) or lets it go on again (it came back, once unlocked).
    static void SetAudioSuspended(bool suspended);
    // The page hides its loading screen, notes the time and starts the deferred downloads (music).
    static void NotifyFirstFrame();
    // The loop has ended with this status (a diagnostic run that exits when done).
    static void NotifyExit(int status);
    // Shows the loading screen again with its bar at this fraction (0..1) while the game waits for downloads, or
    // hides it (a negative fraction).
    static void ShowLoading(float fraction);
    // A file fetched after the first frame could not be had (the page decides what the player is told).
    static void NotifyFetchFailed(const std::string& url);
    // Replaces the loading screen with an error message for the player.
    static void ShowError(const char* message);
    // Where a file beside the page is published: its hashed name when the page was published (web/make-dist.mjs).
    static std::string Locate(const std::string& name);
    // The screen's size in CSS pixels.
    static void ScreenSize(int& width, int& height);
};

}  // namespace eng
