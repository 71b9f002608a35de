// HeadGeometry: the textures computed from the pictures (the wrapped portrait, the bomb's medallion, the glow dot)
// and the materials copied from the two templates.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Shader.h"
#include "models/HeadGeometry.h"

namespace trw {

std::shared_ptr<eng::Texture> HeadGeometry::_glowTex;
std::shared_ptr<eng::Material> HeadGeometry::_standardTemplate;
std::shared_ptr<eng::Material> HeadGeometry::_unlitTemplate;

namespace {

bool Usable(const std::shared_ptr<eng::Material>& m) {
    return m && !m->Destroyed();
}

// Loads a template into its slot when the slot is empty or was destroyed; a failed load leaves it empty.
const std::shared_ptr<eng::Material>& Template(std::shared_ptr<eng::Material>& slot, std::string_view path) {
    if (!Usable(slot)) slot = eng::Material::Load(path);
    return slot;
}

// The lit model of the platform's standard shader with the normal turned to the viewer: a fragment of the far
// wall takes the normal of the near-wall point in front of it (its mirror image through the view plane).
constexpr const char* FarWallShaderName = "TRW/LitFarWall";
constexpr const char* FarWallFragment = R"(
void main() {
    vec4 albedo = texture(u_MainTex, v_UV) * u_Color * v_Color;
    if (albedo.a < u_Cutoff) discard;
    vec3 n = normalize(v_Normal);
    vec3 f = u_Orthographic == 1 ? u_CameraForward : normalize(v_WorldPos - u_CameraPos);
    float away = dot(n, f);
    if (away > 0.0) n = normalize(n - 2.0 * away * f);
    o_Color = ShadeLit(albedo, n, -f);
}
)";

const std::shared_ptr<eng::Shader>& FarWallShader() {
    static const std::shared_ptr<eng::Shader> shader = [] {
        if (auto existing = eng::Shader::Find(FarWallShaderName)) return existing;
        return eng::Shader::Register(FarWallShaderName, FarWallFragment);
    }();
    return shader;
}

}  // namespace

std::shared_ptr<eng::Texture> HeadGeometry::BuildSphereTexture(const eng::Texture& portrait) {
    const int w = portrait.Width(), h = portrait.Height();
    std::vector<eng::Color32> src;
    std::string error;
    if (!portrait.TryGetPixels32(0, 0, w, h, src, error)) {
        eng::Log::Error("TRW sphere texture cannot be read from " + portrait.Name + ": " + error);
        return nullptr;
    }
    const int wide = 2 * w;
    auto tex = std::make_shared<eng::Texture>(wide, h, true);
    tex->Name = portrait.Name + "_sphere";
    tex->Wrap = eng::TextureWrap::Repeat;
    tex->Filter = eng::TextureFilter::Bilinear;

    // Source column of every texture column: the portrait's centre back out to its left edge, the portrait
    // itself, then its right edge back in to the centre.
    const int q = w / 2;
    std::vector<int> column(static_cast<size_t>(wide));
    for (int x = 0; x < wide; ++x) {
        int s = x < q ? q - 1 - x : (x < w + q ? x - q : wide + q - 1 - x);
        column[static_cast<size_t>(x)] = std::clamp(s, 0, w - 1);
    }
    std::vector<eng::Color32> out(static_cast<size_t>(wide) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const eng::Color32* row = src.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        eng::Color32* dst = out.data() + static_cast<size_t>(y) * static_cast<size_t>(wide);
        for (int x = 0; x < wide; ++x) dst[x] = row[column[static_cast<size_t>(x)]];
    }
    tex->SetPixels32(out);
    tex->Apply(true, true);
    return tex;
}

std::shared_ptr<eng::Texture> HeadGeometry::BuildMedallionTexture(const eng::Texture& bombTex) {
    constexpr int Side = 2 * MedallionR;  // 560
    const int x0 = MedallionCx - MedallionR;
    const int y0 = bombTex.Height() - (MedallionCyTop + MedallionR);
    std::vector<eng::Color32> pixels;
    std::string error;
    if (!bombTex.TryGetPixels32(x0, y0, Side, Side, pixels, error)) {
        eng::Log::Error("TRW medallion cannot be cut from " + bombTex.Name + ": " + error);
        return nullptr;
    }
    auto tex = std::make_shared<eng::Texture>(Side, Side, false);
    tex->Name = bombTex.Name + "_medallion";
    tex->Wrap = eng::TextureWrap::Clamp;
    tex->Filter = eng::TextureFilter::Bilinear;
    // Opaque out to radius 276, then a linear rim to nothing at 280, so the disc's edge blends smoothly.
    const float r = static_cast<float>(MedallionR);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - r, dy = static_cast<float>(y) + 0.5f - r;
            const float a = std::clamp((r - std::sqrt(dx * dx + dy * dy)) * 0.25f, 0.f, 1.f);
            pixels[static_cast<size_t>(y) * Side + static_cast<size_t>(x)].a =
                static_cast<uint8_t>(std::lround(a * 255.f));
        }
    }
    tex->SetPixels32(pixels);
    tex->Apply(false, true);
    return tex;
}

