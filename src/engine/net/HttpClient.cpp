/*
 * Prepares HTTP requests, tracks the running ones and reuses finished request objects. Post takes
 * an object from the kept list, checks and fills it, adds it to the active list and hands it to
 * Start; Finish takes it off that list and completes it with a status or an error. The caller gets
 * a request object even on failure and reads the outcome from it. The two lists share ownership
 * with callers, and reference counts decide when an object may be reused.
 */
#include "engine/net/HttpClient.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Only text is folded to lower case, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Characters allowed in a header name (an HTTP token).
bool TokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

}  // namespace

std::vector<std::shared_ptr<HttpRequest>>& HttpClient::Active() {
    static std::vector<std::shared_ptr<HttpRequest>> active;
    return active;
}

std::vector<std::shared_ptr<HttpRequest>>& HttpClient::Kept() {
    static std::vector<std::shared_ptr<HttpRequest>> kept;
    return kept;
}

// Grows with room to spare so that later, slightly longer texts fit: 100 bytes reserve 256, 1000
// bytes reserve 1500. Text that fits keeps the present storage.
void HttpClient::Assign(std::string& into, std::string_view text) {
    if (into.capacity() < text.size()) into.reserve(std::max<size_t>(256, text.size() + text.size() / 2));
    into.assign(text);
}

std::shared_ptr<HttpRequest> HttpClient::Take() {
    auto& kept = Kept();
    for (const std::shared_ptr<HttpRequest>& r : kept) {
        // Only this list holds it: no caller can still read its result, and the client is done with it.
        if (r.use_count() == 1 && r->_done) {
            r->Reset();
            return r;
        }
    }
    std::shared_ptr<HttpRequest> made(new HttpRequest());
    // Once the list is full, a further request is not kept and is freed with its last reference.
    if (kept.size() < KeptRequests) {
        if (kept.capacity() < KeptRequests) kept.reserve(KeptRequests);
        kept.push_back(made);
    }
    return made;
}

// Returns an empty string when the request may be sent, otherwise the reason it may not.
std::string HttpClient::Validate(std::string_view url, const HttpHeaders& headers) {
    size_t schemeLength = 0;
    if (StartsWithNoCase(url, "https://"))
        schemeLength = 8;
    else if (StartsWithNoCase(url, "http://"))
        schemeLength = 7;
    else
        return "only http and https addresses are accepted";
    if (url.size() == schemeLength || std::string_view("/?#").find(url[schemeLength]) != std::string_view::npos)
        return "the address has no host";
    // The cast keeps bytes from 0x80 up from comparing as negative where char is signed; they are
    // let through.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return "the address contains blanks or control characters";
    for (const auto& [name, value] : headers) {
        if (name.empty() || !std::all_of(name.begin(), name.end(), TokenChar)) return "bad header name: " + name;
        // A line break in a value would start a header (or a body) of its own.
        if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            return "header " + name + " has a line break in its value";
    }
    return {};
}

std::shared_ptr<HttpRequest> HttpClient::Post(std::string_view url, std::string_view body, const HttpHeaders& headers,
                                              float timeoutSeconds) {
    std::shared_ptr<HttpRequest> request = Take();
    Assign(request->_url, url);
    // Zero, negative, infinite and NaN timeouts all take the default. Rounding could still give 0
    // ms, as 0.0001 s does, so the result is raised to at least 1.
    const float seconds =
        (timeoutSeconds > 0.f && std::isfinite(timeoutSeconds)) ? timeoutSeconds : DefaultTimeoutSeconds;
    request->_timeoutMs = std::max(1L, std::lround(static_cast<double>(seconds) * 1000.0));
    // A refused request is completed at once with status 0 and never joins the active list.
    if (std::string why = Validate(url, headers); !why.empty()) {
        request->Complete(0, std::move(why));
        return request;
    }
    Assign(request->_body, body);
    // Each line written into the one kept from the request's last use (the same headers need no new storage).
    request->_headerLines.resize(headers.size());
    for (size_t i = 0; i < headers.size(); ++i) {
        std::string& line = request->_headerLines[i];
        if (line.capacity() < headers[i].first.size() + 2 + headers[i].second.size())
            line.reserve(headers[i].first.size() + 2 + headers[i].second.size());
        line.assign(headers[i].first);
        line += ": ";
        line += headers[i].second;
    }
    // Joins the list before Start, so that a Finish during the start finds it there and the list
    // holds a reference while the transfer runs.
    Active().push_back(request);
    if (!Start(request)) {
        // Start may already have completed the request with its own error; that result is kept.
        if (!request->_done) Finish(request.get(), 0, "the request could not be started");
        return request;
    }
    // Gives the new transfer its first step now instead of at the next Poll.
    Poll();
    return request;
}

void HttpClient::Poll() {
    if (!Active().empty()) PollTransfers();
}

namespace {
std::string& Bundle() {
    static std::string path;
    return path;
}
}  // namespace

void HttpClient::SetCaBundle(std::string path) {
    Bundle() = std::move(path);
}

const std::string& HttpClient::CaBundle() {
    return Bundle();
}

// Counts requests from the moment Post lists them until Finish removes them.
int HttpClient::InFlight() {
    return static_cast<int>(Active().size());
}

void HttpClient::Finish(HttpRequest* request, int status, std::string error) {
    auto& active = Active();
    const auto at = std::find_if(active.begin(), active.end(), [&](const auto& r) { return r.get() == request; });
    // Hold it until the end of this call even if the client had the last reference.
    std::shared_ptr<HttpRequest> keep;
    // The request leaves the list before it is completed, so InFlight no longer counts it by then.
    // One that is not listed is completed all the same.
    if (at != active.end()) {
        keep = std::move(*at);
        active.erase(at);
    }
    request->Complete(status, std::move(error));
}

}  // namespace eng
