/*
 * Turns record fields into one line of JSON, and received JSON back into fields. Writing appends
 * the pieces by hand and checks nothing; reading parses the text while noting repeated keys,
 * settles which keys are present, then tests the values in turn and stops at the first problem.
 * The caller's fields are filled last, so a refused text leaves them untouched.
 */
#include "stats/StatsFormat.h"

#include <algorithm>
#include <charconv>
#include <set>

#include <nlohmann/json.hpp>

namespace trw {

namespace {

template <std::size_t N>
bool OneOf(const std::string& value, const std::array<const char*, N>& allowed) {
    // Comparing a std::string with a char pointer compares the characters, not the addresses.
    return std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return value == a; });
}

template <std::size_t N>
std::string ListOf(const std::array<const char*, N>& allowed) {
    std::string s;
    for (const char* a : allowed) {
        if (!s.empty()) s += ", ";
        s += a;
    }
    return s;
}

// True for an empty string too, so Read tests for emptiness separately. The explicit ranges keep
// the result independent of the locale.
bool BuildCharacters(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    });
}

// A whole JSON number from lo to MaxCount; 1.0, 1e3, negatives and overflowing values are not.
std::optional<StatsFormat::Problem> WholeNumber(const nlohmann::json& v, const char* key, long long lo,
                                                long long& out) {
    const std::string range =
        std::string("a whole number from ") + std::to_string(lo) + " to " + std::to_string(StatsFormat::MaxCount);
    // The parser stores numbers with a fraction or exponent, and integers too large for 64 bits,
    // as floating point, so they stop here.
    if (!v.is_number_integer()) return StatsFormat::Problem{key, std::string(key) + " must be " + range};
    long long n = 0;
    if (v.is_number_unsigned()) {
        const auto u = v.get<unsigned long long>();
        // Compared while still unsigned: a value above the signed range could turn negative in the
        // cast and be reported wrongly or slip past a later test.
        if (u > static_cast<unsigned long long>(StatsFormat::MaxCount))
            return StatsFormat::Problem{key, std::string(key) + " must be " + range};
        n = static_cast<long long>(u);
    } else {
        n = v.get<long long>();
    }
    if (n < lo || n > StatsFormat::MaxCount) return StatsFormat::Problem{key, std::string(key) + " must be " + range};
    out = n;
    return std::nullopt;
}

template <std::size_t N>
std::optional<StatsFormat::Problem> Tag(const nlohmann::json& v, const char* key,
                                        const std::array<const char*, N>& allowed, std::string& out) {
    // The type is tested first because get<std::string> throws on a value that is not a string.
    if (!v.is_string() || !OneOf(v.get<std::string>(), allowed))
        return StatsFormat::Problem{key, std::string(key) + " must be one of " + ListOf(allowed)};
    out = v.get<std::string>();
    return std::nullopt;
}

}  // namespace

std::string StatsFormat::Write(const StatsFields& f) {
    std::string s;
    WriteTo(f, s);
    return s;
}

void StatsFormat::WriteTo(const StatsFields& f, std::string& s) {
    // Numbers as plain decimal digits (a minus sign for negatives), as std::to_string writes them.
    auto number = [&s](long long n) {
        // The longest long long takes 20 characters with its sign, so the conversion always fits
        // and its error code needs no test. No terminator is written; the end comes from
        // written.ptr.
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, n);
        s.append(digits, written.ptr);
    };
    // Clearing comes before the fields are read, so s must not be one of the strings inside f.
    s.clear();
    s.reserve(192);
    s += "{\"game\":\"";
    s += Game;
    s += "\",\"score\":";
    number(f.Score);
    s += ",\"sliced\":";
    number(f.Sliced);
    s += ",\"maxCombo\":";
    number(f.MaxCombo);
    s += ",\"endReason\":\"";
    // The text fields go in without JSON escaping, so they must hold no quotes, backslashes or
    // control characters. Values that Read accepts meet this.
    s += f.EndReason;
    s += "\",\"durationSec\":";
    number(f.DurationSec);
    s += ",\"platform\":\"";
    s += f.Platform;
    s += "\",\"lang\":\"";
    s += f.Lang;
    s += "\",\"build\":\"";
    s += f.Build;
    s += "\"}";
}

std::optional<StatsFormat::Problem> StatsFormat::Read(std::string_view text, StatsFields& out) {
    // The library keeps the last of two equal keys without a word; the callback sees every key of the top object,
    // so a key given twice is refused instead of silently choosing one.
    std::set<std::string> seen;
    std::string twice;
    const nlohmann::json::parser_callback_t noteKeys = [&](int depth, nlohmann::json::parse_event_t event,
                                                           nlohmann::json& parsed) {
        // Keys of the top object arrive at depth 1; those of nested objects come deeper and are
        // not counted.
        if (depth == 1 && event == nlohmann::json::parse_event_t::key) {
            const std::string key = parsed.get<std::string>();
            // insert reports false for a key already seen; only the first repeated key is kept for
            // the message.
            if (!seen.insert(key).second && twice.empty()) twice = key;
        }
        // Returning false would make the parser discard the element.
        return true;
    };
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text.begin(), text.end(), noteKeys);
    } catch (const nlohmann::json::exception&) {
        return Problem{"", "the body is not one JSON value in UTF-8"};
    }
    if (!doc.is_object()) return Problem{"", "the body must be a JSON object"};
    if (!twice.empty()) return Problem{twice, twice + " is given twice"};
    for (const auto& item : doc.items()) {
        if (std::find_if(Keys.begin(), Keys.end(), [&](const char* k) { return item.key() == k; }) == Keys.end())
            return Problem{item.key(), item.key() + " is not a key of the record"};
    }
    // Together with the loop above, this leaves exactly the nine keys, so the doc[...] lookups
    // below find existing values and never insert a null.
    for (const char* key : Keys) {
        if (!doc.contains(key)) return Problem{key, std::string(key) + " is missing"};
    }

    StatsFields f;
    const nlohmann::json& game = doc["game"];
    if (!game.is_string() || game.get<std::string>() != Game)
        return Problem{"game", std::string("game must be \"") + Game + "\""};
    if (auto p = WholeNumber(doc["score"], "score", 0, f.Score)) return p;
    if (auto p = WholeNumber(doc["sliced"], "sliced", 0, f.Sliced)) return p;
    if (auto p = WholeNumber(doc["maxCombo"], "maxCombo", 0, f.MaxCombo)) return p;
    // A best combo is three heads or more in one drag, or none.
    if (f.MaxCombo == 1 || f.MaxCombo == 2) return Problem{"maxCombo", "maxCombo must be 0, or 3 and more"};
    if (auto p = Tag(doc["endReason"], "endReason", EndReasons, f.EndReason)) return p;
    if (auto p = WholeNumber(doc["durationSec"], "durationSec", 0, f.DurationSec)) return p;
    if (auto p = Tag(doc["platform"], "platform", Platforms, f.Platform)) return p;
    if (auto p = Tag(doc["lang"], "lang", Languages, f.Lang)) return p;
    const nlohmann::json& build = doc["build"];
    // size() counts bytes, which equals the number of characters once BuildCharacters has limited
    // the tag to ASCII.
    if (!build.is_string() || build.get<std::string>().empty() || build.get<std::string>().size() > MaxBuildLength ||
        !BuildCharacters(build.get<std::string>()))
        return Problem{"build",
                       "build must be 1 to " + std::to_string(MaxBuildLength) + " letters, digits, dots or dashes"};
    f.Build = build.get<std::string>();
    out = std::move(f);
    return std::nullopt;
}

}  // namespace trw
