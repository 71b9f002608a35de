#pragma once
// HalfPiece: one of the two halves of a cut head; it falls, turns and fades, then removes itself.
#include "engine/core/Component.h"

namespace trw {

class HalfPiece : public eng::Component {};

}  // namespace trw
