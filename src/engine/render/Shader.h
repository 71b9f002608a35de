#pragma once
// Shader: a named GPU program that materials draw with, looked up by name. Built in:
//   "Standard"        lit: colour x texture, smoothness and metallic specular, emission (see Material.h)
//   "Unlit/Texture"   colour x texture, no lighting
//   "Sprites/Default" texture x vertex colour x colour (sprites, particles, quad batches)
//   "Sprites/Premultiplied"  the same colour premultiplied by its alpha, alpha 0 where v_Additive is 1 (the
//                     renderer's, for runs of sprites that blend over and sprites that add light in one call)
// Other modules add their own with Register: a GLSL ES 3.00 fragment shader body. The renderer puts this in front
// of it (so the body declares only its own extra uniforms and main()):
//
//   #version 300 es
//   precision highp float;
//   in vec2 v_UV;          // texture coordinate (mesh uv x the material's texture scale/offset, or the quad's uv)
//   in vec4 v_Color;       // the quad vertex colour; for meshes the renderer's colour (MeshRenderer::Color)
//   in vec3 v_Normal;      // world normal; (0, 0, -1) for quads
//   in vec3 v_WorldPos;
//   in float v_Additive;   // renderer side: 1 on the adding quads of a mixed sprite run, else 0
//   flat in float v_Layer; // the mesh renderer's TextureLayer (0 for quads)
//   uniform sampler2D u_MainTex;  // the material's (or the quad batch's) texture; white when none
//   uniform vec4 u_Color;         // Material::Color
//   uniform float u_Smoothness, u_Metallic, u_Cutoff;  // u_Cutoff < 0 when the alpha cut-off is off
//   uniform vec3 u_Emission;      // zero unless emission is on
//   uniform int u_AlphaMode;      // 0 opaque (alpha 1), 1 alpha blend, 2 premultiplied
//   uniform vec3 u_Ambient;
//   uniform int u_LightCount;     // directional lights, at most 4
//   uniform vec3 u_LightDir[4];   // the way each light shines (world)
//   uniform vec3 u_LightColor[4]; // colour x intensity
//   uniform vec3 u_CameraPos, u_CameraForward;
//   uniform int u_Orthographic;
//   out vec4 o_Color;
//   vec4 MainTexel(vec2 uv);  // u_MainTex at uv, or for the meshes of a material with a MainTextureArray that
//                             // array at layer v_Layer: bodies that sample the main texture through it show both
//   vec4 ShadeLit(vec4 albedo, vec3 n, vec3 v);  // the Standard lit model (n: unit normal, v: towards the viewer)
//
// Material::SetFloat/SetVector values reach uniforms of the same names.
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/GlProgram.h"

namespace eng {

class Shader {
public:
    static constexpr std::string_view StandardName = "Standard";
    static constexpr std::string_view UnlitTextureName = "Unlit/Texture";
    static constexpr std::string_view SpriteDefaultName = "Sprites/Default";
    static constexpr std::string_view SpritePremultipliedName = "Sprites/Premultiplied";

    // The shader of that name, or null when there is none ("not found").
    static std::shared_ptr<Shader> Find(std::string_view name);
    // The default sprite shader (never null).
    static std::shared_ptr<Shader> SpriteDefault();
    // Adds (or replaces) a shader from a fragment body as described above. It is compiled at its first draw; a
    // body that does not compile draws as the default sprite shader, with one error line naming the shader.
    static std::shared_ptr<Shader> Register(std::string name, std::string fragmentBody);

    Shader(std::string name, std::string fragmentBody);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    const std::string& Name() const { return _name; }

    // ---- renderer side ----
    struct Program;
    // The GL program for meshes (instanced; textureArray: for materials with a MainTextureArray) or for quads,
    // compiled on first use; null when it failed.
    Program* MeshProgram(bool textureArray = false);
    Program* QuadProgram();
    // Hands the program for quads (or for meshes) to the driver to compile, without waiting for it (GlProgram.h);
    // its first use then only finishes it. Nothing happens when it is started or made already.
    void StartProgram(bool quads);
    // Starts one program of the registered shaders that is neither started nor made yet (both kinds of each
    // shader); false when there is none left. Called once a frame, it has every program compiled before its
    // first draw, a frame at a time, instead of in the frame that first draws with it.
    static bool StartNextProgram();
    // Says that materials with a MainTextureArray draw meshes with this shader, so StartNextProgram starts that
    // program too (it is made for no other shader before its first draw). Needs no GL context.
    void ExpectTextureArrays() { _arraysExpected = true; }

private:
    enum : int { MeshKind, MeshArrayKind, QuadKind, KindCount };
    Program* Made(int kind);
    bool StartedOrMade(int kind) const;
    void Start(int kind);
    Program* Finish(unsigned program);

    std::string _name;
    std::string _fragment;
    std::unique_ptr<Program> _programs[KindCount];
    PendingGlProgram _pending[KindCount];
    bool _failed[KindCount] = {};
    bool _arraysExpected = false;
};

}  // namespace eng
