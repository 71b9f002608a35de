/*
 * Turns rectangles and glyph quads into four vertices apiece, appended to one vertex list, while a
 * parallel list of commands records which run of quads goes with which font atlas. The Add methods
 * first obtain a command through CommandFor and raise its count, then append the vertices, so the
 * quad count taken from the vertex list still gives the start of a new command.
 */
#include "engine/ui/UiBatch.h"

#include <algorithm>

#include "engine/ui/TextLayout.h"

namespace eng {

namespace {

// The affine part of a matrix applied to a point of the plane z = 0.
struct Affine {
    // Columns 3, 0 and 1 of the matrix without their w, so a perspective part would be ignored.
    glm::vec3 origin, x, y;
    explicit Affine(const glm::mat4& m) : origin(m[3]), x(m[0]), y(m[1]) {}
    glm::vec3 operator()(float px, float py) const { return origin + x * px + y * py; }
};

}  // namespace

uint32_t UiBatch::PackColor(const glm::vec4& c) {
    const auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16) | (byte(c.a) << 24);
}

void UiBatch::Clear() {
    _vertices.clear();
    _commands.clear();
}

void UiBatch::Break() {
    // An empty last command already starts at the next quad, so repeated calls add nothing.
    if (_commands.empty() || _commands.back().QuadCount > 0) _commands.push_back({nullptr, QuadCount(), 0});
}

UiDrawCommand& UiBatch::CommandFor(Font* font) {
    if (!_commands.empty()) {
        UiDrawCommand& last = _commands.back();
        // Rectangles fit any command, and one without a font adopts the first that comes; only two
        // different fonts force a split.
        if (!font || !last.AtlasFont || last.AtlasFont == font) {
            if (font) last.AtlasFont = font;
            return last;
        }
    }
    _commands.push_back({font, QuadCount(), 0});
    return _commands.back();
}

void UiBatch::AddRect(const glm::mat4& matrix, const UiRect& rect, const glm::vec4& color, float cornerRadius) {
    AddRect(matrix, rect, color, cornerRadius, color);
}

void UiBatch::AddRect(const glm::mat4& matrix, const UiRect& rect, const glm::vec4& color, float cornerRadius,
                      const glm::vec4& bottomColor) {
    const glm::vec2 size = rect.Size();
    if (size.x <= 0.f || size.y <= 0.f || (color.a <= 0.f && bottomColor.a <= 0.f)) return;
    const glm::vec2 half = size * 0.5f;
    // Half the shorter side is the largest radius that fits: a 100 x 40 rectangle asked for 30
    // gets 20.
    const float radius = std::clamp(cornerRadius, 0.f, std::min(half.x, half.y));
    // The command first: a new one starts at the quad about to be added.
    CommandFor(nullptr).QuadCount += 1;
    const Affine at(matrix);
    const uint32_t top = PackColor(color), bottom = PackColor(bottomColor);
    // The leading 0 marks a rectangle; glyphs carry 1 there.
    const glm::vec4 params(0.f, half.x, half.y, radius);
    _vertices.push_back({at(rect.Min.x, rect.Min.y), {-half.x, -half.y}, bottom, params});
    _vertices.push_back({at(rect.Max.x, rect.Min.y), {half.x, -half.y}, bottom, params});
    _vertices.push_back({at(rect.Max.x, rect.Max.y), {half.x, half.y}, top, params});
    _vertices.push_back({at(rect.Min.x, rect.Max.y), {-half.x, half.y}, top, params});
}

void UiBatch::AddGlyphs(const glm::mat4& matrix, const GlyphQuad* quads, size_t count, const glm::vec4& color,
                        Font* font, float outlineEdge, const glm::vec4& outlineColor) {
    // Returns before CommandFor, so skipped text neither splits a command nor claims its font.
    if (count == 0 || color.a <= 0.f || !font) return;
    CommandFor(font).QuadCount += static_cast<uint32_t>(count);
    const Affine at(matrix);
    const uint32_t packed = PackColor(color);
    const uint32_t rgb = PackColor(outlineColor) & 0xFFFFFFu;
    // Swaps red and blue: packed 0x0080FF becomes 0xFF8000. A float holds 24-bit integers exactly,
    // so the colour survives in one component.
    const uint32_t outlineRgb = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);  // 0xRRGGBB
    const glm::vec4 params(1.f, std::clamp(outlineEdge, 0.02f, 0.5f), static_cast<float>(outlineRgb),
                           std::clamp(outlineColor.a, 0.f, 1.f) * std::clamp(color.a, 0.f, 1.f));
    const size_t base = _vertices.size();
    _vertices.resize(base + count * 4);
    UiVertex* v = _vertices.data() + base;
    for (size_t i = 0; i < count; ++i, v += 4) {
        const GlyphQuad& q = quads[i];
        v[0] = {at(q.Min.x, q.Min.y), {q.UvMin.x, q.UvMin.y}, packed, params};
        v[1] = {at(q.Max.x, q.Min.y), {q.UvMax.x, q.UvMin.y}, packed, params};
        v[2] = {at(q.Max.x, q.Max.y), {q.UvMax.x, q.UvMax.y}, packed, params};
        v[3] = {at(q.Min.x, q.Max.y), {q.UvMin.x, q.UvMax.y}, packed, params};
    }
}

}  // namespace eng
