#include "engine/core/HostEvents.h"

#include "engine/core/AppInfo.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace {
// The page's hook, when it has one; a failing listener is reported and never reaches the game.
// The JavaScript inside EM_JS is not C++: clang-format would break "!==" apart.
// clang-format off
EM_JS(void, eng_host_event, (const char* name, const char* detail, const char* logPrefix), {
    if (typeof Module.engPageHostEvent !== 'function') return;
    try { Module.engPageHostEvent(UTF8ToString(name), UTF8ToString(detail)); }
    catch (e) { console.error(UTF8ToString(logPrefix) + 'page event ' + UTF8ToString(name) + ' failed: ' + e); }
});
// clang-format on
}  // namespace
#endif

namespace eng {

void HostEvents::Send(const char* name, const std::string& detailJson) {
#ifdef __EMSCRIPTEN__
    eng_host_event(name, detailJson.c_str(), App::Info().LogPrefix.c_str());
#else
    (void)name;
    (void)detailJson;
#endif
}

}  // namespace eng
