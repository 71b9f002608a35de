/*
 * Places a sprite's corners around its pivot, moves them to world space and adds them to the draw
 * list as one quad.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Node.h"

namespace eng {

void SpriteRenderer::Submit(DrawList& list) {
    if (!Sprite || !Sprite->Texture()) return;
    const eng::Sprite& s = *Sprite;
    const glm::vec2 size = s.Size();
    // Size (2, 1) with pivot (0.5, 0) gives lo (-1, 0) and hi (1, 1).
    const glm::vec2 lo = -s.Pivot() * size;
    const glm::vec2 hi = lo + size;
    glm::vec4 uv = s.UvRect();
    // Swapping coordinates mirrors the picture while the corners, and so the winding, stay put.
    if (FlipX) std::swap(uv.x, uv.z);
    if (FlipY) std::swap(uv.y, uv.w);
    const glm::mat4 m = list.WorldMatrixOf(*GetNode());
    const Color32 c = Color32::FromVec4(Color);
    const eng::Material* mat = Material ? Material.get() : Material::DefaultSprite().get();
    QuadVertex* v = list.AddQuads(mat, s.Texture().get(), 1, SortingOrder, glm::vec3(m[3]));
    auto corner = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.f, 1.f)); };
    // Counter-clockwise on screen; sprites are drawn from both sides.
    v[0] = {corner(lo.x, lo.y), {uv.x, uv.y}, c};
    v[1] = {corner(hi.x, lo.y), {uv.z, uv.y}, c};
    v[2] = {corner(hi.x, hi.y), {uv.z, uv.w}, c};
    v[3] = {corner(lo.x, hi.y), {uv.x, uv.w}, c};
}

}  // namespace eng
