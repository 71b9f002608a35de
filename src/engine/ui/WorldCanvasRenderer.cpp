/*
 * Walks a world canvas and adds one quad for each text or image that has something to show. Submit
 * decides whether the canvas draws for this camera, then CanvasWalker calls the visitor, which
 * fills the quads and nudges each one a little nearer the camera. For a text the visitor calls
 * Bake first and reads the text's bake slot only when Bake returns true, because Bake is what
 * brings the picture and its bounds up to date. The bounds are in canvas units, and the node's
 * matrix carries them into the world.
 */
#include "engine/ui/WorldCanvasRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {

// Largest width and height of a baked picture in texels, margins included; a longer text is baked
// at a coarser scale to fit.
constexpr int MaxBakeSide = 4096;
constexpr float DepthStep = 1e-4f;  // world units between successive elements, to keep the canvas's order

// The outline lies where the distance is 0.5. fwidth gives how much the distance changes across
// one screen pixel, so the soft edge is about one pixel wide at any zoom: a distance of 0.5 gives
// half coverage, and 0.5 + w / 2 gives full. The lower bound on w avoids dividing by zero where
// the distance is flat.
const char* const DistanceFieldBody = R"(
void main() {
    float d = texture(u_MainTex, v_UV).r;
    float w = max(fwidth(d), 1e-4);
    float coverage = clamp((d - 0.5) / w + 0.5, 0.0, 1.0);
    vec4 c = v_Color * u_Color;
    o_Color = vec4(c.rgb, c.a * coverage);
}
)";

// Writes the four corners in order around the rectangle, with UV (0, 0) at min, which fits Bake
// putting its row 0 at the low y. The w of each product is dropped, so m must be an affine matrix.
void FillQuad(QuadVertex* v, const glm::mat4& m, glm::vec2 min, glm::vec2 max, Color32 color) {
    const auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.f, 1.f)); };
    v[0] = {at(min.x, min.y), {0.f, 0.f}, color};
    v[1] = {at(max.x, min.y), {1.f, 0.f}, color};
    v[2] = {at(max.x, max.y), {1.f, 1.f}, color};
    v[3] = {at(min.x, max.y), {0.f, 1.f}, color};
}

struct SubmitVisitor {
    DrawList& list;
    int order;
    glm::vec3 base;
    glm::vec3 towardsCamera;
    int element = 0;

    // The first quad sits at the canvas's own position, the third 2e-4 units towards the camera.
    // Elements skipped before this call use up no step.
    glm::vec3 NextDepthPoint() { return base + towardsCamera * (DepthStep * static_cast<float>(element++)); }

    bool Visit(const UiNodeState& s, Graphic* const* graphics, int count) {
        if (s.Alpha <= 0.f) return false;
        const glm::vec4 tint(s.Tint.r, s.Tint.g, s.Tint.b, s.Tint.a * s.Alpha);
        for (int i = 0; i < count; ++i) {
            Graphic* g = graphics[i];
            if (auto* text = dynamic_cast<Text*>(g)) {
                // Must come before the slot is read: a false result means there is no picture to
                // draw, and a true one that the picture matches the present layout.
                if (!WorldCanvasRenderer::Bake(*text, s.Rect)) continue;
                const Text::WorldBake& bake = text->WorldBakeSlot();
                QuadVertex* v = list.AddQuads(WorldCanvasRenderer::TextMaterial().get(), bake.Picture.get(), 1, order,
                                              NextDepthPoint());
                FillQuad(v, s.Matrix, bake.Min, bake.Max, Color32::FromVec4(text->Color * tint));
            } else if (dynamic_cast<Image*>(g)) {
                const glm::vec4 c = g->Color * tint;
                if (c.a <= 0.f || s.Rect.Size().x <= 0.f || s.Rect.Size().y <= 0.f) continue;
                QuadVertex* v = list.AddQuads(nullptr, nullptr, 1, order, NextDepthPoint());
                FillQuad(v, s.Matrix, s.Rect.Min, s.Rect.Max, Color32::FromVec4(c));
            }
        }
        return true;
    }
};

}  // namespace

const std::shared_ptr<Material>& WorldCanvasRenderer::TextMaterial() {
    // Built once, on the first call, and shared by all baked texts.
    static const std::shared_ptr<Material> material = [] {
        auto m = std::make_shared<Material>(Shader::Register("UI/DistanceFieldText", DistanceFieldBody));
        m->Name = "UI/DistanceFieldText";
        m->SrcBlend = BlendFactor::SrcAlpha;
        m->DstBlend = BlendFactor::OneMinusSrcAlpha;
        // A quad also covers the empty space around its glyphs; writing depth there would hide
        // things drawn later behind it.
        m->ZWrite = false;
        m->AlphaBlend = true;
        m->Cull = CullMode::Off;
        m->RenderQueue = Material::TransparentQueue;
        return m;
    }();
    return material;
}

void WorldCanvasRenderer::StartTextProgram() {
    // Asking for the material first makes sure the shader is registered.
    TextMaterial()->Shader->StartProgram(true);
}

