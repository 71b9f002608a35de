/*
 * Builds materials from JSON templates, makes the two shared defaults and stores named shader
 * values. Loading goes from path to file, bytes, parsed object and shader, and only then are the
 * optional keys copied over the defaults a new material already has. A failure at any of these
 * steps returns null after a log line, so the caller gets a fully read material or none. The key
 * readers share one error string; once it is set, later reads do nothing. Named values sit in a
 * list searched by name, each entry tagged as float or vector.
 */
#include "engine/render/Material.h"

#include <nlohmann/json.hpp>

#include <array>
#include <utility>

#include "engine/assets/Assets.h"
#include "engine/core/AppInfo.h"
#include "engine/core/BoundedJson.h"
#include "engine/core/Log.h"

namespace eng {
namespace {
using nlohmann::json;

// These tables both match a template's text and supply the list of allowed names in error
// messages, in this order.
constexpr std::array<std::pair<std::string_view, BlendFactor>, 10> BlendNames{{
    {"Zero", BlendFactor::Zero},
    {"One", BlendFactor::One},
    {"SrcColor", BlendFactor::SrcColor},
    {"OneMinusSrcColor", BlendFactor::OneMinusSrcColor},
    {"SrcAlpha", BlendFactor::SrcAlpha},
    {"OneMinusSrcAlpha", BlendFactor::OneMinusSrcAlpha},
    {"DstColor", BlendFactor::DstColor},
    {"OneMinusDstColor", BlendFactor::OneMinusDstColor},
    {"DstAlpha", BlendFactor::DstAlpha},
    {"OneMinusDstAlpha", BlendFactor::OneMinusDstAlpha},
}};
constexpr std::array<std::pair<std::string_view, BlendOp>, 2> BlendOpNames{
    {{"Add", BlendOp::Add}, {"MaxCoverage", BlendOp::MaxCoverage}}};
constexpr std::array<std::pair<std::string_view, CullMode>, 3> CullNames{
    {{"Off", CullMode::Off}, {"Front", CullMode::Front}, {"Back", CullMode::Back}}};

// Reads the template's fields one by one; the first bad one is reported by name.
class Reader {
public:
    // Keeps a reference, so the parsed object must outlive the reader.
    explicit Reader(const json& j) : _j(j) {}
    std::string error;

    void Number(const char* key, float& out) {
        if (!Has(key)) return;
        if (!_j[key].is_number()) return Fail(key, "a number");
        out = _j[key].get<float>();
    }
    // A value stored as floating point is refused rather than truncated.
    void Integer(const char* key, int& out) {
        if (!Has(key)) return;
        if (!_j[key].is_number_integer()) return Fail(key, "a whole number");
        out = _j[key].get<int>();
    }
    void Bool(const char* key, bool& out) {
        if (!Has(key)) return;
        if (!_j[key].is_boolean()) return Fail(key, "true or false");
        out = _j[key].get<bool>();
    }
    void Colour(const char* key, glm::vec4& out) {
        if (!Has(key)) return;
        const json& v = _j[key];
        if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return Fail(key, "an array of 3 or 4 numbers");
        // Components are written as they are checked, so a bad third entry leaves the first two
        // changed; Load then drops the whole material.
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) return Fail(key, "an array of 3 or 4 numbers");
            out[static_cast<int>(i)] = v[i].get<float>();
        }
        // Three numbers mean an opaque colour: [1, 0, 0] gives (1, 0, 0, 1) whatever alpha the
        // field held before.
        if (v.size() == 3) out.a = 1.f;
    }
    template <class E, size_t N>
    void Enum(const char* key, const std::array<std::pair<std::string_view, E>, N>& names, E& out) {
        if (!Has(key)) return;
        // Matching is exact, including case. A value that is not a string skips the search and
        // gets the same error as an unknown name.
        if (_j[key].is_string())
            for (const auto& [name, value] : names)
                if (_j[key].get<std::string>() == name) {
                    out = value;
                    return;
                }
        // For "blendOp": "add" the result reads: "blendOp" must be one of Add, MaxCoverage.
        std::string allowed;
        for (const auto& [name, value] : names) allowed += (allowed.empty() ? "" : ", ") + std::string(name);
        Fail(key, "one of " + allowed);
    }
    // Guards every read: indexing a const json object with an absent key is undefined, so this
    // must come first. It also turns false after an error, which keeps the first message and skips
    // the remaining keys.
    bool Has(const char* key) const { return error.empty() && _j.contains(key); }

private:
    void Fail(const char* key, const std::string& what) {
        if (error.empty()) error = std::string("\"") + key + "\" must be " + what;
    }
    const json& _j;
};

}  // namespace

// A null shader is replaced here, so a new material starts on the default sprite shader. The eng::
// prefix is needed because the member Shader hides the class of that name.
Material::Material(std::shared_ptr<eng::Shader> shader)
    : Shader(shader ? std::move(shader) : eng::Shader::SpriteDefault()) {}

