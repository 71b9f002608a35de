#pragma once
// Material: a shader and the settings it draws with. The lit model ("Standard"):
//   colour         Color (tint, white) multiplies MainTexture (none: plain colour)
//   specular       Smoothness 0..1 (the highlight's sharpness) and Metallic 0..1 (the highlight takes the surface
//                  colour and the diffuse part fades)
//   emission       EmissionColor, added after lighting when EmissionEnabled
//   blending       SrcBlend / DstBlend factors (One / Zero is no blending), Op (see BlendOp), ZWrite
//   alpha modes    AlphaTest (discard below AlphaCutoff), AlphaBlend (output the surface alpha; otherwise it is 1),
//                  AlphaPremultiply (also multiply the diffuse colour by alpha)
//   RenderQueue    up to 2500 draws in the opaque pass; above it in the blended pass (see Renderer.h)
//   Cull           which faces are dropped; front faces run clockwise on screen
// The unlit model ("Unlit/Texture") uses Color x MainTexture and the same blend, depth, alpha and cull settings;
// "Sprites/Default" multiplies in the vertex colour.
//
// A copy made with the copy constructor (std::make_shared<Material>(*other)) is independent of its source.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureArray.h"

namespace eng {

enum class BlendFactor {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstColor,
    OneMinusDstColor,
    DstAlpha,
    OneMinusDstAlpha
};
// How a blended draw joins what lies beneath it:
//   Add          source x SrcBlend + destination x DstBlend, quad after quad (the usual blending);
//   MaxCoverage  the quads of one draw call act as one layer: at each pixel the largest alpha among them is taken
//                and the layer's colour is blended over what lies beneath once, as alpha blending would for a
//                single quad. Overlaps within the layer do not add up (a trail of overlapping pieces reads as one
//                streak). Where quads of different colours overlap, the first drawn gives the colour. Needs a
//                target with an alpha channel (otherwise the draw falls back to Add) and leaves its alpha at 1.
enum class BlendOp { Add, MaxCoverage };
enum class CullMode { Off, Front, Back };

class Material {
public:
    static constexpr int GeometryQueue = 2000;
    static constexpr int AlphaTestQueue = 2450;
    static constexpr int OpaqueQueueLimit = 2500;  // queues above this draw in the blended pass
    static constexpr int TransparentQueue = 3000;

    // A material on this shader (null: the default sprite shader), with the defaults below.
    explicit Material(std::shared_ptr<eng::Shader> shader);
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    // A material template asset by path: "Materials/Lit" is <data folder>/Materials/Lit.json.
    // Missing file: null, silently. A file that does not parse, holds a bad value or names an unknown shader:
    // null and an error log line naming the path. The file is one JSON object: "shader" (a name, required) and
    // any of "name", "color" [r, g, b(, a)], "smoothness", "metallic", "emissionColor", "emission" (bool),
    // "srcBlend" / "dstBlend" (BlendFactor names: "One", "OneMinusSrcAlpha" ...), "blendOp" ("Add", "MaxCoverage"),
    // "zWrite", "alphaTest", "alphaCutoff", "alphaBlend", "alphaPremultiply", "renderQueue" (integer), "cull" ("Off",
    // "Front", "Back"), "mainTexture" (a picture path); missing keys keep the defaults below.
    static std::shared_ptr<Material> Load(std::string_view path);
    // Shared defaults the renderer uses: sprites (Sprites/Default, alpha blended, queue 3000, no depth write, no
    // culling) and meshes without a material (Standard, white, no culling).
    static const std::shared_ptr<Material>& DefaultSprite();
    static const std::shared_ptr<Material>& DefaultLit();

    std::string Name;
    std::shared_ptr<eng::Shader> Shader;
    glm::vec4 Color{1.f};
    std::shared_ptr<eng::Texture> MainTexture;
    // When set, meshes sample this in place of MainTexture, each at its renderer's TextureLayer (so meshes of one
    // material that show different pictures draw in one call); quads ignore it.
    std::shared_ptr<eng::TextureArray> MainTextureArray;
    glm::vec2 MainTextureScale{1.f};
    glm::vec2 MainTextureOffset{0.f};
    float Smoothness = 0.5f;
    float Metallic = 0.f;
    glm::vec4 EmissionColor{0.f, 0.f, 0.f, 1.f};
    bool EmissionEnabled = false;
    BlendFactor SrcBlend = BlendFactor::One;
    BlendFactor DstBlend = BlendFactor::Zero;
    BlendOp Op = BlendOp::Add;
    bool ZWrite = true;
    bool AlphaTest = false;
    float AlphaCutoff = 0.5f;
    bool AlphaBlend = false;
    bool AlphaPremultiply = false;
    int RenderQueue = GeometryQueue;
    CullMode Cull = CullMode::Back;

    bool Blends() const {
        return Op == BlendOp::MaxCoverage || !(SrcBlend == BlendFactor::One && DstBlend == BlendFactor::Zero);
    }
    bool InBlendedPass() const { return RenderQueue > OpaqueQueueLimit; }

    // Extra named values for shaders registered by other modules (uniforms of the same name).
    void SetFloat(std::string_view name, float value);
    void SetVector(std::string_view name, const glm::vec4& value);
    float GetFloat(std::string_view name, float fallback = 0.f) const;
    glm::vec4 GetVector(std::string_view name, const glm::vec4& fallback = glm::vec4(0.f)) const;

    struct Property {
        std::string name;
        int kind = 0;  // 0 float, 1 vector
        glm::vec4 value{0.f};
    };
    const std::vector<Property>& Properties() const { return _properties; }

    // Marks the material as gone for caches that hold it (Destroyed() is then true); it still draws if used.
    void Destroy() { _destroyed = true; }
    bool Destroyed() const { return _destroyed; }

private:
    Property& PropertyNamed(std::string_view name, int kind);

    std::vector<Property> _properties;
    bool _destroyed = false;
};

}  // namespace eng
