#include "engine/render/Light.h"

#include <glm/geometric.hpp>

#include "engine/core/Node.h"
#include "engine/render/ComponentRegistry.h"

namespace eng {
namespace {
ComponentRegistry<Light>& Registry() {
    // Never freed: components may outlive static destruction (a scene kept in a static).
    static auto* registry = new ComponentRegistry<Light>();
    return *registry;
}
}  // namespace

Light::Light() {
    Registry().Add(this, _registrySlot);
}
Light::~Light() {
    Registry().Remove(this, _registrySlot, true);
}
const std::vector<Light*>& Light::All() {
    return Registry().Items();
}

glm::vec3 Light::Direction() const {
    return GetNode() ? glm::normalize(GetNode()->Forward()) : glm::vec3(0.f, 0.f, 1.f);
}

}  // namespace eng
