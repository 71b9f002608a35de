// The textures computed from pictures (wrapped portrait, medallion, glow dot) and the materials made from the
// templates.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "models/HeadGeometry.h"

using eng::Color32;
using trw::HeadGeometry;

namespace {

// A portrait whose every pixel tells its own column and row: red = column, green = row.
std::shared_ptr<eng::Texture> NumberedPortrait(int w, int h) {
    // A channel holds only 8 bits, so the column is split: red takes the remainder by 256 and blue
    // the quotient. Column 300 becomes red 44, blue 1. The row goes into green alone, so rows are
    // told apart only in pictures up to 256 high.
    auto tex = std::make_shared<eng::Texture>(w, h, false);
    std::vector<Color32> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y * w + x)] = {static_cast<uint8_t>(x % 256), static_cast<uint8_t>(y),
                                                  static_cast<uint8_t>(x / 256), 255};
    tex->SetPixels32(px);
    return tex;
}

// Joins the two parts that NumberedPortrait stored: red 44 and blue 1 give 44 + 256 = 300. It
// works on a built texture as long as the builder copies the colours without filtering them.
int SourceColumn(const eng::Texture& t, int x, int y) {
    return t.GetPixel32(x, y).r + 256 * t.GetPixel32(x, y).b;
}

// Swaps the data folder for the length of a scope. The destructor puts the old one back even when
// a failed ASSERT leaves the test early, so later tests in the process do not inherit the folder.
class DataFolder {
public:
    // The old folder is read in the initialiser list, which runs before the body replaces it.
    explicit DataFolder(const std::string& folder) : _previous(eng::Paths::DataFolder()) {
        eng::Paths::SetDataFolder(folder);
    }
    ~DataFolder() { eng::Paths::SetDataFolder(_previous); }

private:
    std::string _previous;
};

std::string GameAssets() {
    return std::string(TRW_SOURCE_DIR) + "/assets";
}

}  // namespace

TEST(SphereTextureTest, OuterQuartersMirrorTheHalvesOfThePortrait) {
    struct Case {
        int width;
        std::vector<int> columns;  // the portrait column shown in each texture column
    };
    // In width 5 the whole portrait starts at texture column 5 / 2 = 2 and fills columns 2 to 6.
    // To its left stand the mirrored columns 1, 0 and to its right 4, 3, 2. An odd width thus
    // gives the right side one column more than the left, and width 1 has no left part at all.
    const Case cases[] = {
        {5, {1, 0, 0, 1, 2, 3, 4, 4, 3, 2}},
        {4, {1, 0, 0, 1, 2, 3, 3, 2}},
        {1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("portrait width " + std::to_string(c.width));
        auto portrait = NumberedPortrait(c.width, 3);
        auto tex = HeadGeometry::BuildSphereTexture(*portrait);
        ASSERT_NE(tex, nullptr);
        // Must stop the test on failure: the loop below runs over the texture's width and uses it
        // to index the expected columns.
        ASSERT_EQ(tex->Width(), 2 * c.width);
        ASSERT_EQ(tex->Height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < tex->Width(); ++x) {
                EXPECT_EQ(SourceColumn(*tex, x, y), c.columns[static_cast<size_t>(x)]) << "column " << x;
                EXPECT_EQ(tex->GetPixel32(x, y).g, y) << "rows are copied unchanged";
            }
    }
}

TEST(SphereTextureTest, FullSizePortraitAndTextureSettings) {
    // At 512 columns the numbers pass 255, so the blue part counts here. The portrait begins at
    // texture column 512 / 2 = 256 and ends at 767. Column 768 repeats 511, and the mirrored
    // quarters run out to 255 at the left edge and to 511 - 255 = 256 at the right edge.
    auto portrait = NumberedPortrait(512, 4);
    auto tex = HeadGeometry::BuildSphereTexture(*portrait);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->Width(), 1024);
    EXPECT_EQ(SourceColumn(*tex, 256, 2), 0);
    EXPECT_EQ(SourceColumn(*tex, 767, 2), 511);
    EXPECT_EQ(SourceColumn(*tex, 768, 2), 511);
    EXPECT_EQ(SourceColumn(*tex, 0, 2), 255);
    EXPECT_EQ(SourceColumn(*tex, 1023, 2), 256);
    EXPECT_TRUE(tex->MipChain());
    EXPECT_EQ(tex->Wrap, eng::TextureWrap::Repeat) << "the sphere's u runs past 1";
    EXPECT_EQ(tex->Filter, eng::TextureFilter::Bilinear);
    EXPECT_TRUE(tex->Readable());
}

