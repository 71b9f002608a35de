#include "engine/render/Overlay.h"

namespace eng {
namespace {

constexpr std::string_view VertexSource = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
uniform mat4 uToClip;
out highp vec2 vUv;
out lowp vec4 vColor;
flat out highp vec4 vParams;
void main() {
    vUv = aUv;
    vColor = aColor;
    vParams = aParams;
    gl_Position = uToClip * vec4(aPosition, 1.0);
}
)";

// Glyphs: the atlas holds distance to the outline, 0.5 on it; one screen pixel of smoothing at any scale. An
// outline ring reaches out to a lower distance value in a colour of its own.
// Rectangles: the distance to a rounded box, computed here, gives antialiased edges and corners.
constexpr std::string_view FragmentSource = R"(#version 300 es
precision highp float;
in highp vec2 vUv;
in lowp vec4 vColor;
flat in highp vec4 vParams;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float coverage;
    if (vParams.x > 0.5) {
        float d = texture(uAtlas, vUv).r;
        float w = max(fwidth(d), 1e-4);
        coverage = clamp((d - 0.5) / w + 0.5, 0.0, 1.0);
        if (vParams.y < 0.5) {
            // An outline: its colour from the outline's outer edge in to the glyph's, the glyph's colour inside.
            float p = vParams.z;
            vec3 outline = vec3(floor(p / 65536.0), mod(floor(p / 256.0), 256.0), mod(p, 256.0)) / 255.0;
            float outer = clamp((d - vParams.y) / w + 0.5, 0.0, 1.0);
            vec4 c = mix(vec4(outline, vParams.w), vColor, coverage);
            fragColor = vec4(c.rgb, c.a * outer);
            return;
        }
    } else {
        vec2 q = abs(vUv) - vParams.yz + vParams.w;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vParams.w;
        float w = max(fwidth(d), 1e-4);
        coverage = clamp(0.5 - d / w, 0.0, 1.0);
    }
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

}  // namespace

std::string_view OverlayVertexSource() {
    return VertexSource;
}

std::string_view OverlayFragmentSource() {
    return FragmentSource;
}

}  // namespace eng
