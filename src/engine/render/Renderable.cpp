#include "engine/render/Renderable.h"

#include "engine/render/ComponentRegistry.h"

namespace eng {
namespace {
ComponentRegistry<Renderable>& Registry() {
    // Never freed: components may outlive static destruction (a scene kept in a static).
    static auto* registry = new ComponentRegistry<Renderable>();
    return *registry;
}
}  // namespace

Renderable::Renderable() {
    Registry().Add(this, _registrySlot);
}
Renderable::~Renderable() {
    Registry().Remove(this, _registrySlot, false);
}
const std::vector<Renderable*>& Renderable::All() {
    return Registry().Items();
}

}  // namespace eng
