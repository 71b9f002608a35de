#pragma once
// HttpRequest: one request started by HttpClient, polled by its caller once per frame until Done().
//
// Completion is quiet: a bad address, a refused connection, a time-out or an error status all end with Done()
// true, Status() the HTTP code received (0 when none) and Error() saying what went wrong. Error() is empty only
// when a 2xx answer arrived. Dropping the last handle does not cancel the request: the client keeps it until it
// completes, so a report sent at the end of a game still goes out.
#include <string>
#include <vector>

namespace eng {

class HttpRequest {
public:
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest();

    // Advances every request in flight without waiting, then tells whether this one has completed.
    bool Done();
    // Whether it has completed, without advancing anything.
    bool Finished() const { return _done; }
    // HTTP status code of the answer; 0 while waiting and when none arrived.
    int Status() const { return _status; }
    // Why it failed; empty while waiting and on a 2xx answer.
    const std::string& Error() const { return _error; }
    bool Succeeded() const { return _done && _error.empty(); }
    // The answer's body (kept up to MaxResponseBytes).
    const std::string& ResponseBody() const { return _response; }
    const std::string& Url() const { return _url; }

    static constexpr size_t MaxResponseBytes = 1u << 20;
    // A text's storage larger than this is given back when the request ends instead of kept for its next use.
    static constexpr size_t KeptBytes = 4096;

private:
    friend class HttpClient;
    HttpRequest() = default;
    void Complete(int status, std::string error);
    // Makes a finished request ready to be posted again, keeping the storage of its texts (up to KeptBytes each).
    void Reset();

    std::string _url;
    std::string _body;
    std::vector<std::string> _headerLines;  // "Name: value"
    std::string _response;
    std::string _error;
    int _status = 0;
    bool _done = false;
    long _timeoutMs = 0;
    void* _backend = nullptr;  // the transfer behind it while in flight
};

}  // namespace eng
