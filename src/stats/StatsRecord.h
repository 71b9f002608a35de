#pragma once
// The statistics record of one finished game: its exact one-line JSON text, and the routine that sends it once.
#include <memory>
#include <string>
#include <string_view>

#include "engine/net/HttpRequest.h"

namespace trw {

class StatsRecord {
public:
    // {"game":"tarrowick","score":..,"sliced":..,"maxCombo":..,"endReason":"..","durationSec":..,
    //  "platform":"apk","lang":"..","build":"v2"} with no blanks.
    static std::string Build(int score, int sliced, int maxCombo, const std::string& endReason, float elapsedSeconds,
                             int language);
    // The same text written into `out`, reusing its storage (game over builds one record a game).
    static void BuildInto(int score, int sliced, int maxCombo, const std::string& endReason, float elapsedSeconds,
                          int language, std::string& out);
    // "hant" for 1, "en" for 2, "zh" for anything else.
    static const char* LanguageTag(int language);
    // Whole seconds, the fraction dropped; 0 for negative or non-finite times.
    static long long WholeSeconds(float elapsedSeconds);
    // The platform tag of the record.
    static const char* Platform();
    // Sends json to endpoint with one POST (content type application/json, 5 s time-out); both texts are copied
    // into the request before this returns. The caller polls the request (Done) once a frame until it completes;
    // the outcome is never examined or retried.
    static std::shared_ptr<eng::HttpRequest> Post(std::string_view endpoint, std::string_view json);
};

}  // namespace trw
