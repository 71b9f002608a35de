// libcurl, loaded when the HTTP client first starts it instead of when the process starts. With the TLS library and
// the thirty-odd libraries they bring, loading it costs about 10 ms before the first frame, for a feature first
// used well after it (the statistics record at the first game over). The executable is built with libcurl's headers
// but not linked against the library: the functions of its interface that HttpClientCurl.cpp calls are defined
// here under their own names and forward to the library, opened with dlopen at the first call (curl_global_init,
// on the main thread, before the client's worker exists). A libcurl function used there and missing here fails the
// link ("undefined reference"): add it to the table below.
//
// When the library cannot be opened (or lacks a function), that is logged once and curl_global_init fails, so the
// client refuses its requests as it does for any libcurl that cannot start; nothing else is called then.
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <string>

#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"

namespace {

struct Libcurl {
    void* library = nullptr;
    CURLcode (*globalInit)(long) = nullptr;
    void (*globalCleanup)() = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;
    CURLM* (*multiInit)() = nullptr;
    CURLMcode (*multiAddHandle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multiRemoveHandle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multiPerform)(CURLM*, int*) = nullptr;
    CURLMcode (*multiCleanup)(CURLM*) = nullptr;
    CURLMsg* (*multiInfoRead)(CURLM*, int*) = nullptr;
    CURLMcode (*multiPoll)(CURLM*, curl_waitfd*, unsigned int, int, int*) = nullptr;
    CURLMcode (*multiWakeup)(CURLM*) = nullptr;
};

template <class Function>
bool Bind(void* library, const char* name, Function& function, std::string& missing) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function) missing += std::string(missing.empty() ? "" : ", ") + name;
    return function != nullptr;
}

Libcurl Open() {
    Libcurl l;
    std::string error;
    // The library's interface version 4 (every libcurl since 7.16), then whatever the development link names.
    for (const char* name : {"libcurl.so.4", "libcurl.so"}) {
        l.library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (l.library) break;
        const char* why = dlerror();
        error = why ? why : name;
    }
    if (!l.library) {
        eng::Log::Error(eng::App::Tagged("cannot load libcurl (") + error + "): HTTP requests fail");
        return {};
    }
    std::string missing;
    bool ok = true;
    ok &= Bind(l.library, "curl_global_init", l.globalInit, missing);
    ok &= Bind(l.library, "curl_global_cleanup", l.globalCleanup, missing);
    ok &= Bind(l.library, "curl_easy_init", l.easyInit, missing);
    ok &= Bind(l.library, "curl_easy_setopt", l.easySetopt, missing);
    ok &= Bind(l.library, "curl_easy_getinfo", l.easyGetinfo, missing);
    ok &= Bind(l.library, "curl_easy_cleanup", l.easyCleanup, missing);
    ok &= Bind(l.library, "curl_easy_strerror", l.easyStrerror, missing);
    ok &= Bind(l.library, "curl_slist_append", l.slistAppend, missing);
    ok &= Bind(l.library, "curl_slist_free_all", l.slistFreeAll, missing);
    ok &= Bind(l.library, "curl_multi_init", l.multiInit, missing);
    ok &= Bind(l.library, "curl_multi_add_handle", l.multiAddHandle, missing);
    ok &= Bind(l.library, "curl_multi_remove_handle", l.multiRemoveHandle, missing);
    ok &= Bind(l.library, "curl_multi_perform", l.multiPerform, missing);
    ok &= Bind(l.library, "curl_multi_cleanup", l.multiCleanup, missing);
    ok &= Bind(l.library, "curl_multi_info_read", l.multiInfoRead, missing);
    ok &= Bind(l.library, "curl_multi_poll", l.multiPoll, missing);
    ok &= Bind(l.library, "curl_multi_wakeup", l.multiWakeup, missing);
    if (!ok) {
        eng::Log::Error(eng::App::Tagged("libcurl lacks ") + missing + ": HTTP requests fail");
        dlclose(l.library);
        return {};
    }
    return l;
}

// Opened once, at the first call of any function below (thread-safe; in practice curl_global_init on the main
// thread).
const Libcurl& Lib() {
    static const Libcurl lib = Open();
    return lib;
}

}  // namespace

CURLcode curl_global_init(long flags) {
    return Lib().globalInit ? Lib().globalInit(flags) : CURLE_FAILED_INIT;
}

void curl_global_cleanup() {
    if (Lib().globalCleanup) Lib().globalCleanup();
}

CURL* curl_easy_init() {
    return Lib().easyInit ? Lib().easyInit() : nullptr;
}

// Every option takes one argument, whose type the option's number range tells (as libcurl itself reads it).
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    if (!Lib().easySetopt) return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = Lib().easySetopt(curl, option, va_arg(arguments, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = Lib().easySetopt(curl, option, va_arg(arguments, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = Lib().easySetopt(curl, option, va_arg(arguments, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        result = Lib().easySetopt(curl, option, va_arg(arguments, curl_off_t));
    else
        result = Lib().easySetopt(curl, option, va_arg(arguments, void*));
    va_end(arguments);
    return result;
}

// Every piece of information is written through the one pointer given.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    if (!Lib().easyGetinfo) return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, info);
    void* out = va_arg(arguments, void*);
    va_end(arguments);
    return Lib().easyGetinfo(curl, info, out);
}

void curl_easy_cleanup(CURL* curl) {
    if (Lib().easyCleanup) Lib().easyCleanup(curl);
}

const char* curl_easy_strerror(CURLcode code) {
    return Lib().easyStrerror ? Lib().easyStrerror(code) : "libcurl is not loaded";
}

curl_slist* curl_slist_append(curl_slist* list, const char* line) {
    return Lib().slistAppend ? Lib().slistAppend(list, line) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    if (Lib().slistFreeAll) Lib().slistFreeAll(list);
}

CURLM* curl_multi_init() {
    return Lib().multiInit ? Lib().multiInit() : nullptr;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl) {
    return Lib().multiAddHandle ? Lib().multiAddHandle(multi, curl) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl) {
    return Lib().multiRemoveHandle ? Lib().multiRemoveHandle(multi, curl) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    return Lib().multiPerform ? Lib().multiPerform(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
    return Lib().multiCleanup ? Lib().multiCleanup(multi) : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
    return Lib().multiInfoRead ? Lib().multiInfoRead(multi, queued) : nullptr;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int extraCount, int timeoutMs, int* ready) {
    return Lib().multiPoll ? Lib().multiPoll(multi, extra, extraCount, timeoutMs, ready) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
    return Lib().multiWakeup ? Lib().multiWakeup(multi) : CURLM_INTERNAL_ERROR;
}
#endif
