/*
 * Posts to servers on the loopback interface and compares what the request handle reports with
 * what the server recorded. A test posts, polls the handle until it is done or a limit runs out,
 * and only then reads status, error and body. The count of requests in flight is shared by the
 * whole client, so a test that expects it to be 0 relies on the requests before it having finished
 * too.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <chrono>
#include <memory>
#include <set>
#include <thread>

#include "engine/net/HttpClient.h"
#include "engine/net/LoopbackServer.h"

using namespace eng;
using nettest::LoopbackServer;
using Clock = std::chrono::steady_clock;

namespace {

// Polls once per "frame" until done, like a routine would, and keeps the longest single poll.
struct PollResult {
    // Stays false when the time limit ran out first, so tests assert it before they look at the
    // result.
    bool done = false;
    double longestPollSeconds = 0.0;
    double tookSeconds = 0.0;
};

// The limit turns a request that never completes into a failed assertion instead of a hung test.
// Each Done call is timed on its own, without the 2 ms sleep between polls, so the longest one
// shows whether a poll blocked.
PollResult PollUntilDone(HttpRequest& request, double limitSeconds = 10.0) {
    PollResult result;
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::duration<double>(limitSeconds)) {
        const auto before = Clock::now();
        const bool done = request.Done();
        const double poll = std::chrono::duration<double>(Clock::now() - before).count();
        result.longestPollSeconds = std::max(result.longestPollSeconds, poll);
        if (done) {
            result.done = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    result.tookSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

const HttpHeaders JsonHeader{{"Content-Type", "application/json"}};
const std::string Record =
    R"({"game":"tarrowick","score":57,"sliced":12,"maxCombo":3,"endReason":"misses","durationSec":42,"platform":"apk","lang":"zh","build":"v2"})";

}  // namespace

TEST(HttpClientTest, PostDeliversMethodPathHeaderAndExactBody) {
    LoopbackServer server;
    auto request = HttpClient::Post(server.Url("/api/game-stats"), Record, JsonHeader, 5.f);
    ASSERT_TRUE(request);
    const PollResult polled = PollUntilDone(*request);
    ASSERT_TRUE(polled.done);
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->Error(), "");
    EXPECT_TRUE(request->Succeeded());
    EXPECT_EQ(request->ResponseBody(), "ok");

    const auto received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].path, "/api/game-stats");
    ASSERT_TRUE(received[0].headers.count("content-type"));
    EXPECT_EQ(received[0].headers.at("content-type"), "application/json");
    EXPECT_EQ(received[0].body, Record);
    // A client that sends "Expect: 100-continue" may hold the body back until the server gives an
    // interim answer, so the header has to be absent.
    EXPECT_EQ(received[0].headers.count("expect"), 0u);
    EXPECT_EQ(HttpClient::InFlight(), 0);
}

TEST(HttpClientTest, LargeAndBinaryBodiesArriveWhole) {
    LoopbackServer server;
    std::string body(200000, '\0');
    // As 7 is odd, the pattern runs through all 256 byte values before it repeats (3, 10, 17 and
    // so on). The zero bytes and line breaks among them would show a body that was cut or changed
    // as text.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + 3);
    auto request =
        HttpClient::Post(server.Url("/upload?x=1"), body, {{"Content-Type", "application/octet-stream"}}, 5.f);
    ASSERT_TRUE(PollUntilDone(*request).done);
    EXPECT_TRUE(request->Succeeded()) << request->Error();
    const auto received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].path, "/upload?x=1");
    EXPECT_EQ(received[0].body, body);
}

TEST(HttpClientTest, FailuresCompleteQuietlyWithStatusAndError) {
    LoopbackServer serverError(500);
    LoopbackServer notFound(404);
    const std::string dead = "http://127.0.0.1:" + std::to_string(LoopbackServer::DeadPort()) + "/api/game-stats";
    struct Case {
        const char* what;
        std::string url;
        HttpHeaders headers;
        // The code of the answer, or 0 when no HTTP answer came. An answer such as 500 or 404
        // still counts as a failure and has an error text.
        int status;
    };
    const Case cases[] = {
        {"error status", serverError.Url("/api/game-stats"), JsonHeader, 500},
        {"not found", notFound.Url("/nowhere"), JsonHeader, 404},
        {"refused connection", dead, JsonHeader, 0},
        {"malformed address", "http://[127.0.0.1/x", JsonHeader, 0},
        {"no host", "https:///api/game-stats", JsonHeader, 0},
        {"empty address", "", JsonHeader, 0},
        {"blank in the address", "http://127.0.0.1/a b", JsonHeader, 0},
        {"file scheme", "file:///etc/hostname", JsonHeader, 0},
        {"ftp scheme", "ftp://127.0.0.1/", JsonHeader, 0},
        {"https to a plain server", "https://127.0.0.1:" + std::to_string(notFound.Port()) + "/", JsonHeader, 0},
        {"line break in a header value", serverError.Url("/"), {{"Content-Type", "a\r\nX-Injected: 1"}}, 0},
        {"bad header name", serverError.Url("/"), {{"Content Type", "x"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto request = HttpClient::Post(c.url, Record, c.headers, 5.f);
        // Even an address that can't be used gives a handle; the failure is read from it like that
        // of a request that was sent.
        ASSERT_TRUE(request);
        const PollResult polled = PollUntilDone(*request);
        ASSERT_TRUE(polled.done);
        EXPECT_EQ(request->Status(), c.status);
        EXPECT_FALSE(request->Error().empty());
        EXPECT_FALSE(request->Succeeded());
        EXPECT_TRUE(request->Done());  // stays done
    }
    EXPECT_EQ(serverError.Received().size(), 1u);  // the two refused headers never reached it
    EXPECT_EQ(notFound.Received().size(), 1u);     // the TLS attempt is not a request
    EXPECT_EQ(HttpClient::InFlight(), 0);
}

TEST(HttpClientTest, AServerThatNeverAnswersTimesOutWithoutHoldingUpAFrame) {
    LoopbackServer silent(200, LoopbackServer::Mode::Silent);
    const auto before = Clock::now();
    auto request = HttpClient::Post(silent.Url("/api/game-stats"), Record, JsonHeader, 0.5f);
    // The post is timed apart because PollUntilDone starts its own clock later. Only the sum of
    // the two covers the whole 0.5 s wait, checked below with 0.05 s of tolerance.
    const double postSeconds = std::chrono::duration<double>(Clock::now() - before).count();
    const PollResult polled = PollUntilDone(*request);
    ASSERT_TRUE(polled.done);
    EXPECT_EQ(request->Status(), 0);
    EXPECT_FALSE(request->Error().empty());
    EXPECT_GE(polled.tookSeconds + postSeconds, 0.45);  // it did wait for the time-out, in the background
    // No call waited for the network: a call that did would have taken the whole half second. (The bound leaves
    // room for a busy machine; an idle one answers each poll in microseconds.)
    EXPECT_LT(postSeconds, 0.2);
    EXPECT_LT(polled.longestPollSeconds, 0.2);
}

TEST(HttpClientTest, ADroppedHandleStillSendsAndSeveralRequestsRunTogether) {
    LoopbackServer server;
    HttpClient::Post(server.Url("/first"), "1", JsonHeader, 5.f);  // handle dropped at once
    auto second = HttpClient::Post(server.Url("/second"), "2", JsonHeader, 5.f);
    auto third = HttpClient::Post(server.Url("/third"), "3", JsonHeader, 5.f);
    // A loopback answer can already have arrived while the later posts were started, so only an upper bound.
    EXPECT_LE(HttpClient::InFlight(), 3);
    const auto start = Clock::now();
    // Nobody holds the first request, so its end can only be seen in the shared count. Ten seconds
    // bound the wait.
    while (HttpClient::InFlight() > 0 && Clock::now() - start < std::chrono::seconds(10)) {
        HttpClient::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(HttpClient::InFlight(), 0);
    EXPECT_TRUE(second->Finished() && second->Succeeded());
    EXPECT_TRUE(third->Finished() && third->Succeeded());
    // Requests that run together may arrive in any order, so path and body are compared as an
    // unordered collection. A multiset keeps duplicates, so a request sent twice would show.
    std::multiset<std::string> bodies;
    for (const auto& r : server.Received()) bodies.insert(r.path + "=" + r.body);
    EXPECT_EQ(bodies, (std::multiset<std::string>{"/first=1", "/second=2", "/third=3"}));
}

// A TLS server whose certificate no authority signed: the client must refuse it rather than send the record.
// The server is the openssl tool's own test server (ca-certificates brings the tool along).
TEST(HttpClientTest, AnUntrustedCertificateIsRefused) {
    namespace fs = std::filesystem;
    if (std::system("openssl version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl tool";
    const fs::path dir = fs::temp_directory_path() / ("trw-tls-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
    const std::string make =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    // Chosen before the fork, so that the child that listens and the parent that connects use the
    // same port.
    const int port = LoopbackServer::DeadPort();
    const pid_t server = ::fork();
    ASSERT_GE(server, 0);
    // The child turns into the openssl server. If that can't be started, _exit ends it at once;
    // otherwise a second copy of the test program would run on from here.
    if (server == 0) {
        const std::string accept = "127.0.0.1:" + std::to_string(port);
        ::execlp("openssl", "openssl", "s_server", "-quiet", "-accept", accept.c_str(), "-cert", cert.c_str(), "-key",
                 key.c_str(), "-www", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Wait until it listens: a plain-HTTP attempt then fails at once instead of being refused.
    std::shared_ptr<HttpRequest> probe;
    for (int i = 0; i < 100; ++i) {
        probe = HttpClient::Post("http://127.0.0.1:" + std::to_string(port) + "/", "", {}, 1.f);
        PollUntilDone(*probe);
        // The first letter is left out so that "Connect" and "connect" both count as not listening
        // yet. Another error, or none, ends the loop; otherwise it tries up to 100 times.
        if (probe->Error().find("onnect") == std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    auto request =
        HttpClient::Post("https://127.0.0.1:" + std::to_string(port) + "/api/game-stats", Record, JsonHeader, 5.f);
    const PollResult polled = PollUntilDone(*request);
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    // The server is stopped and the folder removed before the assertions on the result, since a
    // failed ASSERT leaves the test at once and would skip the cleanup.
    fs::remove_all(dir);
    ASSERT_TRUE(polled.done);
    EXPECT_EQ(request->Status(), 0);
    // Status 0 alone would also fit a server that was never reached; the error text shows that the
    // certificate was the reason.
    EXPECT_NE(request->Error().find("certificate"), std::string::npos) << request->Error();
}

// Finished requests nobody holds are posted again (one after another, each post takes the same kept one): every
// post's answer, address and body are its own, whatever the last one left. A request whose handle is still held is
// never taken, so its result stays as it was.
TEST(HttpClientTest, AKeptRequestCarriesNothingOfItsLastUse) {
    LoopbackServer ok;
    LoopbackServer missing(404);
    struct Case {
        const char* what;
        std::string url;
        std::string body;
        int status;
        const char* response;
    };
    // The order matters, as each case leaves something that would show in the next: the long
    // record behind the one-byte body "2", then the 404 and its "ok" in the ftp case, which
    // expects status 0 and an empty response, then the record again before the empty body.
    const Case cases[] = {
        {"a long body, answered", ok.Url("/long"), Record, 200, "ok"},
        {"a short body after a long one", missing.Url("/short"), "2", 404, "ok"},
        {"refused before it starts, after an answer", "ftp://127.0.0.1/", Record, 0, ""},
        {"an empty body", ok.Url("/empty"), "", 200, "ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The handle dies at the end of each pass, which frees the request for the next post.
        auto request = HttpClient::Post(c.url, c.body, JsonHeader, 5.f);
        ASSERT_TRUE(PollUntilDone(*request).done);
        EXPECT_EQ(request->Url(), c.url);
        EXPECT_EQ(request->Status(), c.status);
        EXPECT_EQ(request->ResponseBody(), c.response);
        EXPECT_EQ(request->Succeeded(), c.status == 200) << request->Error();
    }
    const auto okReceived = ok.Received();
    // The ftp case reaches neither server, so the four posts leave two requests here and one at
    // the other server.
    ASSERT_EQ(okReceived.size(), 2u);
    EXPECT_EQ(okReceived[0].body, Record);
    EXPECT_EQ(okReceived[1].body, "");
    ASSERT_EQ(missing.Received().size(), 1u);
    EXPECT_EQ(missing.Received()[0].body, "2");

    auto held = HttpClient::Post(ok.Url("/held"), "held", JsonHeader, 5.f);
    ASSERT_TRUE(PollUntilDone(*held).done);
    auto next = HttpClient::Post(missing.Url("/next"), "next", JsonHeader, 5.f);
    ASSERT_TRUE(PollUntilDone(*next).done);
    // Both handles are alive here. The same pointer would mean that the second post took over the
    // held request, whose 200 would then have become a 404.
    EXPECT_NE(next.get(), held.get());
    EXPECT_EQ(held->Url(), ok.Url("/held"));
    EXPECT_EQ(held->Status(), 200);
    EXPECT_TRUE(held->Succeeded());
    EXPECT_EQ(next->Status(), 404);
}
