#pragma once
// RenderSettings: lighting that belongs to the whole scene rather than a light: the flat ambient colour added to
// every lit surface (multiplied by its diffuse colour).
#include <glm/vec3.hpp>

namespace eng {

class RenderSettings {
public:
    static inline glm::vec3 AmbientLight{0.2f, 0.2f, 0.2f};
};

}  // namespace eng
