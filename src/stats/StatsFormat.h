#pragma once
// The format of the statistics record, shared by the game that writes it and the collector that reads it: the nine
// keys in their order, the values each may take, the exact one-line text, and the strict reading of a received one.
// Plain C++ and JSON only: no engine, so the collector links it without the game.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace trw {

// The fields of one record, as numbers and tags.
struct StatsFields {
    long long Score = 0;
    long long Sliced = 0;
    long long MaxCombo = 0;
    std::string EndReason;
    long long DurationSec = 0;
    std::string Platform;
    std::string Lang;
    std::string Build;

    bool operator==(const StatsFields&) const = default;
};

class StatsFormat {
public:
    static constexpr const char* Game = "tarrowick";
    static constexpr std::array<const char*, 9> Keys = {"game",        "score",    "sliced", "maxCombo", "endReason",
                                                        "durationSec", "platform", "lang",   "build"};
    static constexpr std::array<const char*, 2> EndReasons = {"bomb", "misses"};
    static constexpr std::array<const char*, 2> Platforms = {"apk", "web"};
    static constexpr std::array<const char*, 3> Languages = {"zh", "hant", "en"};
    // The largest score, count or duration a record may carry.
    static constexpr long long MaxCount = 1000000000;
    // The longest build tag a record may carry (letters, digits, dot and dash).
    static constexpr std::size_t MaxBuildLength = 32;

    // The exact text: {"game":"tarrowick","score":..,...,"build":".."} with no blanks, keys in the order above.
    static std::string Write(const StatsFields& fields);
    // The same text written into `out` (replacing what it held): a string kept from the last record needs no new
    // storage.
    static void WriteTo(const StatsFields& fields, std::string& out);

    // Why a received text is not a record: the key at fault ("" when the text as a whole is) and a short reason.
    struct Problem {
        std::string Field;
        std::string Message;
    };
    // Reads a received text strictly: one JSON object with exactly the nine keys (no other, none twice), each of its
    // type, whole numbers within range, tags from their lists. Fills `out` and returns nothing when it is a record.
    static std::optional<Problem> Read(std::string_view text, StatsFields& out);
};

}  // namespace trw
