#pragma once
// Light: a light on a node. Directional lights shine along their node's forward axis (+z turned by the node's
// rotation); they light every lit surface, together with the flat ambient colour of their scene (Scene::AmbientLight).
// At most four directional lights count (the first four, in creation order); no shadows are drawn. Point and spot
// lights can be placed (and found) but light nothing.
#include <cstddef>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace eng {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
public:
    static constexpr int MaxDirectional = 4;

    LightType Type = LightType::Directional;
    glm::vec3 Color{1.f};
    float Intensity = 1.f;
    LightShadows Shadows = LightShadows::None;  // kept for the scene's description; nothing casts shadows

    // The way the light travels, a unit vector in the world.
    glm::vec3 Direction() const;

protected:
    void OnAttached() override;

private:
    RegistryLink<Light> _registryLink;
};

}  // namespace eng
