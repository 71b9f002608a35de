#ifdef __EMSCRIPTEN__
#include "engine/core/AppInfo.h"
#include "engine/platform/web/WebAssetFetch.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/platform/web/WebPage.h"

namespace eng {
namespace {

struct Pending {
    std::string file;
    std::string url;  // emscripten_fetch keeps only a pointer to it, so it lives here until the transfer ends
    Assets::FetchDone done;
};

// A few transfers at once: one alone leaves most of a slow link's round trips idle (dozens of small files come after
// the first frame), and a first game started early waits for its pictures. The browser keeps a handful of
// connections per host anyway.
constexpr size_t MaxInFlight = 4;

std::deque<Pending> g_waiting;
std::vector<std::unique_ptr<Pending>> g_inFlight;
bool g_released = false;

void StartMore();

void Finished(emscripten_fetch_t* fetch, bool ok) {
    auto* raw = static_cast<Pending*>(fetch->userData);
    std::unique_ptr<Pending> p;
    for (auto& slot : g_inFlight)
        if (slot.get() == raw) p = std::move(slot);
    std::erase(g_inFlight, nullptr);
    std::optional<std::string> bytes;
    if (ok && fetch->status == 200 && fetch->data)
        bytes.emplace(fetch->data, static_cast<size_t>(fetch->numBytes));
    else {
        Log::Warning(App::Tagged("could not fetch ") + raw->url + " (HTTP " + std::to_string(fetch->status) + ")");
        WebPage::NotifyFetchFailed(raw->url);
    }
    emscripten_fetch_close(fetch);
    if (p) p->done(std::move(bytes));
    StartMore();
}

void OnSuccess(emscripten_fetch_t* fetch) {
    Finished(fetch, true);
}
void OnError(emscripten_fetch_t* fetch) {
    Finished(fetch, false);
}

// "/assets/BGM/sky.ogg" is "assets/BGM/sky.ogg" beside the page, under the name the page published it as.
std::string UrlOf(const std::string& file) {
    const std::string root = Paths::DataFolder();
    std::string rel = file.rfind(root, 0) == 0 ? file.substr(root.size()) : file;
    while (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
    return WebPage::Locate("assets/" + rel);
}

// Sends the waiting requests, first asked first, while fewer than MaxInFlight are out.
void StartMore() {
    while (g_released && !g_waiting.empty() && g_inFlight.size() < MaxInFlight) {
        auto p = std::make_unique<Pending>(std::move(g_waiting.front()));
        g_waiting.pop_front();
        p->url = UrlOf(p->file);
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.onsuccess = OnSuccess;
        attr.onerror = OnError;
        attr.userData = p.get();
        Pending* raw = p.get();
        g_inFlight.push_back(std::move(p));
        emscripten_fetch(&attr, raw->url.c_str());
    }
}

// Asked twice: both callers hear of the one transfer (whether it is still waiting or already out).
bool JoinedExisting(Pending& p, const std::string& file, Assets::FetchDone& done) {
    if (p.file != file) return false;
    Assets::FetchDone first = std::move(p.done);
    p.done = [first = std::move(first), done = std::move(done)](std::optional<std::string> bytes) {
        first(bytes);
        done(std::move(bytes));
    };
    return true;
}

void Enqueue(const std::string& file, Assets::FetchDone done) {
    for (Pending& p : g_waiting)
        if (JoinedExisting(p, file, done)) return;
    for (auto& p : g_inFlight)
        if (JoinedExisting(*p, file, done)) return;
    g_waiting.push_back({file, {}, std::move(done)});
    StartMore();
}

}  // namespace

void WebAssetFetch::Install() {
    const std::string root = Paths::DataFolder();
    std::string list;
    std::vector<std::string> files;
    if (Paths::ReadFile(root + "/Deferred.txt", list)) {
        std::istringstream lines(list);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) files.push_back(root + "/" + line);
    }
    Assets::SetDeferred(std::move(files));
    Assets::SetFetcher(Enqueue);
}

void WebAssetFetch::FirstFrameDrawn() {
    g_released = true;
    StartMore();
}

}  // namespace eng
#endif
