#include "engine/net/HttpRequest.h"

#include "engine/net/HttpClient.h"

namespace eng {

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
    _body.clear();
    _body.shrink_to_fit();
}

}  // namespace eng
