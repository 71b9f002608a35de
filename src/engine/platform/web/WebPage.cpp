#ifdef __EMSCRIPTEN__
#include "engine/platform/web/WebPage.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "engine/core/AppInfo.h"
#include "engine/core/Settings.h"

namespace eng {
namespace {

// OpenAL's contexts (one AudioContext each) live in the runtime's AL object.
// The JavaScript inside EM_JS is not C++: clang-format would break "===" apart.
// clang-format off
EM_JS(void, eng_page_audio, (int resume, int fromGesture), {
    var state = Module.engPageAudio || (Module.engPageAudio = {unlocked : false, hidden : false});
    if (fromGesture) state.unlocked = true;
    if (!resume) state.hidden = true;
    else if (!fromGesture) state.hidden = false;
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
        var ac = AL.contexts[id] && AL.contexts[id].audioCtx;
        if (!ac) continue;
        try {
            if (!resume) {
                if (ac.state === 'running') ac.suspend();
            } else if (state.unlocked && !state.hidden && ac.state !== 'running') {
                ac.resume();
            }
        } catch (e) {
        }
    }
});
// clang-format on

// Lets the page (and its tests) read the state of the game's audio contexts: "running", "suspended", ...
// A page that is left (closed, navigated away, put in the back-forward cache) writes what was asked to be saved.
// clang-format off
EM_JS(void, eng_page_install, (), {
    window.addEventListener('pagehide', function() { _eng_web_page_leaving(); });
    Module.engPageAudioStates = function() {
        var out = [];
        if (typeof AL === 'undefined' || !AL.contexts) return out;
        for (var id in AL.contexts)
            if (AL.contexts[id] && AL.contexts[id].audioCtx) out.push(AL.contexts[id].audioCtx.state);
        return out;
    };
});

EM_JS(void, eng_page_call, (const char* hook, int value, const char* logPrefix), {
    var name = UTF8ToString(hook);
    if (typeof Module[name] === 'function') {
        try {
            Module[name](value);
        } catch (e) {
            console.error(UTF8ToString(logPrefix) + 'page hook ' + name + ' failed: ' + e);
        }
    }
});

EM_JS(void, eng_page_fetch_failed, (const char* url), {
    if (typeof Module.engPageFetchFailed === 'function') Module.engPageFetchFailed(UTF8ToString(url));
});

EM_JS(void, eng_page_error, (const char* message), {
    var text = UTF8ToString(message);
    if (typeof Module.engPageShowError === 'function') Module.engPageShowError(text);
});

// The page's published name of a file beside it (Module.locateFile, the runtime's own hook), or the name itself.
EM_JS(char*, eng_page_locate, (const char* name), {
    var path = UTF8ToString(name);
    var located = path;
    if (typeof Module.locateFile === 'function') {
        try { located = Module.locateFile(path, "") || path; } catch (e) { located = path; }
    }
    var n = lengthBytesUTF8(located) + 1;
    var p = _malloc(n);
    stringToUTF8(located, p, n);
    return p;
});

EM_JS(int, eng_page_screen, (int which), {
    var s = window.screen || {};
    return (which ? s.height : s.width) | 0;
});
// clang-format on

}  // namespace

void WebPage::Install() {
    eng_page_install();
}
void WebPage::UnlockAudio() {
    eng_page_audio(1, 1);
}
void WebPage::SetAudioSuspended(bool suspended) {
    eng_page_audio(suspended ? 0 : 1, 0);
}
void WebPage::NotifyFirstFrame() {
    eng_page_call("engPageFirstFrame", 0, App::Info().LogPrefix.c_str());
}
void WebPage::NotifyExit(int status) {
    eng_page_call("engPageExit", status, App::Info().LogPrefix.c_str());
}
void WebPage::ShowLoading(float fraction) {
    eng_page_call("engPageLoading", fraction < 0.f ? -1 : static_cast<int>(fraction * 100.f + 0.5f),
                  App::Info().LogPrefix.c_str());
}
void WebPage::NotifyFetchFailed(const std::string& url) {
    eng_page_fetch_failed(url.c_str());
}
void WebPage::ShowError(const char* message) {
    eng_page_error(message);
}
std::string WebPage::Locate(const std::string& name) {
    char* located = eng_page_locate(name.c_str());
    std::string out = located ? located : name;
    std::free(located);
    return out;
}
void WebPage::ScreenSize(int& width, int& height) {
    width = eng_page_screen(0);
    height = eng_page_screen(1);
}

}  // namespace eng

extern "C" EMSCRIPTEN_KEEPALIVE void eng_web_page_leaving() {
    eng::Settings::FlushPendingSave();
}
#endif