std::shared_ptr<Material> Material::Load(std::string_view path) {
    const std::string file = Assets::Resolve(path, {".json"});
    if (file.empty()) {
        // Not an error (the caller falls back to a platform shader), but the missing file is named.
        Log::Warning(App::Tagged("material template not found: ") + std::string(path) + " (.json)");
        return nullptr;
    }
    const std::string where = App::Tagged("material template ") + std::string(path) + " (" + file + ")";
    std::string error;
    const auto text = Assets::ReadBytes(file, &error);
    if (!text) {
        Log::Error(where + " cannot be read: " + error);
        return nullptr;
    }
    // A template is a small flat object: anything much beyond that is not one.
    json j;
    std::string parseError;
    if (!ParseBoundedJson(*text, JsonLimits{64u << 10, 8, 1024, 256}, j, parseError)) {
        Log::Error(where + " is refused: " + parseError);
        return nullptr;
    }
    if (!j.is_object()) {
        Log::Error(where + " is not a JSON object");
        return nullptr;
    }
    // contains() comes first because indexing a non-const json object would insert a null entry
    // for a missing key.
    if (!j.contains("shader") || !j["shader"].is_string()) {
        Log::Error(where + " names no shader");
        return nullptr;
    }
    const std::string shaderName = j["shader"].get<std::string>();
    auto shader = eng::Shader::Find(shaderName);
    if (!shader) {
        Log::Error(where + " names the unknown shader \"" + shaderName + "\"");
        return nullptr;
    }
    auto m = std::make_shared<Material>(shader);
    // The name derived from the path stands unless the template gives its own.
    m->Name = Assets::NameOf(path);
    Reader r(j);
    if (r.Has("name")) {
        if (j["name"].is_string())
            m->Name = j["name"].get<std::string>();
        else
            r.error = "\"name\" must be a string";
    }
    r.Colour("color", m->Color);
    r.Number("smoothness", m->Smoothness);
    r.Number("metallic", m->Metallic);
    r.Colour("emissionColor", m->EmissionColor);
    r.Bool("emission", m->EmissionEnabled);
    r.Enum("srcBlend", BlendNames, m->SrcBlend);
    r.Enum("dstBlend", BlendNames, m->DstBlend);
    r.Enum("blendOp", BlendOpNames, m->Op);
    r.Bool("zWrite", m->ZWrite);
    r.Bool("alphaTest", m->AlphaTest);
    r.Number("alphaCutoff", m->AlphaCutoff);
    r.Bool("alphaBlend", m->AlphaBlend);
    r.Bool("alphaPremultiply", m->AlphaPremultiply);
    r.Integer("renderQueue", m->RenderQueue);
    r.Enum("cull", CullNames, m->Cull);
    // Read last, so a template with a bad value elsewhere is refused before its texture is loaded.
    if (r.error.empty() && r.Has("mainTexture")) {
        if (!j["mainTexture"].is_string())
            r.error = "\"mainTexture\" must be a picture path";
        else if (!(m->MainTexture = Texture::Load(j["mainTexture"].get<std::string>())))
            r.error = "its main texture " + j["mainTexture"].get<std::string>() + " does not load";
    }
    // One check covers all the reads above; the partly filled material is released on return.
    if (!r.error.empty()) {
        Log::Error(where + ": " + r.error);
        return nullptr;
    }
    return m;
}

const std::shared_ptr<Material>& Material::DefaultSprite() {
    // Built on the first call and kept for the rest of the program. Callers share this one object,
    // so changing it changes every user's drawing; copy it to vary it.
    static const std::shared_ptr<Material> m = [] {
        auto s = std::make_shared<Material>(eng::Shader::SpriteDefault());
        s->Name = "Sprites-Default";
        s->SrcBlend = BlendFactor::SrcAlpha;
        s->DstBlend = BlendFactor::OneMinusSrcAlpha;
        s->ZWrite = false;
        s->AlphaBlend = true;
        // 3000 lies above OpaqueQueueLimit (2500), which is what makes InBlendedPass() true; the
        // blend factors alone do not.
        s->RenderQueue = TransparentQueue;
        s->Cull = CullMode::Off;
        return s;
    }();
    return m;
}

const std::shared_ptr<Material>& Material::DefaultLit() {
    static const std::shared_ptr<Material> m = [] {
        // If the standard shader is not found, the constructor puts the default sprite shader in
        // its place.
        auto s = std::make_shared<Material>(eng::Shader::Find(eng::Shader::StandardName));
        s->Name = "Default-Material";
        s->Cull = CullMode::Off;  // shows a closed mesh whichever way its triangles wind
        return s;
    }();
    return m;
}

// Finds or appends, so a name has one entry and setting it with the other kind converts that
// entry. The reference is good only until the next append, which may move the list's storage; the
// setters use it at once.
Material::Property& Material::PropertyNamed(std::string_view name, int kind) {
    for (Property& p : _properties)
        if (p.name == name) {
            p.kind = kind;
            return p;
        }
    _properties.push_back(Property{std::string(name), kind, glm::vec4(0.f)});
    return _properties.back();
}

void Material::SetFloat(std::string_view name, float value) {
    // A float travels in x, where GetFloat reads it back.
    PropertyNamed(name, 0).value = glm::vec4(value, 0, 0, 0);
}
void Material::SetVector(std::string_view name, const glm::vec4& value) {
    PropertyNamed(name, 1).value = value;
}

// The kind must match too: after SetVector on a name, GetFloat on it returns the fallback, not the
// vector's x.
float Material::GetFloat(std::string_view name, float fallback) const {
    for (const Property& p : _properties)
        if (p.name == name && p.kind == 0) return p.value.x;
    return fallback;
}

glm::vec4 Material::GetVector(std::string_view name, const glm::vec4& fallback) const {
    for (const Property& p : _properties)
        if (p.name == name && p.kind == 1) return p.value;
    return fallback;
}

}  // namespace eng
