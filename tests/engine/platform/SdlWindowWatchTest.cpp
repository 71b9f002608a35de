// The desktop window's events become one visibility or focus report per change, and a hidden window writes the
// settings save still asked for.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Settings.h"
#include "engine/platform/sdl/SdlWindowWatch.h"

using namespace eng;

TEST(SdlWindowWatchTest, EachChangeOfVisibilityOrFocusIsReportedOnce) {
    std::vector<std::string> seen;
    PlatformConfig config;
    config.visibilityChanged = [&](bool v) { seen.push_back(v ? "shown" : "hidden"); };
    config.focusChanged = [&](bool f) { seen.push_back(f ? "focus" : "blur"); };
    SdlWindowWatch watch(config);
    const auto send = [&](SDL_WindowEventID id) {
        SDL_WindowEvent e{};
        e.type = SDL_WINDOWEVENT;
        e.event = static_cast<Uint8>(id);
        watch.OnEvent(e);
    };
    send(SDL_WINDOWEVENT_SHOWN);  // already visible: nothing to tell
    send(SDL_WINDOWEVENT_FOCUS_LOST);
    send(SDL_WINDOWEVENT_MINIMIZED);
    // The window is already hidden by the minimize, so this must not add a second "hidden".
    send(SDL_WINDOWEVENT_HIDDEN);
    EXPECT_FALSE(watch.Visible());
    send(SDL_WINDOWEVENT_RESTORED);
    send(SDL_WINDOWEVENT_EXPOSED);
    send(SDL_WINDOWEVENT_FOCUS_GAINED);
    send(SDL_WINDOWEVENT_HIDDEN);
    send(SDL_WINDOWEVENT_SHOWN);
    // Nine events give six reports: the first SHOWN, the HIDDEN after MINIMIZED and the EXPOSED
    // after RESTORED change nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"blur", "hidden", "shown", "focus", "hidden", "shown"}));
}

TEST(SdlWindowWatchTest, HidingTheWindowWritesThePendingSave) {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("trw-watch-" + std::to_string(::getpid()) + ".json")).string();
    // Starting without a file means the value read back at the end can only come from this run's
    // save. The process id in the name keeps parallel runs apart.
    std::filesystem::remove(file);
    Settings::Open(file);
    Settings::SetInt("TRW_Lang", 2);
    Settings::RequestSave();
    PlatformConfig config;
    SdlWindowWatch watch(config);
    SDL_WindowEvent e{};
    e.type = SDL_WINDOWEVENT;
    e.event = SDL_WINDOWEVENT_MINIMIZED;
    // The test never saves by itself, so the write has to come from this event.
    watch.OnEvent(e);
    EXPECT_FALSE(Settings::SavePending());
    // Opening the file again makes the check depend on what was written, and the default of -1
    // would show a missing key.
    Settings::Open(file);
    EXPECT_EQ(Settings::GetInt("TRW_Lang", -1), 2);
    Settings::Open("");
    std::filesystem::remove(file);
}
