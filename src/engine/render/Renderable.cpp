#include "engine/render/Renderable.h"

#include "engine/render/ComponentRegistry.h"

namespace eng {
namespace {
ComponentRegistry<Renderable>& Registry() {
    static ComponentRegistry<Renderable> registry;
    return registry;
}
}  // namespace

Renderable::Renderable() { Registry().Add(this, _registrySlot); }
Renderable::~Renderable() { Registry().Remove(this, _registrySlot, false); }
const std::vector<Renderable*>& Renderable::All() { return Registry().Items(); }

}  // namespace eng
