#include "diagnostics/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace trw::diag {

std::string StateName(GameState s) {
    switch (s) {
        case GameState::Title:
            return "Title";
        case GameState::Playing:
            return "Playing";
        case GameState::Paused:
            return "Paused";
        case GameState::Over:
            return "Over";
    }
    return std::to_string(static_cast<int>(s));
}

std::string Num(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0.f) return "0";
    // The fewest significant digits that read back as the same float, found in exponent form ("1.25e+01")...
    char buffer[64];
    int digits = 1;
    for (; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, static_cast<double>(v));
        if (std::strtof(buffer, nullptr) == v) break;
    }
    const char* e = std::strchr(buffer, 'e');
    const int exponent = e ? std::atoi(e + 1) : 0;
    // ...then written out in ordinary decimal form (10, 12.5, 0.0003), as a reader expects; only magnitudes far
    // from the game's numbers keep the exponent form.
    if (exponent < -5 || exponent >= 15) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(v));
        return buffer;
    }
    const int decimals = std::max(0, digits - 1 - exponent);
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(v));
    return buffer;
}

std::string Fixed(float v, int decimals) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(v));
    std::string s(buffer);
    if (s.rfind("-0", 0) == 0 && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);  // "-0.00"
    return s;
}

}  // namespace trw::diag
