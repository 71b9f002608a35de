#pragma once
// HttpClient: asynchronous HTTP POST for a frame loop. Post returns at once with a handle; the transfer goes on
// in the background (on the desktop, libcurl's multi interface on a worker thread of the client's own, so name
// look-ups, TLS handshakes and certificate loading never take a frame's time; on the web, the browser's fetch).
// Polling a handle or Poll only collects what has finished: nothing ever blocks the frame.
//
// Once warm, a post allocates nothing on the calling thread: its request is one the client made before and that
// nobody holds any more (finished, its handle dropped), and the address, body and header lines are written into the
// storage it kept. The transfer's own work (on the desktop, libcurl's handle, connection and answer) happens on the
// worker thread and allocates there.
//
// Only http and https addresses are accepted, redirects are not followed, and TLS certificates are verified.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/HttpRequest.h"

namespace eng {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

class HttpClient {
public:
    // Used when the caller gives no positive time-out, so that every request ends.
    static constexpr float DefaultTimeoutSeconds = 30.f;

    // Finished requests kept for reuse by later posts (more posts at once than this make new ones).
    static constexpr size_t KeptRequests = 8;

    // Starts a POST of `body` (copied) with the given headers; the whole request is abandoned after timeoutSeconds.
    // A request that cannot be started (bad address, scheme or header) comes back already done with an error.
    static std::shared_ptr<HttpRequest> Post(std::string_view url, std::string_view body, const HttpHeaders& headers,
                                             float timeoutSeconds);
    // Starts the HTTP machinery now (on the desktop libcurl loaded and its global start-up, which sets up the TLS
    // library: about 10 ms and thousands of allocations), so the first request costs its frame nothing. Main
    // thread, before any request (the game calls it once its first frame is shown); without it the first request
    // does it. Nothing to do on the web.
    static void Prepare();
    // Advances every request in flight without waiting (HttpRequest::Done does this too).
    static void Poll();
    // Requests started and not yet completed.
    static int InFlight();
    // The certificate bundle TLS servers are checked against; empty (the default) is the system's. Tests point it
    // at a bundle that also holds their own local server's certificate. Ignored on the web (the browser decides).
    static void SetCaBundle(std::string path);
    static const std::string& CaBundle();

private:
    friend class HttpRequest;
    friend struct HttpClientWebCallbacks;
    // Reason a request is refused before it starts ("" when it may go).
    static std::string Validate(std::string_view url, const HttpHeaders& headers);
    // The platform's half: start a validated request (false when it could not be started), and advance them.
    static bool Start(const std::shared_ptr<HttpRequest>& request);
    static void PollTransfers();
    // Completes a request and lets go of the client's reference to it.
    static void Finish(HttpRequest* request, int status, std::string error);
    static std::vector<std::shared_ptr<HttpRequest>>& Active();
    // Every request kept for reuse; one whose only owner is this list is free.
    static std::vector<std::shared_ptr<HttpRequest>>& Kept();
    // A free kept request made ready for a new post, else a new one (kept while there is room).
    static std::shared_ptr<HttpRequest> Take();
    // Copies text into a kept string; storage it must grow gets room to spare, so that a text a little longer next
    // time (a record with a larger score) fits without growing again.
    static void Assign(std::string& into, std::string_view text);
};

}  // namespace eng
