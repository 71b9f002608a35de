/*
 * Enters each drawable into its scene's registry when it is attached.
 */
#include "engine/render/Renderable.h"

#include "engine/core/Scene.h"

namespace eng {

void Renderable::OnAttached() {
    GetScene()->Renderables().Add(this, _registryLink);
}

}  // namespace eng
