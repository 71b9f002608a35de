/*
 * Checks the end-of-game record at two levels: the exact JSON built from plain values, and the
 * POST that a running game makes of it. The game tests override the endpoint before a game ends,
 * force the game over, then run frames until the HTTP client is idle or the wait runs out. What
 * the server received is compared with the copy the game keeps, so the text is spelled out in full
 * in the first test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "engine/net/HttpClient.h"
#include "game/GameFixture.h"
#include "engine/net/LoopbackServer.h"  // the loopback server of the HTTP tests
#include "stats/StatsRecord.h"

using testsupport::GameFixture;
using trw::StatsRecord;

TEST(StatsRecordTest, ExactTextForEveryCase) {
    // The rows pin how odd input is normalised: 42.9 and 9.99 seconds are cut to 42 and 9, not
    // rounded, -2 seconds becomes 0, and language 7 falls back to "zh". A negative score passes
    // through unchanged.
    const struct {
        int score, sliced, combo;
        const char* reason;
        float elapsed;
        int lang;
        const char* expected;
    } cases[] = {
        {57, 12, 3, "misses", 42.9f, 0,
         R"({"game":"tarrowick","score":57,"sliced":12,"maxCombo":3,"endReason":"misses","durationSec":42,"platform":"apk","lang":"zh","build":"v2"})"},
        {0, 0, 0, "misses", 9.99f, 1,
         R"({"game":"tarrowick","score":0,"sliced":0,"maxCombo":0,"endReason":"misses","durationSec":9,"platform":"apk","lang":"hant","build":"v2"})"},
        {120, 40, 5, "bomb", 61.f, 2,
         R"({"game":"tarrowick","score":120,"sliced":40,"maxCombo":5,"endReason":"bomb","durationSec":61,"platform":"apk","lang":"en","build":"v2"})"},
        {-3, 1, 0, "bomb", -2.f, 7,
         R"({"game":"tarrowick","score":-3,"sliced":1,"maxCombo":0,"endReason":"bomb","durationSec":0,"platform":"apk","lang":"zh","build":"v2"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatsRecord::Build(c.score, c.sliced, c.combo, c.reason, c.elapsed, c.lang), c.expected);
    // Neither infinity nor NaN has a whole-second value, and casting them to int is undefined in
    // C++, so both must give 0.
    EXPECT_EQ(StatsRecord::WholeSeconds(std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ(StatsRecord::WholeSeconds(std::nanf("")), 0);
}

namespace {
class StatsReportTest : public GameFixture {
protected:
    // Frames until no request is in flight (at most two seconds of wall time).
    void DrainRequests() {
        const auto start = std::chrono::steady_clock::now();
        while (eng::HttpClient::InFlight() > 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
            Frames(1);
            // The request advances on real time while frames can run much faster, so the loop
            // sleeps instead of spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Frames(2);
    }
};
}  // namespace

TEST_F(StatsReportTest, OnePostPerGameWithTheRecordAsItsBody) {
    nettest::LoopbackServer server;
    gm->StatsEndpointOverride = server.Url("/api/game-stats");
    StartQuietGame();
    Frames(600);  // 10 s of play
    gm->TestSetScore(33);
    gm->TestForceGameOver();
    gm->TestForceGameOver();  // a second game over of the same game sends nothing
    gm->QuitToTitle();
    gm->TestForceGameOver();  // nor does one forced after returning to the title
    DrainRequests();
    const auto received = server.Received();
    // Fatal on a mismatch, because the lines below index the first request.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].path, "/api/game-stats");
    EXPECT_EQ(received[0].headers.at("content-type"), "application/json");
    EXPECT_EQ(received[0].body, gm->LastStatsPayload());
    // 600 frames of 1/60 s make 10 s. The comma in the search text keeps a value such as 100 from
    // matching.
    EXPECT_NE(gm->LastStatsPayload().find("\"durationSec\":10,"), std::string::npos);
    EXPECT_EQ(gm->StatsPostCount(), 1);
}

TEST_F(StatsReportTest, CountRisesWhetherOrNotTheSendSucceeds) {
    const char* endpoints[] = {"http://127.0.0.1:9/api/game-stats", "not a url", "ftp://127.0.0.1/x", ""};
    int expected = 0;
    for (const char* endpoint : endpoints) {
        SCOPED_TRACE(endpoint);
        gm->StatsEndpointOverride = endpoint;
        if (!*endpoint) gm->StatsEndpointOverride = "http://127.0.0.1:9/also-refused";
        StartQuietGame();
        gm->TestForceGameOver();
        // The count carries on across games, so it runs from 1 to 4 over the loop.
        EXPECT_EQ(gm->StatsPostCount(), ++expected);
        EXPECT_EQ(gm->LastStatsEndReason(), "misses");
        EXPECT_FALSE(gm->LastStatsPayload().empty()) << "the record is kept even when it cannot be sent";
        DrainRequests();
    }
    EXPECT_EQ(eng::HttpClient::InFlight(), 0);
}