TEST(SphereTextureTest, UnreadablePortraitGivesNoTexture) {
    auto portrait = NumberedPortrait(4, 4);
    portrait->Apply(false, false);
    // Capturing starts after Apply, so the count covers only what the builder itself logs.
    eng::LogCapture log;
    EXPECT_EQ(HeadGeometry::BuildSphereTexture(*portrait), nullptr);
    EXPECT_EQ(log.Count("TRW sphere texture cannot be read"), 1);
}

TEST(MedallionTextureTest, CutsTheCircleWithASoftRim) {
    // A bomb picture of the smallest allowed size, each pixel numbering its column and row.
    constexpr int W = 798, H = 860;
    auto bomb = std::make_shared<eng::Texture>(W, H, false);
    std::vector<Color32> px(static_cast<size_t>(W) * H);
    // Both coordinates pass 255, so blue carries two quotients: the column's in its low two bits
    // and the row's above them. Pixel (518, 280) is stored as red 6, green 24, blue 2 + 4 * 1 = 6.
    // The source alpha of 7 is a marker: the 255 and 0 expected later must come from the circle,
    // not from the picture.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            px[static_cast<size_t>(y) * W + static_cast<size_t>(x)] = {
                static_cast<uint8_t>(x % 256), static_cast<uint8_t>(y % 256),
                static_cast<uint8_t>(x / 256 + 4 * (y / 256)), 7};
    bomb->SetPixels32(px);
    auto tex = HeadGeometry::BuildMedallionTexture(*bomb);
    ASSERT_NE(tex, nullptr);
    ASSERT_EQ(tex->Width(), 560);
    ASSERT_EQ(tex->Height(), 560);
    EXPECT_FALSE(tex->MipChain());
    EXPECT_EQ(tex->Wrap, eng::TextureWrap::Clamp);
    EXPECT_TRUE(tex->Readable());

    // The block's bottom-left corner is (238, H - 860); colours are kept.
    auto sourceOf = [&](int x, int y) {
        // Undoes the packing: blue 6 gives 6 % 4 = 2 for the column and 6 / 4 = 1 for the row, so
        // red 6 and green 24 read back as (518, 280). This holds for pictures up to 1024 pixels a
        // side.
        const Color32 c = tex->GetPixel32(x, y);
        return glm::ivec2(c.r + 256 * (c.b % 4), c.g + 256 * (c.b / 4));
    };
    EXPECT_EQ(sourceOf(0, 0), glm::ivec2(238, 0));
    EXPECT_EQ(sourceOf(280, 280), glm::ivec2(518, 280));
    // The block's last column is 238 + 559 = 797, the last one of a picture 798 wide, which is why
    // no narrower picture will do.
    EXPECT_EQ(sourceOf(559, 559), glm::ivec2(797, 559));

    // Alpha: opaque at the centre, the rim at (0, 280) is 0.1249, the corners are clear (8-bit steps).
    EXPECT_EQ(tex->GetPixel32(280, 280).a, 255);
    // The pixel's centre (0.5, 280.5) lies 279.5004 from the middle (280, 280). With the alpha
    // falling from 1 at radius 276 to 0 at 280, that gives (280 - 279.5004) / 4 = 0.1249. The
    // tolerance is half an 8-bit step, the most that rounding can add.
    EXPECT_NEAR(tex->GetPixel32(0, 280).a / 255.f, 0.1249f, 0.5f / 255.f);
    EXPECT_NEAR(tex->GetPixel32(280, 0).a / 255.f, 0.1249f, 0.5f / 255.f);
    for (glm::ivec2 corner : {glm::ivec2(0, 0), glm::ivec2(559, 0), glm::ivec2(0, 559), glm::ivec2(559, 559)})
        EXPECT_EQ(tex->GetPixel32(corner.x, corner.y).a, 0);
    EXPECT_EQ(tex->GetPixel32(280 + 275, 280).a, 255) << "opaque out to radius 276";
}