const std::shared_ptr<eng::Texture>& HeadGeometry::RadialGlowTexture() {
    if (_glowTex && !_glowTex->Destroyed()) return _glowTex;
    constexpr int Size = 64;
    auto tex = std::make_shared<eng::Texture>(Size, Size, false);
    tex->Name = "TRW_Glow";
    std::vector<eng::Color32> pixels(static_cast<size_t>(Size) * Size);
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - 32.f, dy = static_cast<float>(y) + 0.5f - 32.f;
            const float t = std::clamp(1.f - std::sqrt(dx * dx + dy * dy) / 32.f, 0.f, 1.f);
            pixels[static_cast<size_t>(y) * Size + static_cast<size_t>(x)] =
                eng::Color32::FromVec4({1.f, 1.f, 1.f, t * t});
        }
    }
    tex->SetPixels32(pixels);
    tex->Apply(false, true);
    _glowTex = std::move(tex);
    return _glowTex;
}

const std::shared_ptr<eng::Material>& HeadGeometry::StandardTemplate() {
    return Template(_standardTemplate, "Materials/TRW_Standard");
}

std::shared_ptr<eng::Material> HeadGeometry::LitMaterial(std::shared_ptr<eng::Texture> tex, float smoothness,
                                                         float metallic) {
    const std::shared_ptr<eng::Material>& tmpl = StandardTemplate();
    std::shared_ptr<eng::Material> m;
    if (tmpl) {
        m = std::make_shared<eng::Material>(*tmpl);
    } else {
        // Without the template, draw the way it does: the meshes' triangles face into the sphere, so the side
        // facing the viewer is the one whose front faces are dropped.
        m = FallbackMaterial(eng::Shader::StandardName);
        m->Cull = eng::CullMode::Front;
    }
    m->MainTexture = std::move(tex);
    m->Smoothness = smoothness;
    m->Metallic = metallic;
    return m;
}

std::shared_ptr<eng::Material> HeadGeometry::UnlitMaterial(std::shared_ptr<eng::Texture> tex) {
    const std::shared_ptr<eng::Material>& tmpl = Template(_unlitTemplate, "Materials/TRW_Unlit");
    std::shared_ptr<eng::Material> m;
    if (tmpl) {
        m = std::make_shared<eng::Material>(*tmpl);
    } else {
        // Without the template, still blend by alpha, so a soft-edged picture keeps its soft edge.
        m = FallbackMaterial(eng::Shader::UnlitTextureName);
        m->SrcBlend = eng::BlendFactor::SrcAlpha;
        m->DstBlend = eng::BlendFactor::OneMinusSrcAlpha;
        m->AlphaBlend = true;
        m->ZWrite = false;
        m->RenderQueue = eng::Material::TransparentQueue;
        m->Cull = eng::CullMode::Off;
    }
    m->MainTexture = std::move(tex);
    return m;
}

std::shared_ptr<eng::Material> HeadGeometry::FallbackMaterial(std::string_view shaderName) {
    std::shared_ptr<eng::Shader> shader = eng::Shader::Find(shaderName);
    if (!shader) {
        eng::Log::Error("TRW shader missing at runtime: " + std::string(shaderName) +
                        " (neither the material template nor the shader by name could be found)");
        shader = eng::Shader::SpriteDefault();
    }
    auto m = std::make_shared<eng::Material>(shader);
    m->Name = "TRW_Fallback_" + shader->Name();
    return m;
}

std::shared_ptr<eng::Material> HeadGeometry::FarWallMaterial(const eng::Material& lit) {
    auto m = std::make_shared<eng::Material>(lit);
    m->Shader = FarWallShader();
    // The sphere's triangles face into it: the far wall is the side whose front faces look at the viewer.
    m->Cull = eng::CullMode::Back;
    return m;
}

std::shared_ptr<eng::Material> HeadGeometry::TransparentClone(const eng::Material& src) {
    auto m = std::make_shared<eng::Material>(src);
    m->SrcBlend = eng::BlendFactor::One;
    m->DstBlend = eng::BlendFactor::OneMinusSrcAlpha;
    m->ZWrite = false;
    m->AlphaTest = false;
    m->AlphaBlend = true;
    m->AlphaPremultiply = false;
    m->RenderQueue = eng::Material::TransparentQueue;
    return m;
}

}  // namespace trw
