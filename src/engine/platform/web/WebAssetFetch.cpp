#ifdef __EMSCRIPTEN__
#include "engine/core/AppInfo.h"
#include "engine/platform/web/WebAssetFetch.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <deque>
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
    Assets::FetchDone done;
};

std::deque<Pending> g_queue;
bool g_busy = false;
bool g_released = false;
std::string g_url;  // of the transfer in flight (emscripten_fetch keeps only a pointer to it)

void StartNext();

void Finished(emscripten_fetch_t* fetch, bool ok) {
    Pending p = std::move(g_queue.front());
    g_queue.pop_front();
    std::optional<std::string> bytes;
    if (ok && fetch->status == 200 && fetch->data)
        bytes.emplace(fetch->data, static_cast<size_t>(fetch->numBytes));
    else {
        Log::Warning(App::Tagged("could not fetch ") + g_url + " (HTTP " + std::to_string(fetch->status) + ")");
        WebPage::NotifyFetchFailed(g_url);
    }
    emscripten_fetch_close(fetch);
    g_busy = false;
    p.done(std::move(bytes));
    StartNext();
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

void StartNext() {
    if (g_busy || !g_released || g_queue.empty()) return;
    g_busy = true;
    g_url = UrlOf(g_queue.front().file);
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = OnSuccess;
    attr.onerror = OnError;
    emscripten_fetch(&attr, g_url.c_str());
}

void Enqueue(const std::string& file, Assets::FetchDone done) {
    for (Pending& p : g_queue)
        if (p.file == file) {
            // Asked twice: both callers hear of the one transfer.
            Assets::FetchDone first = std::move(p.done);
            p.done = [first = std::move(first), done = std::move(done)](std::optional<std::string> bytes) {
                first(bytes);
                done(std::move(bytes));
            };
            return;
        }
    g_queue.push_back({file, std::move(done)});
    StartNext();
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
    StartNext();
}

}  // namespace eng
#endif
