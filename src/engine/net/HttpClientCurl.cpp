// The desktop half of HttpClient: libcurl's multi interface, run on one worker thread of the client's own. Name
// look-up, connecting, the TLS handshake and loading the certificate store all take time that no frame may wait
// for; on the worker they never touch the main thread, which only hands transfers over and collects the results.
// Each transfer's handle is made there too. libcurl's global start-up (which sets up the TLS library: 2 ms and
// thousands of allocations) stays on the main thread, before the worker exists, as libcurl requires: at start-up
// (HttpClient::Prepare), or else in the frame of the first request. Started on the worker it raced the process's
// exit (the TLS library's exit handlers ran while it was still starting). The library itself is opened by that
// start-up, not when the process starts (LibcurlOnDemand.cpp).
//
// Transfers are kept and reused: the main thread writes a post's address, headers and body into the storage a
// finished one kept, so handing one over allocates nothing there once warm; libcurl's handle is made and cleaned up
// on the worker, which is where libcurl allocates.
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/AppInfo.h"
#include "engine/net/HttpClient.h"
#include "engine/net/SparePool.h"

namespace eng {
namespace {

// One transfer. The main thread fills the request side and hands it over; from then until it comes back in the
// finished list only the worker touches it, and after that only the main thread again.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest* request = nullptr;  // dereferenced on the main thread only
    // What the worker makes the handle from.
    std::string url;
    std::vector<std::string> headerLines;
    long timeoutMs = 0;
    std::string userAgent;
    std::string caBundle;
    std::string body;
    std::string response;
    long status = 0;
    std::string error;
    char errorText[CURL_ERROR_SIZE] = {};
};

// Lets go of the transfer's libcurl handle and header list (the worker's, once it is done with them).
void ReleaseHandle(Transfer* t) {
    if (t->easy) curl_easy_cleanup(t->easy);
    t->easy = nullptr;
    curl_slist_free_all(t->headers);
    t->headers = nullptr;
}

void Release(Transfer* t) {
    ReleaseHandle(t);
    delete t;
}

// Transfers back from the worker, for the next posts (main thread only).
SparePool<Transfer, 8>& Spare() {
    static SparePool<Transfer, 8> spare;
    return spare;
}

Transfer* TakeTransfer() {
    return Spare().Take();
}

// Keeps a finished transfer's storage for the next post; a large body or answer is given back.
void Recycle(Transfer* t) {
    auto& spare = Spare();
    if (spare.Full()) return Release(t);
    ReleaseHandle(t);
    for (std::string* text : {&t->body, &t->response})
        if (text->capacity() > HttpRequest::KeptBytes) std::string().swap(*text);
    t->request = nullptr;
    t->response.clear();
    t->error.clear();
    t->status = 0;
    t->errorText[0] = 0;
    spare.Keep(t);
}

size_t Receive(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    const size_t room = HttpRequest::MaxResponseBytes - std::min(HttpRequest::MaxResponseBytes, t->response.size());
    t->response.append(data, std::min(bytes, room));
    return bytes;  // the rest is read and dropped
}

// Makes the transfer's handle with every option; false when libcurl refused one.
bool Configure(Transfer* t) {
    t->easy = curl_easy_init();
    if (!t->easy) return false;
    for (const std::string& line : t->headerLines) t->headers = curl_slist_append(t->headers, line.c_str());
    // No "Expect: 100-continue" round trip before the body.
    t->headers = curl_slist_append(t->headers, "Expect:");

    CURL* e = t->easy;
    bool ok = true;
    auto set = [&](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(curl_easy_setopt(e, CURLOPT_URL, t->url.c_str()));
    set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L));
    set(curl_easy_setopt(e, CURLOPT_POST, 1L));
    set(curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.data()));
    set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size())));
    set(curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers));
    set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t->timeoutMs));
    set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t->timeoutMs));
    set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(e, CURLOPT_USERAGENT, t->userAgent.c_str()));
    set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Receive));
    set(curl_easy_setopt(e, CURLOPT_WRITEDATA, t));
    set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText));
    set(curl_easy_setopt(e, CURLOPT_PRIVATE, t));
    // Certificates and host names are checked (libcurl's default, stated so that it stays that way).
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
    // The certificate store comes from the bundle file alone (no folder of single certificates), which lets
    // libcurl load it once and keep it for every later request instead of reading it again each time.
    if (!t->caBundle.empty()) set(curl_easy_setopt(e, CURLOPT_CAINFO, t->caBundle.c_str()));
    set(curl_easy_setopt(e, CURLOPT_CAPATH, nullptr));
    set(curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 24L * 60 * 60));
    return ok;
}

// libcurl's global start-up, once (main thread); false when it failed.
bool StartLibcurl() {
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return started;
}

class Worker {
public:
    // Starts libcurl and the worker thread once; false when libcurl cannot start.
    bool Ensure() {
        if (!StartLibcurl()) return false;
        _libcurl = true;
        if (!_thread.joinable()) _thread = std::thread([this] { Run(); });
        return true;
    }

