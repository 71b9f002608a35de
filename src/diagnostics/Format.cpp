#include "diagnostics/Format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace trw::diag {

std::string StateName(GameManager::State s) {
    switch (s) {
        case GameManager::State::Title:
            return "Title";
        case GameManager::State::Playing:
            return "Playing";
        case GameManager::State::Paused:
            return "Paused";
        case GameManager::State::Over:
            return "Over";
    }
    return std::to_string(static_cast<int>(s));
}

std::string Num(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0.f) return "0";
    char buffer[48];
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(v));
        if (std::strtof(buffer, nullptr) == v) break;
    }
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
