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
    std::string text;
    BuildInto(score, sliced, maxCombo, endReason, elapsedSeconds, language, text);
    return text;
}

void StatsRecord::BuildInto(int score, int sliced, int maxCombo, const std::string& endReason, float elapsedSeconds,
                            int language, std::string& out) {
    // Every text of the fields is a short tag: held inside the strings themselves, with no storage of their own.
    StatsFields f;
    f.Score = score;
    f.Sliced = sliced;
    f.MaxCombo = maxCombo;
    f.EndReason = endReason;
    f.DurationSec = WholeSeconds(elapsedSeconds);
    f.Platform = Platform();
    f.Lang = LanguageTag(language);
    f.Build = "v2";
    StatsFormat::WriteTo(f, out);
}

namespace {

// Made once: the post passes it by reference, so no record builds its header list again.
const eng::HttpHeaders& JsonHeaders() {
    static const eng::HttpHeaders headers{{"Content-Type", "application/json"}};
    return headers;
}

}  // namespace

std::shared_ptr<eng::HttpRequest> StatsRecord::Post(std::string_view endpoint, std::string_view json) {
    return eng::HttpClient::Post(endpoint, json, JsonHeaders(), 5.f);
}

}  // namespace trw
