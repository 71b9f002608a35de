/*
 * Assembles GLSL sources for named shaders, compiles them in up to three kinds (meshes, meshes
 * with a texture array, quads) and keeps the results. A shader registered in the table holds only
 * text until Start hands a kind to the driver; Made finishes it and caches either the program or
 * the failure. StartNextProgram walks the same table to start kinds ahead of their first draw, so
 * Made then has only the finishing left. Compiling, finishing and deleting programs need a current
 * GL context.
 */
#include "engine/render/Shader.h"

#include <GLES3/gl3.h>

#include <map>

#include "engine/render/GlProgram.h"
#include "engine/render/ShaderProgram.h"

namespace eng {
namespace {

// Each instance brings its model matrix as four column attributes. Normals go through the inverse
// transpose, which keeps them perpendicular to the surface under uneven scaling. A zero-length
// normal would make normalize undefined, so it becomes (0, 0, -1) instead.
constexpr const char* VertexMesh = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 4) in vec4 i_Model0;
layout(location = 5) in vec4 i_Model1;
layout(location = 6) in vec4 i_Model2;
layout(location = 7) in vec4 i_Model3;
layout(location = 8) in vec4 i_Color;
layout(location = 9) in float i_Layer;
uniform mat4 u_ViewProj;
uniform vec4 u_MainTex_ST;
out vec2 v_UV;
out vec4 v_Color;
out vec3 v_Normal;
out vec3 v_WorldPos;
out float v_Additive;
flat out float v_Layer;
void main() {
    v_Additive = 0.0;
    v_Layer = i_Layer;
    mat4 model = mat4(i_Model0, i_Model1, i_Model2, i_Model3);
    vec4 world = model * vec4(a_Position, 1.0);
    vec3 n = transpose(inverse(mat3(model))) * a_Normal;
    v_Normal = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 0.0, -1.0);
    v_WorldPos = world.xyz;
    v_UV = a_UV * u_MainTex_ST.xy + u_MainTex_ST.zw;
    v_Color = i_Color;
    gl_Position = u_ViewProj * world;
}
)";

// Quad corners arrive already in world space, so there is no model matrix, and u_MainTex_ST is not
// applied to their texture coordinates. It must write the same outputs as VertexMesh, because both
// feed the one fragment prelude.
constexpr const char* VertexQuad = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 a_Position;
layout(location = 1) in float a_Additive;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
uniform mat4 u_ViewProj;
out vec2 v_UV;
out vec4 v_Color;
out vec3 v_Normal;
out vec3 v_WorldPos;
out float v_Additive;
flat out float v_Layer;
void main() {
    v_Additive = a_Additive;
    v_Layer = 0.0;
    v_WorldPos = a_Position;
    v_Normal = vec3(0.0, 0.0, -1.0);
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = u_ViewProj * vec4(a_Position, 1.0);
}
)";

// The fragment prelude follows the version line and, for the meshes of a material with a texture array, the line
// that switches MainTexel to it.
constexpr const char* FragmentVersion = "#version 300 es\n";
constexpr const char* FragmentArrayDefine = "#define ENG_MAIN_TEXTURE_ARRAY 1\n";
// The light arrays and the loop in ShadeLit share the limit of 4, so they must change together. In
// ShadeLit, smoothness 0 gives power 2 and norm 10 / 25.1327, about 0.4; smoothness 1 gives power
// 2048 and norm about 82, a far smaller and brighter highlight. With u_AlphaMode 2 only the
// diffuse part is scaled by alpha, so highlights, mirrored ambient and emission keep their
// strength on a transparent surface.
constexpr const char* FragmentPrelude = R"(precision highp float;
in vec2 v_UV;
in vec4 v_Color;
in vec3 v_Normal;
in vec3 v_WorldPos;
in float v_Additive;
flat in float v_Layer;
uniform sampler2D u_MainTex;
uniform vec4 u_Color;
uniform float u_Smoothness;
uniform float u_Metallic;
uniform float u_Cutoff;
uniform vec3 u_Emission;
uniform int u_AlphaMode;
uniform vec3 u_Ambient;
uniform int u_LightCount;
uniform vec3 u_LightDir[4];
uniform vec3 u_LightColor[4];
uniform vec3 u_CameraPos;
uniform vec3 u_CameraForward;
uniform int u_Orthographic;
out vec4 o_Color;

// The material's main texture at uv: its texture array at this instance's layer when it has one.
#ifdef ENG_MAIN_TEXTURE_ARRAY
uniform highp sampler2DArray u_MainTexArray;
vec4 MainTexel(vec2 uv) {
    return texture(u_MainTexArray, vec3(uv, v_Layer));
}
#else
vec4 MainTexel(vec2 uv) {
    return texture(u_MainTex, uv);
}
#endif

