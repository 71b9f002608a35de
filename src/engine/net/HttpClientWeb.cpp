// The web half of HttpClient: the browser's fetch through emscripten_fetch. The browser runs the transfer and calls
// back between frames, so polling has nothing to do.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "engine/net/HttpClient.h"

namespace eng {
namespace {

// Header texts in the form emscripten_fetch reads them: name, value, ..., null. Kept until the fetch ends.
struct Transfer {
    std::vector<std::string> strings;
    std::vector<const char*> pointers;
    HttpRequest* request = nullptr;
    std::string* response = nullptr;
};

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
        delete t;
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
    auto* t = new Transfer();
    t->request = request.get();
    t->response = &request->_response;
    for (const std::string& line : request->_headerLines) {
        const size_t colon = line.find(':');
        t->strings.push_back(line.substr(0, colon));
        t->strings.push_back(colon + 2 <= line.size() ? line.substr(colon + 2) : std::string());
    }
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
        delete t;
        return false;
    }
    return true;
}

void HttpClient::PollTransfers() {}

}  // namespace eng
#endif
