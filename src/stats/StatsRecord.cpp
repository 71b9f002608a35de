#include "stats/StatsRecord.h"

#include <cmath>

#include <memory>
#include <utility>

#include "engine/net/HttpClient.h"
#include "stats/StatsFormat.h"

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
    StatsFields f;
    f.Score = score;
    f.Sliced = sliced;
    f.MaxCombo = maxCombo;
    f.EndReason = endReason;
    f.DurationSec = WholeSeconds(elapsedSeconds);
    f.Platform = Platform();
    f.Lang = LanguageTag(language);
    f.Build = "v2";
    return StatsFormat::Write(f);
}

eng::Routine StatsRecord::Post(std::string endpoint, std::string json) {
    std::shared_ptr<eng::HttpRequest> request =
        eng::HttpClient::Post(endpoint, std::move(json), {{"Content-Type", "application/json"}}, 5.f);
    // A malformed endpoint comes back already done: nothing was sent, and nothing is said.
    co_await eng::WaitUntil([&request] { return request->Done(); });
}

}  // namespace trw
