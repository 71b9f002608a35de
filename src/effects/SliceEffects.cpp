#include "effects/SliceEffects.h"

namespace trw {

// The pooled effects come with the looks; until then these draw nothing.
void SliceEffects::ClearAll() {}
void SliceEffects::BombExplosion(glm::vec3) {}
void SliceEffects::RuvoSliceEffect(glm::vec3) {}

}  // namespace trw