TEST(MedallionTextureTest, PictureTooSmallGivesNoTexture) {
    // One column short of the smallest width. No pixels are filled in, because the size alone has
    // to decide.
    auto bomb = std::make_shared<eng::Texture>(797, 860, false);
    eng::LogCapture log;
    EXPECT_EQ(HeadGeometry::BuildMedallionTexture(*bomb), nullptr);
    EXPECT_EQ(log.Count("TRW medallion cannot be cut"), 1);
}

TEST(GlowTextureTest, SoftWhiteDotSharedByAll) {
    const auto& glow = HeadGeometry::RadialGlowTexture();
    ASSERT_NE(glow, nullptr);
    ASSERT_EQ(glow->Width(), 64);
    ASSERT_EQ(glow->Height(), 64);
    // The centre of pixel (31, 31) is 0.7071 from the middle, or 0.0221 of the radius 32, and (1 -
    // 0.0221) squared is 0.956. The extra 0.0005 allows for that figure being rounded to three
    // places.
    EXPECT_NEAR(glow->GetPixel32(31, 31).a / 255.f, 0.956f, 0.5f / 255.f + 0.0005f);
    for (glm::ivec2 corner : {glm::ivec2(0, 0), glm::ivec2(63, 0), glm::ivec2(0, 63), glm::ivec2(63, 63)})
        EXPECT_EQ(glow->GetPixel32(corner.x, corner.y).a, 0);
    // The fully clear texels must be white as well: filtering mixes the colours of neighbouring
    // texels, and dark ones would grey the fading edge.
    for (const Color32& c : glow->Pixels()) ASSERT_TRUE(c.r == 255 && c.g == 255 && c.b == 255);
    EXPECT_EQ(HeadGeometry::RadialGlowTexture(), glow) << "built once";

    // A destroyed glow texture is built again.
    glow->Destroy();
    const auto& again = HeadGeometry::RadialGlowTexture();
    EXPECT_FALSE(again->Destroyed());
    EXPECT_EQ(again->GetPixel32(31, 31), Color32({255, 255, 255, 244}));
}

TEST(HeadMaterialsTest, LitAndUnlitCopiesOfTheTemplates) {
    DataFolder data(GameAssets());
    eng::LogCapture log;
    auto tex = std::make_shared<eng::Texture>(2, 2, false);
    // Two calls with the same arguments, so that a material shared between equal requests would
    // show up in the comparison below.
    auto a = HeadGeometry::LitMaterial(tex, 0.38f, 0.f);
    auto b = HeadGeometry::LitMaterial(tex, 0.38f, 0.f);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b) << "every call gives a material of its own";
    EXPECT_EQ(a->Shader, eng::Shader::Find(eng::Shader::StandardName));
    EXPECT_EQ(a->MainTexture, tex);
    EXPECT_FLOAT_EQ(a->Smoothness, 0.38f);
    EXPECT_FLOAT_EQ(a->Metallic, 0.f);
    EXPECT_EQ(a->Color, HeadGeometry::StandardTemplate()->Color) << "the colour stays the template's";
    // Writing to one copy and then reading the template shows that the two do not share their
    // colour.
    a->Color = {1.f, 0.f, 0.f, 1.f};
    EXPECT_EQ(HeadGeometry::StandardTemplate()->Color, glm::vec4(1.f)) << "the template is not touched";
    EXPECT_EQ(HeadGeometry::LitMaterial(nullptr, 0.5f, 0.1f)->MainTexture, nullptr);

    auto unlit = HeadGeometry::UnlitMaterial(tex);
    EXPECT_EQ(unlit->Shader, eng::Shader::Find(eng::Shader::UnlitTextureName));
    EXPECT_EQ(unlit->MainTexture, tex);
    EXPECT_TRUE(unlit->AlphaBlend) << "the medallion's soft rim blends";
    // An empty log proves that the templates were really loaded, since the fallback path would
    // leave a warning.
    EXPECT_TRUE(log.Lines().empty());
}

