#pragma once
// GameState: the controller's four states, in a header of their own for code that names a state without reaching
// the controller (the diagnostics' text forms). GameManager::State is this type.
#include <cstdint>

namespace trw {

enum class GameState : int32_t { Title = 0, Playing = 1, Paused = 2, Over = 3 };

}  // namespace trw
