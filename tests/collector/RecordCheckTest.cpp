// The strict reading of a received record: every field wrong in each way that matters is refused and named, and
// the exact records the game writes are accepted.
#include <gtest/gtest.h>

#include <string>

#include "stats/StatsFormat.h"
#include "stats/StatsRecord.h"

using trw::StatsFields;
using trw::StatsFormat;

namespace {

const std::string Good =
    R"({"game":"tarrowick","score":57,"sliced":12,"maxCombo":3,"endReason":"misses","durationSec":42,"platform":"apk","lang":"zh","build":"v2"})";

// Good with the text of one key's value replaced.
std::string With(const std::string& key, const std::string& value) {
    const std::string quoted = "\"" + key + "\":";
    std::string s = Good;
    const std::size_t at = s.find(quoted) + quoted.size();
    const std::size_t end = s.find_first_of(",}", at);
    return s.replace(at, end - at, value);
}

}  // namespace

TEST(RecordCheckTest, EveryFieldWrongInEveryWayIsRefusedAndNamed) {
    const struct {
        std::string body;
        const char* field;  // the key the answer names; "" for the body as a whole
    } cases[] = {
        // The text as a whole.
        {"", ""},
        {"not json", ""},
        {Good.substr(0, Good.size() - 1), ""},
        {"[1,2]", ""},
        {"\"tarrowick\"", ""},
        {Good + " {}", ""},
        {std::string("{\"game\":\"tarrow\xff\"}"), ""},
        // Keys: missing, unknown, twice.
        {R"({"game":"tarrowick","sliced":12,"maxCombo":3,"endReason":"misses","durationSec":42,"platform":"apk","lang":"zh","build":"v2"})",
         "score"},
        {Good.substr(0, Good.size() - 1) + R"(,"player":"ann"})", "player"},
        {Good.substr(0, Good.size() - 1) + R"(,"score":58})", "score"},
        {"{}", "game"},
        // game
        {With("game", R"("other")"), "game"},
        {With("game", "1"), "game"},
        {With("game", "null"), "game"},
        // The whole numbers: fractions, exponents, negatives, too large, strings, booleans, null, nesting.
        {With("score", "57.0"), "score"},
        {With("score", "5.7e1"), "score"},
        {With("score", "-1"), "score"},
        {With("score", "1000000001"), "score"},
        {With("score", "18446744073709551616"), "score"},
        {With("score", R"("57")"), "score"},
        {With("score", "true"), "score"},
        {With("score", "null"), "score"},
        {With("score", "[57]"), "score"},
        {With("sliced", "-3"), "sliced"},
        {With("sliced", "1.5"), "sliced"},
        {With("sliced", "{\"n\":1}"), "sliced"},
        {With("durationSec", "-1"), "durationSec"},
        {With("durationSec", "42.9"), "durationSec"},
        {With("durationSec", "99999999999"), "durationSec"},
        // maxCombo: none, or three heads and more.
        {With("maxCombo", "1"), "maxCombo"},
        {With("maxCombo", "2"), "maxCombo"},
        {With("maxCombo", "-3"), "maxCombo"},
        {With("maxCombo", "3.5"), "maxCombo"},
        // The tags: other values, other case, other types.
        {With("endReason", R"("quit")"), "endReason"},
        {With("endReason", R"("Bomb")"), "endReason"},
        {With("endReason", "0"), "endReason"},
        {With("platform", R"("ios")"), "platform"},
        {With("platform", R"("")"), "platform"},
        {With("lang", R"("fr")"), "lang"},
        {With("lang", R"("ZH")"), "lang"},
        {With("lang", "2"), "lang"},
        // build: a short run of letters, digits, dots and dashes.
        {With("build", R"("")"), "build"},
        {With("build", R"("v 2")"), "build"},
        {With("build", R"("v2<script>")"), "build"},
        {With("build", R"("v2\n")"), "build"},
        {With("build", "\"" + std::string(33, 'a') + "\""), "build"},
        {With("build", R"("v\u00e92")"), "build"},
        {With("build", "2"), "build"},
    };
    for (const auto& c : cases) {
        StatsFields f;
        const auto problem = StatsFormat::Read(c.body, f);
        ASSERT_TRUE(problem.has_value()) << "accepted: " << c.body;
        EXPECT_EQ(problem->Field, c.field) << c.body << " -> " << problem->Message;
        EXPECT_FALSE(problem->Message.empty());
    }
}

TEST(RecordCheckTest, TheGamesOwnRecordsAreAcceptedAndReadBackExactly) {
    int checked = 0;
    for (const char* reason : {"bomb", "misses"}) {
        for (int lang : {0, 1, 2}) {
            for (int score : {0, 57, 1000000000}) {
                const std::string text = trw::StatsRecord::Build(score, score / 3, score ? 4 : 0, reason, 42.9f, lang);
                StatsFields f;
                const auto problem = StatsFormat::Read(text, f);
                ASSERT_FALSE(problem.has_value()) << text << " -> " << problem->Message;
                EXPECT_EQ(StatsFormat::Write(f), text);
                EXPECT_EQ(f.EndReason, reason);
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 18);
    // The edges of what may be sent, and the web build's platform, in another key order with blanks.
    const std::string edges =
        R"( { "build":"1.2-rc.3", "lang":"en", "platform":"web", "durationSec":1000000000, "endReason":"bomb",
              "maxCombo":3, "sliced":0, "score":0, "game":"tarrowick" } )";
    StatsFields f;
    ASSERT_FALSE(StatsFormat::Read(edges, f).has_value());
    EXPECT_EQ(f, (StatsFields{0, 0, 3, "bomb", 1000000000, "web", "en", "1.2-rc.3"}));
}