bool WorldCanvasRenderer::Bake(Text& text, const UiRect& rect) {
    if (!text.Font || text.GetText().empty() || text.FontSize <= 0) return false;
    // Comes before the layout counts are compared, so that the comparison sees the count after any
    // new layout.
    const TextLayout& layout = text.LayoutIn(rect);
    Text::WorldBake& bake = text.WorldBakeSlot();
    // An unchanged count reuses the last result, including an empty one: the count is stored
    // before the check for no quads, so such a text gives false here without being tried again.
    if (bake.LayoutCount == text.LayoutCount()) return bake.Picture != nullptr;
    bake.LayoutCount = text.LayoutCount();
    bake.Picture.reset();
    const auto& quads = layout.Quads();
    if (quads.empty()) return false;

    // Starts from the first quad rather than from zero, which would stretch the box to the origin
    // for text lying away from it.
    glm::vec2 low = quads[0].Min, high = quads[0].Max;
    for (const auto& q : quads) {
        low = glm::min(low, q.Min);
        high = glm::max(high, q.Max);
    }
    // Texels per canvas unit: the atlas's own resolution, unless the text would need too large a texture.
    float k = static_cast<float>(Font::BakeEm) / static_cast<float>(text.FontSize);
    const glm::vec2 extent = high - low;
    const float longest = std::max(extent.x, extent.y) * k + 2.f;
    // Only the glyph area is scaled, not the two margin texels. With 8188 texels of glyphs,
    // longest is 8190 and k is multiplied by 4094 / 8188 = 0.5, leaving 4094 + 2 = 4096. The min
    // on the two sizes below catches a ceil pushed up by float error.
    if (longest > MaxBakeSide) k *= static_cast<float>(MaxBakeSide - 2) / (longest - 2.f);
    const int width = std::min(MaxBakeSide, static_cast<int>(std::ceil(extent.x * k)) + 2);
    const int height = std::min(MaxBakeSide, static_cast<int>(std::ceil(extent.y * k)) + 2);
    // One texel below and left of the glyphs, which leaves a margin for the bilinear filter to
    // fade into.
    const glm::vec2 origin = low - glm::vec2(1.f / k);

    std::vector<Color32> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    const std::vector<uint8_t>& atlas = text.Font->AtlasPixels();
    const float atlasSize = static_cast<float>(Font::AtlasSize);
    const float shrink =
        k * static_cast<float>(text.FontSize) / static_cast<float>(Font::BakeEm);  // 1 unless too large
    for (const auto& q : quads) {
        // Rounded, not truncated: a product such as 127.9999 has to give texel 128.
        const int sx0 = static_cast<int>(std::lround(q.UvMin.x * atlasSize));
        const int sx1 = static_cast<int>(std::lround(q.UvMax.x * atlasSize));
        // Atlas rows run downwards while canvas y runs up, so the quad's low edge (UvMin) has the
        // larger row and h comes out positive.
        const int top = static_cast<int>(std::lround(q.UvMax.y * atlasSize));
        const int bottom = static_cast<int>(std::lround(q.UvMin.y * atlasSize));
        const int w = sx1 - sx0, h = bottom - top;
        const int dx = static_cast<int>(std::lround((q.Min.x - origin.x) * k));
        const int dy = static_cast<int>(std::lround((q.Min.y - origin.y) * k));
        // Rows and columns of the destination, sampling the atlas at the nearest texel (shrink is 1 almost always).
        const int dw = static_cast<int>(std::lround(static_cast<float>(w) * shrink));
        const int dh = static_cast<int>(std::lround(static_cast<float>(h) * shrink));
        for (int row = 0; row < dh; ++row) {
            const int y = dy + row;
            if (y < 0 || y >= height) continue;
            // Reads the glyph from its lowest row upwards. With bottom 40, h 10 and shrink 0.5,
            // row 0 reads atlas row 39 and row 4 reads 31. The min keeps a rounded-up dh from
            // reading past the glyph.
            const int srcRow = bottom - 1 - std::min(h - 1, static_cast<int>(static_cast<float>(row) / shrink));
            for (int col = 0; col < dw; ++col) {
                const int x = dx + col;
                if (x < 0 || x >= width) continue;
                const int srcCol = sx0 + std::min(w - 1, static_cast<int>(static_cast<float>(col) / shrink));
                const uint8_t v = atlas[static_cast<size_t>(srcRow) * Font::AtlasSize + static_cast<size_t>(srcCol)];
                Color32& p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
                if (v > p.r) p = {v, v, v, v};  // the nearer outline wins where paddings overlap
            }
        }
    }
    auto picture = std::make_shared<Texture>(width, height, false);
    picture->Name = "text";
    picture->Wrap = TextureWrap::Clamp;
    picture->Filter = TextureFilter::Bilinear;
    picture->SetPixels32(pixels);
    picture->Apply(false, false);
    bake.Picture = std::move(picture);
    bake.Min = origin;
    // Taken from the whole texel counts, not from high, so that a texel stays 1 / k units wide.
    // With k = 2 and an extent of 10.3, the width is 21 + 2 = 23 texels and the quad is 11.5 units
    // wide.
    bake.Max = origin + glm::vec2(static_cast<float>(width), static_cast<float>(height)) / k;
    return true;
}

void WorldCanvasRenderer::Submit(DrawList& list) {
    Canvas* canvas = GetComponent<Canvas>();
    if (!canvas || canvas->IsScreenSpace() || !canvas->IsActiveAndEnabled()) return;
    // When CameraNode gives no node, the canvas draws for whichever camera the list belongs to.
    if (Node* only = canvas->CameraNode.Get(); only && list.GetCamera().GetNode() != only) return;
    SortingOrder = canvas->SortingOrder;
    // A fresh visitor for each call, so the depth steps start again from zero.
    SubmitVisitor visitor{list, canvas->SortingOrder, GetNode()->Position(), -list.GetCamera().Forward()};
    CanvasWalker::Walk(*canvas, visitor);
}

}  // namespace eng