    void Hand(Transfer* t) {
        std::lock_guard<std::mutex> lock(_mutex);
        _incoming.push_back(t);
        // Before libcurl is up the worker is not waiting in it: it takes what was handed over when it starts.
        if (_multi) curl_multi_wakeup(_multi);
    }

    // Swaps the finished transfers into `out` (emptied first): both lists keep their storage.
    void TakeFinished(std::vector<Transfer*>& out) {
        out.clear();
        std::lock_guard<std::mutex> lock(_mutex);
        std::swap(out, _finished);
    }

    // Ends libcurl cleanly when the process exits, abandoning whatever is still in flight.
    ~Worker() {
        if (!_thread.joinable()) {
            if (_libcurl) curl_global_cleanup();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
            if (_multi) curl_multi_wakeup(_multi);
        }
        _thread.join();
        for (Transfer* t : _running) {
            curl_multi_remove_handle(_multi, t->easy);
            Release(t);
        }
        for (Transfer* t : _incoming) Release(t);
        for (Transfer* t : _finished) Release(t);
        if (_multi) curl_multi_cleanup(_multi);
        curl_global_cleanup();
    }

    // Prepare's start-up, remembered so that it is ended at exit.
    void MarkStarted() { _libcurl = _libcurl || StartLibcurl(); }

private:
    // Fails every transfer handed over: libcurl's multi handle could not be made.
    void RunWithout() {
        for (;;) {
            std::unique_lock<std::mutex> lock(_mutex);
            for (Transfer* t : _incoming) {
                t->error = "the request could not be started (no libcurl multi handle)";
                _finished.push_back(t);
            }
            _incoming.clear();
            if (_stop) return;
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    void Run() {
        CURLM* multi = curl_multi_init();
        if (!multi) return RunWithout();
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _multi = multi;
        }
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(_mutex);
                if (_stop) return;
                for (Transfer* t : _incoming) {
                    if (Configure(t) && curl_multi_add_handle(_multi, t->easy) == CURLM_OK) {
                        _running.push_back(t);
                    } else {
                        ReleaseHandle(t);
                        t->error = "the request could not be started";
                        _finished.push_back(t);
                    }
                }
                _incoming.clear();
            }
            int running = 0;
            curl_multi_perform(_multi, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(_multi, &queued)) {
                if (message->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
                if (!t) continue;
                const CURLcode result = message->data.result;
                curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &t->status);
                if (result != CURLE_OK)
                    t->error = t->errorText[0] ? t->errorText : curl_easy_strerror(result);
                else if (t->status < 200 || t->status >= 300)
                    t->error = "HTTP status " + std::to_string(t->status);
                curl_multi_remove_handle(_multi, t->easy);  // message points into the handle: not read after this
                ReleaseHandle(t);
                _running.erase(std::remove(_running.begin(), _running.end(), t), _running.end());
                std::lock_guard<std::mutex> lock(_mutex);
                _finished.push_back(t);
            }
            // Sleeps until a socket is ready, a time-out is due or the main thread hands over more work.
            curl_multi_poll(_multi, nullptr, 0, 1000, nullptr);
        }
    }

    CURLM* _multi = nullptr;  // written once by the worker when libcurl is up, under _mutex
    std::thread _thread;
    std::mutex _mutex;
    std::vector<Transfer*> _incoming;  // handed over, not yet added (under _mutex)
    std::vector<Transfer*> _finished;  // done, for the main thread (under _mutex)
    std::vector<Transfer*> _running;   // the worker's own
    bool _stop = false;
    bool _libcurl = false;  // libcurl's global start-up is to be ended at exit (main thread only)
};

Worker g_worker;

}  // namespace

void HttpClient::Prepare() {
    g_worker.MarkStarted();
}

bool HttpClient::Start(const std::shared_ptr<HttpRequest>& request) {
    if (!g_worker.Ensure()) return false;
    // Assigned, not constructed: each text goes into the storage the reused transfer kept.
    Transfer* t = TakeTransfer();
    t->request = request.get();
    Assign(t->url, request->_url);
    t->headerLines = request->_headerLines;
    t->timeoutMs = request->_timeoutMs;
    Assign(t->userAgent, App::Info().UserAgent);
    Assign(t->caBundle, CaBundle());
    Assign(t->body, request->_body);
    request->_backend = t;
    g_worker.Hand(t);
    return true;
}

void HttpClient::PollTransfers() {
    static std::vector<Transfer*> finished;  // main thread only; swapped with the worker's list
    g_worker.TakeFinished(finished);
    for (Transfer* t : finished) {
        HttpRequest* request = t->request;
        // Swapped, not moved: the transfer keeps the request's old storage for its next answer.
        request->_response.swap(t->response);
        const int status = static_cast<int>(t->status);
        std::string error = std::move(t->error);
        Recycle(t);
        Finish(request, status, std::move(error));
    }
    finished.clear();
}

}  // namespace eng
#endif
