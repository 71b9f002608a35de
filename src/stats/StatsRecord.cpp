#include "stats/StatsRecord.h"

#include <cmath>

#include <memory>
#include <utility>

#include "engine/net/HttpClient.h"

namespace trw {

const char* StatsRecord::LanguageTag(int language) {
    if (language == 1) return "hant";
    if (language == 2) return "en";
    return "zh";
}

long long StatsRecord::WholeSeconds(float elapsedSeconds) {
    if (!std::isfinite(elapsedSeconds) || elapsedSeconds < 0.f) return 0;
    return static_cast<long long>(std::floor(static_cast<double>(elapsedSeconds)));
}

const char* StatsRecord::Platform() {
#ifdef __EMSCRIPTEN__
    return "web";
#else
    return "apk";
#endif
}

std::string StatsRecord::Build(int score, int sliced, int maxCombo, const std::string& endReason, float elapsedSeconds,
                               int language) {
    std::string s;
    s.reserve(192);
    s += "{\"game\":\"tarrowick\",\"score\":";
    s += std::to_string(score);
    s += ",\"sliced\":";
    s += std::to_string(sliced);
    s += ",\"maxCombo\":";
    s += std::to_string(maxCombo);
    s += ",\"endReason\":\"";
    s += endReason;
    s += "\",\"durationSec\":";
    s += std::to_string(WholeSeconds(elapsedSeconds));
    s += ",\"platform\":\"";
    s += Platform();
    s += "\",\"lang\":\"";
    s += LanguageTag(language);
    s += "\",\"build\":\"v2\"}";
    return s;
}

eng::Routine StatsRecord::Post(std::string endpoint, std::string json) {
    std::shared_ptr<eng::HttpRequest> request =
        eng::HttpClient::Post(endpoint, std::move(json), {{"Content-Type", "application/json"}}, 5.f);
    // A malformed endpoint comes back already done: nothing was sent, and nothing is said.
    co_await eng::WaitUntil([&request] { return request->Done(); });
}

}  // namespace trw
