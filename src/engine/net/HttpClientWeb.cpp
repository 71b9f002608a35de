// The web half of HttpClient: the browser's fetch through emscripten_fetch. The browser runs the transfer and calls
// back between frames, so polling has nothing to do.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/net/SparePool.h"

namespace eng {
namespace {

// Header texts in the form emscripten_fetch reads them: name, value, ..., null. Kept until the fetch ends.
struct Transfer {
    std::vector<std::string> strings;
    std::vector<const char*> pointers;
    HttpRequest* request = nullptr;
    std::string* response = nullptr;
};

// Transfers whose fetch has ended, kept for the next posts with their storage.
SparePool<Transfer, 8>& Spare() {
    static SparePool<Transfer, 8> spare;
    return spare;
}

Transfer* TakeTransfer() {
    return Spare().Take();
}

void Recycle(Transfer* t) {
    auto& spare = Spare();
    if (spare.Full()) {
        delete t;
        return;
    }
    t->request = nullptr;
    t->response = nullptr;
    spare.Keep(t);
}

}  // namespace

// Called back by the browser; `userData` is the transfer.
struct HttpClientWebCallbacks {
    static void Completed(emscripten_fetch_t* fetch, bool success) {
        auto* t = static_cast<Transfer*>(fetch->userData);
        const int status = fetch->status;
        if (fetch->data && fetch->numBytes > 0)
            t->response->assign(
                fetch->data, static_cast<size_t>(std::min<uint64_t>(fetch->numBytes, HttpRequest::MaxResponseBytes)));
        std::string error;
        if (!success) {
            if (status != 0)
                error = "HTTP status " + std::to_string(status);
            else
                error = fetch->statusText[0] ? fetch->statusText : "the request failed or timed out";
        }
        HttpRequest* request = t->request;
        emscripten_fetch_close(fetch);
        Recycle(t);
        HttpClient::Finish(request, status, std::move(error));
    }
    static void OnSuccess(emscripten_fetch_t* fetch) { Completed(fetch, true); }
    static void OnError(emscripten_fetch_t* fetch) { Completed(fetch, false); }
};

// The JavaScript inside EM_JS is not C++: clang-format would break "===" apart.
// clang-format off
EM_JS(int, eng_http_offline, (), {
    return typeof navigator !== 'undefined' && navigator.onLine === false ? 1 : 0;
});
// clang-format on

void HttpClient::Prepare() {}

bool HttpClient::Start(const std::shared_ptr<HttpRequest>& request) {
    // A browser that knows it is offline fails the request at once, rather than sending it into a console error.
    if (eng_http_offline()) return false;
    Transfer* t = TakeTransfer();
    t->request = request.get();
    t->response = &request->_response;
    // Written into the texts a reused transfer kept.
    const auto& lines = request->_headerLines;
    t->strings.resize(2 * lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const size_t colon = line.find(':');
        t->strings[2 * i].assign(line, 0, colon);
        if (colon + 2 <= line.size())
            t->strings[2 * i + 1].assign(line, colon + 2);
        else
            t->strings[2 * i + 1].clear();
    }
    t->pointers.clear();
    for (const std::string& s : t->strings) t->pointers.push_back(s.c_str());
    t->pointers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "POST");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.requestHeaders = t->pointers.data();
    attr.requestData = request->_body.data();
    attr.requestDataSize = request->_body.size();
    attr.timeoutMSecs = static_cast<unsigned long>(request->_timeoutMs);
    attr.userData = t;
    attr.onsuccess = HttpClientWebCallbacks::OnSuccess;
    attr.onerror = HttpClientWebCallbacks::OnError;
    request->_backend = t;
    if (!emscripten_fetch(&attr, request->_url.c_str()) && !request->_done) {
        request->_backend = nullptr;
        Recycle(t);
        return false;
    }
    return true;
}

void HttpClient::PollTransfers() {}

}  // namespace eng
#endif
