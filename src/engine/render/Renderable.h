#pragma once
// Renderable: base of every component that draws in the scene (sprite renderers, mesh renderers, particle systems,
// and other modules' own drawables such as a world-space text canvas). Each frame the renderer calls Submit on every
// active, enabled Renderable of the scene it draws; the component adds its quads or meshes to the draw list.
//
// A module of its own derives from it and overrides Submit, for example:
//     void Submit(DrawList& list) override {
//         QuadVertex* v = list.AddQuads(_material.get(), _atlas.get(), glyphCount, SortingOrder,
//         GetNode()->Position());
//         ... fill 4 corners per glyph in world space ...
//     }
// It joins its scene's Renderables registry when put on its node and leaves it when it goes away, so overriding
// the lifecycle callbacks is free (a subclass that overrides OnAttached calls Renderable::OnAttached).
#include <cstddef>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/render/DrawList.h"

namespace eng {

class Renderable : public Component {
public:
    // Higher draws over lower among blended things of the same render queue.
    int SortingOrder = 0;

    // Adds this frame's drawing; called only while the component is active and enabled.
    virtual void Submit(DrawList& list) = 0;

protected:
    Renderable() = default;
    void OnAttached() override;

private:
    RegistryLink<Renderable> _registryLink;
};

}  // namespace eng