TEST(HeadMaterialsTest, MissingTemplatesFallBackToThePlatformShadersWithAWarning) {
    const std::string empty = (std::filesystem::temp_directory_path() / "trw-no-templates").string();
    std::filesystem::create_directories(empty);
    {
        DataFolder data(empty);
        // A template loaded by an earlier test outlives the change of folder, so it is destroyed
        // to force a new lookup in the empty one.
        if (auto t = HeadGeometry::StandardTemplate()) t->Destroy();  // a destroyed template counts as missing
        EXPECT_EQ(HeadGeometry::StandardTemplate(), nullptr);
        eng::LogCapture log;
        auto lit = HeadGeometry::LitMaterial(nullptr, 0.2f, 0.f);
        EXPECT_EQ(lit->Shader, eng::Shader::Find(eng::Shader::StandardName));
        EXPECT_EQ(lit->Cull, eng::CullMode::Front) << "the inward-wound spheres still show their near side";
        // No count is asked for: the lookup just before the capture began may already have given
        // the warning. Whatever is logged here must still be a warning about a template.
        for (const auto& line : log.Lines()) {
            EXPECT_EQ(line.level, eng::LogLevel::Warning) << "no error: " << line.text;
            EXPECT_NE(line.text.find("TRW material template not found: Materials/TRW_"), std::string::npos);
        }
    }
    // The inner scope has already restored the first folder. Loading now succeeds only if the
    // earlier null result was not kept as the final answer.
    DataFolder data(GameAssets());
    ASSERT_NE(HeadGeometry::StandardTemplate(), nullptr) << "a failed load is tried again";
    EXPECT_EQ(HeadGeometry::StandardTemplate()->Name, "TRW_Standard");
}

TEST(HeadMaterialsTest, UnknownShaderFallsBackToTheSpriteShaderWithAnError) {
    eng::LogCapture log;
    auto m = HeadGeometry::FallbackMaterial("No/SuchShader");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Shader, eng::Shader::SpriteDefault());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, eng::LogLevel::Error);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // text after the bracket open.
    EXPECT_EQ(log.Lines()[0].text.rfind("TRW shader missing at runtime: No/SuchShader (", 0), 0u);
    EXPECT_EQ(HeadGeometry::FallbackMaterial(eng::Shader::StandardName)->Shader,
              eng::Shader::Find(eng::Shader::StandardName));
}

TEST(HeadMaterialsTest, TransparentCloneBlendsWithoutTouchingItsSource) {
    auto src = std::make_shared<eng::Material>(eng::Shader::Find(eng::Shader::StandardName));
    src->Color = {0.2f, 0.4f, 0.6f, 1.f};
    // Switched on so that the clone's cleared flag is a real change and not just a default.
    src->AlphaTest = true;
    // A copy by value taken before the call; a pointer to the source would change along with it
    // and prove nothing.
    const eng::Material before = *src;
    auto clone = HeadGeometry::TransparentClone(*src);
    // These factors add the source colour in full and keep 1 - alpha of what lies behind: 0.6 at
    // alpha 0.5 over 0.4 gives 0.6 + 0.4 * 0.5 = 0.8.
    EXPECT_EQ(clone->SrcBlend, eng::BlendFactor::One);
    EXPECT_EQ(clone->DstBlend, eng::BlendFactor::OneMinusSrcAlpha);
    // A see-through surface that wrote depth would hide things behind it that are drawn later.
    EXPECT_FALSE(clone->ZWrite);
    EXPECT_FALSE(clone->AlphaTest);
    EXPECT_TRUE(clone->AlphaBlend);
    EXPECT_FALSE(clone->AlphaPremultiply);
    EXPECT_EQ(clone->RenderQueue, 3000);
    EXPECT_TRUE(clone->InBlendedPass());
    EXPECT_EQ(clone->Color, src->Color);
    EXPECT_EQ(clone->Shader, src->Shader);
    EXPECT_EQ(src->SrcBlend, before.SrcBlend);
    EXPECT_EQ(src->DstBlend, before.DstBlend);
    EXPECT_TRUE(src->ZWrite);
    EXPECT_TRUE(src->AlphaTest);
    EXPECT_EQ(src->RenderQueue, before.RenderQueue);
}
