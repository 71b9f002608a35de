/*
 * Turns SDL's window events into two flags, visible and focused, and calls the application back
 * only when one changes; RunPlatform feeds it from its event pump and reads the visibility back to
 * pace its frames.
 */
#include "engine/platform/sdl/SdlWindowWatch.h"

#include "engine/core/Settings.h"

namespace eng {

void SdlWindowWatch::OnEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            SetVisible(false);
            break;
        // Window managers differ in what they send when a window comes back; any of these means it is seen.
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            SetVisible(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            SetFocused(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetFocused(true);
            break;
        default:
            break;
    }
}

// Being minimised and then hidden reports once, since the second event finds the flag already
// false. The flag changes before the callback, which therefore sees the new state.
void SdlWindowWatch::SetVisible(bool visible) {
    if (_visible == visible) return;
    _visible = visible;
    if (!visible) Settings::FinishWrites();
    if (_config.visibilityChanged) _config.visibilityChanged(visible);
}

void SdlWindowWatch::SetFocused(bool focused) {
    if (_focused == focused) return;
    _focused = focused;
    if (_config.focusChanged) _config.focusChanged(focused);
}

}  // namespace eng
