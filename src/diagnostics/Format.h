#pragma once
// Text forms of the diagnostics' lines: booleans as True/False, game states by name, floats in their shortest
// exact decimal form or with a fixed number of decimals.
#include <string>

#include "game/GameState.h"

namespace trw::diag {

inline std::string Bool(bool b) {
    return b ? "True" : "False";
}
std::string StateName(GameState s);
// The shortest text that reads back as the same float, in ordinary decimal form: 0.9, 0.55, 10, 1.95.
std::string Num(float v);
std::string Fixed(float v, int decimals);
inline std::string Int(long long v) {
    return std::to_string(v);
}

}  // namespace trw::diag
