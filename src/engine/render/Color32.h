#pragma once
// Color32: one 8-bit RGBA pixel or vertex colour. Colours elsewhere are glm::vec4 floats from 0 to 1.
#include <algorithm>
#include <cstdint>

#include <glm/vec4.hpp>

namespace eng {

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;

    bool operator==(const Color32&) const = default;

    glm::vec4 ToVec4() const { return glm::vec4(r, g, b, a) / 255.f; }
    // Each channel clamped to 0..1 (NaN reads as 0) and rounded to the nearest step.
    static Color32 FromVec4(const glm::vec4& c) {
        auto q = [](float v) { return v > 0.f ? static_cast<uint8_t>(std::min(v, 1.f) * 255.f + 0.5f) : uint8_t{0}; };
        return {q(c.r), q(c.g), q(c.b), q(c.a)};
    }
};

}  // namespace eng