// The lit model, shared by the standard shader and shaders registered by other modules: diffuse from every
// directional light plus ambient, a normalised Blinn-Phong highlight whose sharpness follows smoothness and whose
// colour moves from a dielectric 4 % towards the surface colour with metallic, the ambient mirrored by smooth
// surfaces, then emission. n is the unit
// surface normal, v the unit direction towards the viewer.
vec4 ShadeLit(vec4 albedo, vec3 n, vec3 v) {
    vec3 diffuse = albedo.rgb * (1.0 - u_Metallic) * 0.96;
    vec3 specular = mix(vec3(0.04), albedo.rgb, u_Metallic);
    if (u_AlphaMode == 2) diffuse *= albedo.a;
    float power = exp2(10.0 * u_Smoothness + 1.0);
    float norm = (power + 8.0) / 25.1327;
    vec3 color = diffuse * u_Ambient;
    // A smooth surface also mirrors its surroundings, taken to be the ambient colour: little when seen head-on,
    // rising towards all of it at grazing angles (a Fresnel term, widened from Schlick's fifth power to a cube so
    // the sheen reads at game size), scaled down as the surface gets rougher. It gives a dark glossy ball its rim.
    float fresnel = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 3.0);
    color += mix(specular, vec3(1.0), fresnel) * u_Smoothness * u_Smoothness * u_Ambient;
    for (int i = 0; i < 4; ++i) {
        if (i >= u_LightCount) break;
        vec3 l = -u_LightDir[i];
        float ndl = max(dot(n, l), 0.0);
        vec3 h = normalize(l + v);
        float highlight = norm * pow(max(dot(n, h), 0.0), power);
        color += (diffuse + specular * highlight) * u_LightColor[i] * ndl;
    }
    color += u_Emission;
    return vec4(color, u_AlphaMode == 0 ? 1.0 : albedo.a);
}
)";

// An orthographic camera sees every point along the same direction, so the view vector is the
// reversed camera forward; otherwise it runs from the point to the camera. The interpolated normal
// is normalised again because blending between vertices shortens it.
constexpr const char* FragmentStandard = R"(
void main() {
    vec4 albedo = MainTexel(v_UV) * u_Color * v_Color;
    if (albedo.a < u_Cutoff) discard;
    vec3 v = u_Orthographic == 1 ? -u_CameraForward : normalize(u_CameraPos - v_WorldPos);
    o_Color = ShadeLit(albedo, normalize(v_Normal), v);
}
)";

// With u_AlphaMode 2 the colour is multiplied by alpha before emission is added, so a texel with
// alpha 0 can still glow.
constexpr const char* FragmentUnlit = R"(
void main() {
    vec4 albedo = MainTexel(v_UV) * u_Color * v_Color;
    if (albedo.a < u_Cutoff) discard;
    vec3 color = albedo.rgb;
    if (u_AlphaMode == 2) color *= albedo.a;
    o_Color = vec4(color + u_Emission, u_AlphaMode == 0 ? 1.0 : albedo.a);
}
)";

// Writes colour not multiplied by alpha and ignores u_AlphaMode and u_Emission, so the blend
// function has to apply the alpha.
constexpr const char* FragmentSprite = R"(
void main() {
    vec4 c = MainTexel(v_UV) * v_Color * u_Color;
    if (c.a < u_Cutoff) discard;
    o_Color = c;
}
)";

// The default sprite shader's colour, premultiplied: the renderer draws a run of sprites that blend over and
// sprites that add their light in one call with it, blended (One, OneMinusSrcAlpha); an adding quad leaves the
// alpha out, so it adds rgb * a as (SrcAlpha, One) would.
constexpr const char* FragmentSpritePremultiplied = R"(
void main() {
    vec4 c = MainTexel(v_UV) * v_Color * u_Color;
    if (c.a < u_Cutoff) discard;
    o_Color = vec4(c.rgb * c.a, v_Additive > 0.5 ? 0.0 : c.a);
}
)";

// The map is built on first use and never deleted, so the table does not run shader destructors,
// which may call GL, at process exit. The std::less<> comparison lets Find search by string_view
// without building a string.
std::map<std::string, std::shared_ptr<Shader>, std::less<>>& Table() {
    static auto* table = [] {
        auto* t = new std::map<std::string, std::shared_ptr<Shader>, std::less<>>();
        auto add = [t](std::string_view name, const char* body) {
            (*t)[std::string(name)] = std::make_shared<Shader>(std::string(name), body);
        };
        add(Shader::StandardName, FragmentStandard);
        add(Shader::UnlitTextureName, FragmentUnlit);
        add(Shader::SpriteDefaultName, FragmentSprite);
        add(Shader::SpritePremultipliedName, FragmentSpritePremultiplied);
        return t;
    }();
    return *table;
}

}  // namespace

// A name the program lacks is cached as -1 too, so it is not asked for again; GL ignores uniform
// writes to location -1. The search is linear, which suits a short list of names.
int Shader::Program::Location(std::string_view name) {
    for (const auto& [n, loc] : _custom)
        if (n == name) return loc;
    const std::string key(name);
    const int loc = glGetUniformLocation(id, key.c_str());
    _custom.emplace_back(key, loc);
    return loc;
}

