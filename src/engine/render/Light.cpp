/*
 * Enters a light in its scene's registry on attachment, and takes its direction from its node's
 * forward axis.
 */
#include "engine/render/Light.h"

#include <glm/geometric.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace eng {
void Light::OnAttached() {
    GetScene()->Lights().Add(this, _registryLink);
}

glm::vec3 Light::Direction() const {
    return GetNode() ? glm::normalize(GetNode()->Forward()) : glm::vec3(0.f, 0.f, 1.f);
}

}  // namespace eng
