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
// Registration is done by the constructor and destructor, so overriding the lifecycle callbacks is free.
#include <cstddef>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/DrawList.h"

namespace eng {

class Renderable : public Component {
public:
    ~Renderable() override;

    // Higher draws over lower among blended things of the same render queue.
    int SortingOrder = 0;

    // Adds this frame's drawing; called only while the component is active and enabled.
    virtual void Submit(DrawList& list) = 0;

    // Every Renderable alive, of all scenes (the renderer filters by scene).
    static const std::vector<Renderable*>& All();

protected:
    Renderable();

private:
    template <class T>
    friend class ComponentRegistry;
    size_t _registrySlot = static_cast<size_t>(-1);
};

}  // namespace eng
