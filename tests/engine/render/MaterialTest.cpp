/*
 * Follows materials through the ways they come about: loaded from JSON templates, built from a
 * shader, copied, or instanced by a renderer. Loading resolves names against the process-wide data
 * folder, which the DataFolder guard redirects for one test. LogCapture collects the log lines
 * meanwhile, so that a clean load, a broken template and a missing one can be told apart. The
 * later tests check which objects are shared and which are separate, since a change to a shared
 * material shows in all its users.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {
class DataFolder {
public:
    // The old folder is read in the initializer, before the body replaces it; the destructor puts
    // it back even when an ASSERT leaves the test early.
    explicit DataFolder(const std::string& folder) : _previous(Paths::DataFolder()) { Paths::SetDataFolder(folder); }
    ~DataFolder() { Paths::SetDataFolder(_previous); }

private:
    std::string _previous;
};
}  // namespace

TEST(MaterialTest, TemplatesLoadFromTheAssets) {
    DataFolder data(std::string(TRW_SOURCE_DIR) + "/assets");
    LogCapture log;
    auto standard = Material::Load("Materials/TRW_Standard");
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->Name, "TRW_Standard");
    // Compares pointers: the template must use the registered shader object itself, not an equal
    // one.
    EXPECT_EQ(standard->Shader, Shader::Find("Standard"));
    EXPECT_EQ(standard->Color, glm::vec4(1.f));
    EXPECT_EQ(standard->RenderQueue, Material::GeometryQueue);
    EXPECT_TRUE(standard->ZWrite);
    EXPECT_FALSE(standard->Blends());
    EXPECT_EQ(standard->Cull, CullMode::Off) << "heads are seen from outside while their triangles face inwards";

    auto unlit = Material::Load("Materials/TRW_Unlit");
    ASSERT_NE(unlit, nullptr);
    EXPECT_EQ(unlit->Shader, Shader::Find("Unlit/Texture"));
    EXPECT_TRUE(unlit->AlphaBlend);
    EXPECT_EQ(unlit->SrcBlend, BlendFactor::SrcAlpha);
    EXPECT_EQ(unlit->DstBlend, BlendFactor::OneMinusSrcAlpha);
    EXPECT_TRUE(unlit->InBlendedPass());
    EXPECT_TRUE(log.Lines().empty());
}

TEST(MaterialTest, BadTemplatesAreNoneWithAnErrorAndMissingOnesWarned) {
    // The process id gives each run its own folder, so parallel runs do not delete each other's
    // files.
    const fs::path dir = fs::temp_directory_path() / ("trw-material-test-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Materials");
    // Each text breaks one thing, from the JSON syntax and the root type to a fractional queue and
    // an absent texture, so a failing case points at one check.
    const std::pair<const char*, const char*> cases[] = {
        {"notjson", "{ nope"},
        {"array", "[1, 2]"},
        {"noshader", R"({"color": [1, 1, 1, 1]})"},
        {"unknownshader", R"({"shader": "Legacy/Bumped"})"},
        {"badcolor", R"({"shader": "Standard", "color": [1, "x", 1]})"},
        {"badblend", R"({"shader": "Standard", "srcBlend": "Half"})"},
        {"badqueue", R"({"shader": "Standard", "renderQueue": 3000.5})"},
        {"badtexture", R"({"shader": "Standard", "mainTexture": "Heads/nobody"})"},
    };
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    for (const auto& [name, text] : cases) std::ofstream(dir / "Materials" / (std::string(name) + ".json")) << text;
    DataFolder data(dir.string());
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // A fresh capture for each case keeps the expected count at one line.
        LogCapture log;
        EXPECT_EQ(Material::Load(std::string("Materials/") + name), nullptr);
        // An ASSERT, because the lines below index the first entry.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.Lines()[0].text.find(std::string("Materials/") + name), std::string::npos);
    }
    LogCapture log;
    // This name loads from the real assets, but the data folder now points at the temporary one,
    // which has no such file.
    EXPECT_EQ(Material::Load("Materials/TRW_Standard"), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u) << "a missing template is no error, but is named";
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].text, "TRW material template not found: Materials/TRW_Standard (.json)");
    // The error_code form keeps a failed cleanup from throwing out of the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(MaterialTest, ShadersAreFoundByNameOrNotFound) {
    EXPECT_NE(Shader::Find("Standard"), nullptr);
    EXPECT_NE(Shader::Find("Unlit/Texture"), nullptr);
    EXPECT_EQ(Shader::Find("Sprites/Default"), Shader::SpriteDefault());
    EXPECT_EQ(Shader::Find("Legacy Shaders/Diffuse"), nullptr);
    EXPECT_EQ(Material(nullptr).Shader, Shader::SpriteDefault()) << "no shader means the default sprite one";
}

TEST(MaterialTest, ACopyIsIndependentOfItsSource) {
    auto src = std::make_shared<Material>(Shader::Find("Standard"));
    src->Color = {0.5f, 0.5f, 0.5f, 1.f};
    src->SetFloat("_Wobble", 2.f);
    auto copy = std::make_shared<Material>(*src);
    copy->Color.a = 0.25f;
    copy->SrcBlend = BlendFactor::One;
    copy->DstBlend = BlendFactor::OneMinusSrcAlpha;
    copy->ZWrite = false;
    copy->RenderQueue = Material::TransparentQueue;
    copy->SetFloat("_Wobble", 3.f);
    // The copy's alpha went to 0.25 while the source keeps 1. The named value "_Wobble" is
    // separate as well, 2 against 3; only the shader is still shared.
    EXPECT_EQ(src->Color.a, 1.f);
    EXPECT_TRUE(src->ZWrite);
    EXPECT_FALSE(src->Blends());
    EXPECT_EQ(src->GetFloat("_Wobble"), 2.f);
    EXPECT_EQ(copy->GetFloat("_Wobble"), 3.f);
    EXPECT_EQ(copy->Shader, src->Shader);
}

TEST(MaterialTest, RendererInstanceIsItsOwnCopy) {
    Scene scene;
    auto shared = std::make_shared<Material>(Shader::Find("Standard"));
    auto* a = scene.CreateNode("a")->AddComponent<MeshRenderer>();
    auto* b = scene.CreateNode("b")->AddComponent<MeshRenderer>();
    a->SharedMaterial = b->SharedMaterial = shared;
    const auto& mine = a->MaterialInstance();
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, shared);
    EXPECT_EQ(a->SharedMaterial, mine) << "the renderer now draws with its instance";
    EXPECT_EQ(a->MaterialInstance(), mine) << "asked again, the same instance";
    mine->Color = {1.f, 0.f, 0.f, 1.f};
    // Painting the instance red leaves the shared material white, and the other renderer still
    // points at the shared one.
    EXPECT_EQ(shared->Color, glm::vec4(1.f));
    EXPECT_EQ(b->SharedMaterial, shared);
    auto other = std::make_shared<Material>(Shader::Find("Standard"));
    a->SharedMaterial = other;
    // The instance made earlier must not be returned here, nor the new material itself: replacing
    // SharedMaterial starts the copying afresh.
    EXPECT_NE(a->MaterialInstance(), other) << "a new shared material gets a new instance";
    auto* none = scene.CreateNode("c")->AddComponent<MeshRenderer>();
    // With no shared material there is nothing to copy, so the result is null and not a default
    // material.
    EXPECT_EQ(none->MaterialInstance(), nullptr);
}