Shader::Shader(std::string name, std::string fragmentBody)
    : _name(std::move(name)), _fragment(std::move(fragmentBody)) {}

// A kind may be started but not finished, or finished; both forms are released here.
Shader::~Shader() {
    for (int k = 0; k < KindCount; ++k) {
        DiscardGlProgram(_pending[k]);
        if (_programs[k] && _programs[k]->id) glDeleteProgram(_programs[k]->id);
    }
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    auto& table = Table();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

// The first lookup is kept for good, so registering another shader under this name later does not
// change what is returned.
std::shared_ptr<Shader> Shader::SpriteDefault() {
    static std::shared_ptr<Shader> sprite = Find(SpriteDefaultName);
    return sprite;
}

// The name is copied into the shader before it is moved into the table key. When an entry is
// replaced, holders of the old shared_ptr keep drawing with the old shader.
std::shared_ptr<Shader> Shader::Register(std::string name, std::string fragmentBody) {
    auto shader = std::make_shared<Shader>(name, std::move(fragmentBody));
    Table()[std::move(name)] = shader;
    return shader;
}

Shader::Program* Shader::MeshProgram(bool textureArray) {
    return Made(textureArray ? MeshArrayKind : MeshKind);
}

Shader::Program* Shader::QuadProgram() {
    return Made(QuadKind);
}

// Start does nothing if the kind is already pending, so this serves both prepared and unprepared
// programs. Remembering a failure stops a broken body from being compiled again at each draw.
Shader::Program* Shader::Made(int kind) {
    if (!_programs[kind] && !_failed[kind]) {
        Start(kind);
        _programs[kind].reset(Finish(FinishGlProgram(_pending[kind])));
        if (!_programs[kind]) _failed[kind] = true;
    }
    return _programs[kind].get();
}

// A failed kind counts as handled; otherwise StartNextProgram would pick it again on later calls.
bool Shader::StartedOrMade(int kind) const {
    return _programs[kind] || _failed[kind] || _pending[kind].Started();
}

void Shader::Start(int kind) {
    if (StartedOrMade(kind)) return;
    const bool quads = kind == QuadKind;
    // The order is fixed: GLSL ES wants #version first, and the define has to precede the #ifdef
    // in the prelude that tests it.
    const std::string fragment =
        std::string(FragmentVersion) + (kind == MeshArrayKind ? FragmentArrayDefine : "") + FragmentPrelude + _fragment;
    _pending[kind] = StartGlProgram(_name, quads ? VertexQuad : VertexMesh, fragment);
}

void Shader::StartProgram(bool quads) {
    Start(quads ? QuadKind : MeshKind);
}

// Starts at most one kind per call, in name order. The four built-in shaders have eight kinds
// between them when no texture arrays are expected. Registering a shader later gives it work
// again, so false is not final.
bool Shader::StartNextProgram() {
    for (auto& [name, shader] : Table()) {
        for (int kind = 0; kind < KindCount; ++kind) {
            if (kind == MeshArrayKind && !shader->_arraysExpected) continue;
            if (shader->StartedOrMade(kind)) continue;
            shader->Start(kind);
            return true;
        }
    }
    return false;
}

// Takes a linked program, or 0 for failure, which becomes null. Uniforms that the body does not
// use get location -1.
Shader::Program* Shader::Finish(unsigned prog) {
    if (!prog) return nullptr;
    auto* p = new Program();
    p->id = prog;
    auto loc = [prog](const char* n) { return glGetUniformLocation(prog, n); };
    p->viewProj = loc("u_ViewProj");
    p->mainTexST = loc("u_MainTex_ST");
    p->mainTex = loc("u_MainTex");
    p->mainTexArray = loc("u_MainTexArray");
    p->color = loc("u_Color");
    p->smoothness = loc("u_Smoothness");
    p->metallic = loc("u_Metallic");
    p->cutoff = loc("u_Cutoff");
    p->emission = loc("u_Emission");
    p->alphaMode = loc("u_AlphaMode");
    p->ambient = loc("u_Ambient");
    p->lightCount = loc("u_LightCount");
    p->lightDir = loc("u_LightDir");
    p->lightColor = loc("u_LightColor");
    p->cameraPos = loc("u_CameraPos");
    p->cameraForward = loc("u_CameraForward");
    p->orthographic = loc("u_Orthographic");
    // glUniform1i writes to the program in use, so it must be bound first, and it stays bound on
    // return. Sampler units are kept by the program, so setting them once is enough. The two
    // samplers need different units because GL refuses to draw when samplers of different types
    // share one.
    glUseProgram(prog);
    if (p->mainTex >= 0) glUniform1i(p->mainTex, 0);
    if (p->mainTexArray >= 0) glUniform1i(p->mainTexArray, Program::ArrayUnit);
    return p;
}

}  // namespace eng
