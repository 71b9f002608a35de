#include "engine/net/HttpRequest.h"

#include "engine/net/HttpClient.h"

namespace eng {
namespace {
// Empties a text, keeping its storage for the next use unless it grew large.
void Empty(std::string& text) {
    if (text.capacity() > HttpRequest::KeptBytes)
        std::string().swap(text);
    else
        text.clear();
}
}  // namespace

HttpRequest::~HttpRequest() = default;

bool HttpRequest::Done() {
    if (!_done) HttpClient::Poll();
    return _done;
}

void HttpRequest::Complete(int status, std::string error) {
    _status = status;
    _error = std::move(error);
    _done = true;
    _backend = nullptr;
    Empty(_body);
}

void HttpRequest::Reset() {
    _url.clear();
    Empty(_body);
    Empty(_response);
    _error.clear();
    _status = 0;
    _done = false;
    _timeoutMs = 0;
    _backend = nullptr;
}

}  // namespace eng
