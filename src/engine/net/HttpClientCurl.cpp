// The desktop half of HttpClient: libcurl's multi interface, advanced by curl_multi_perform, which never waits.
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>

#include <algorithm>

#include "engine/core/AppInfo.h"
#include "engine/net/HttpClient.h"

namespace eng {
namespace {

// What one transfer needs besides the request: the easy handle, its header list and its error text.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest* request = nullptr;
    std::string* response = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
};

CURLM* g_multi = nullptr;

void Release(Transfer* t) {
    if (g_multi && t->easy) curl_multi_remove_handle(g_multi, t->easy);
    if (t->easy) curl_easy_cleanup(t->easy);
    curl_slist_free_all(t->headers);
    delete t;
}

// Ends libcurl cleanly when the process exits, abandoning whatever is still in flight.
struct CurlAtExit {
    std::vector<Transfer*> live;
    ~CurlAtExit() {
        for (Transfer* t : live) Release(t);
        if (g_multi) {
            curl_multi_cleanup(g_multi);
            curl_global_cleanup();
        }
        g_multi = nullptr;
    }
} g_atExit;

bool EnsureMulti() {
    if (g_multi) return true;
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
    g_multi = curl_multi_init();
    if (!g_multi) curl_global_cleanup();
    return g_multi != nullptr;
}

size_t Receive(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    const size_t room = HttpRequest::MaxResponseBytes - std::min(HttpRequest::MaxResponseBytes, t->response->size());
    t->response->append(data, std::min(bytes, room));
    return bytes;  // the rest is read and dropped
}

}  // namespace

bool HttpClient::Start(const std::shared_ptr<HttpRequest>& request) {
    if (!EnsureMulti()) return false;
    auto* t = new Transfer();
    t->request = request.get();
    t->response = &request->_response;
    t->easy = curl_easy_init();
    if (!t->easy) {
        Release(t);
        return false;
    }
    for (const std::string& line : request->_headerLines) t->headers = curl_slist_append(t->headers, line.c_str());
    // No "Expect: 100-continue" round trip before the body.
    t->headers = curl_slist_append(t->headers, "Expect:");

    CURL* e = t->easy;
    bool ok = true;
    auto set = [&](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(curl_easy_setopt(e, CURLOPT_URL, request->_url.c_str()));
    set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L));
    set(curl_easy_setopt(e, CURLOPT_POST, 1L));
    set(curl_easy_setopt(e, CURLOPT_POSTFIELDS, request->_body.data()));
    set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request->_body.size())));
    set(curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers));
    set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, request->_timeoutMs));
    set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, request->_timeoutMs));
    set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(e, CURLOPT_USERAGENT, App::Info().UserAgent.c_str()));
    set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Receive));
    set(curl_easy_setopt(e, CURLOPT_WRITEDATA, t));
    set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText));
    set(curl_easy_setopt(e, CURLOPT_PRIVATE, t));
    // Certificates and host names are checked (libcurl's default, stated so that it stays that way).
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
    if (!ok || curl_multi_add_handle(g_multi, e) != CURLM_OK) {
        curl_easy_cleanup(e);
        t->easy = nullptr;
        Release(t);
        return false;
    }
    request->_backend = t;
    g_atExit.live.push_back(t);
    return true;
}

void HttpClient::PollTransfers() {
    if (!g_multi) return;
    int running = 0;
    curl_multi_perform(g_multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(g_multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
        if (!t) continue;
        const CURLcode result = message->data.result;
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        std::string error;
        if (result != CURLE_OK)
            error = t->errorText[0] ? t->errorText : curl_easy_strerror(result);
        else if (status < 200 || status >= 300)
            error = "HTTP status " + std::to_string(status);
        HttpRequest* request = t->request;
        auto& live = g_atExit.live;
        live.erase(std::remove(live.begin(), live.end(), t), live.end());
        Release(t);  // message points into the handle: nothing reads it after this
        Finish(request, static_cast<int>(status), std::move(error));
    }
}

}  // namespace eng
#endif
