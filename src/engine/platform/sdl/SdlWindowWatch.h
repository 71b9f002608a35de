#pragma once
// The desktop window's visibility and keyboard focus, from SDL's window events, reported to the application's
// callbacks once per change: minimised or hidden, and back; focus lost to another window, and back. Before a
// hidden report any settings save still asked for is written, since a hidden window may be closed from outside.
#include <SDL2/SDL_events.h>

#include "engine/platform/Platform.h"

namespace eng {

class SdlWindowWatch {
public:
    explicit SdlWindowWatch(const PlatformConfig& config) : _config(config) {}

    void OnEvent(const SDL_WindowEvent& event);
    bool Visible() const { return _visible; }
    bool Focused() const { return _focused; }

private:
    void SetVisible(bool visible);
    void SetFocused(bool focused);

    const PlatformConfig& _config;
    bool _visible = true;
    bool _focused = true;
};

}  // namespace eng
