#pragma once
// SliceEffects: pooled sprite particles, rings, the screen flash and the camera shake, and the recipes of the
// juice burst, the special head's effect and the bomb explosion.
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace trw {

class SliceEffects : public eng::Component {
public:
    void ClearAll();
    void BombExplosion(glm::vec3 pos);
    void RuvoSliceEffect(glm::vec3 pos);
};

}  // namespace trw
