// Texture arrays: the mipmap chain they are given, the layers they refuse, when a layer reaches the GPU, and
// meshes of one material that each show their own layer in one instanced call.
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/TextureArray.h"
#include "RenderFixture.h"

using namespace eng;
using rendertest::Blue;
using rendertest::Green;
using rendertest::Near;
using rendertest::Red;
using rendertest::White;

namespace {

std::vector<Color32> Filled(int w, int h, Color32 c) {
    return std::vector<Color32>(static_cast<size_t>(w * h), c);
}

// An array of solid layers, one colour each, point-sampled.
std::shared_ptr<TextureArray> SolidLayers(std::initializer_list<Color32> colours, bool mipChain = false) {
    auto array = std::make_shared<TextureArray>(4, 4, static_cast<int>(colours.size()), mipChain);
    array->Filter = TextureFilter::Point;
    int layer = 0;
    // Each layer is given as level 0 alone; with mipChain set, the array makes the smaller levels
    // itself.
    for (Color32 c : colours) EXPECT_TRUE(array->SetLayer(layer++, {Filled(4, 4, c)}));
    return array;
}
}  // namespace

TEST(TextureArrayMips, EachLevelIsTheRoundedMeanOfTheBlocksAbove) {
    // 4 x 2: two 2 x 2 blocks, then one pixel of both.
    const std::vector<Color32> picture = {
        {0, 0, 0, 255}, {4, 8, 0, 255},   {100, 0, 0, 0}, {100, 0, 0, 0},  // bottom row
        {1, 0, 0, 255}, {2, 0, 255, 255}, {100, 0, 0, 0}, {101, 0, 0, 0},
    };
    // The picture shrinks from 4 x 2 to 2 x 1 to 1 x 1, and each level is averaged from the one
    // before it, not from the picture.
    const TextureArray::Levels levels = TextureArray::MipChain(picture, 4, 2);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0], picture);
    ASSERT_EQ(levels[1].size(), 2u);
    // Half the block's size is added before the whole-number division, so means round to the
    // nearest: green is (8 + 2) / 4 = 2 and blue (255 + 2) / 4 = 64, both with the fraction
    // dropped.
    EXPECT_EQ(levels[1][0], (Color32{2, 2, 64, 255})) << "(0 + 4 + 1 + 2 + 2) / 4 rounds 1.75 up";
    EXPECT_EQ(levels[1][1], (Color32{100, 0, 0, 0}));
    ASSERT_EQ(levels[2].size(), 1u);
    // Two pixels are averaged here, so the divisor is 2 and the added half is 1: red (2 + 100 + 1)
    // / 2 = 51, blue (64 + 0 + 1) / 2 = 32, alpha (255 + 0 + 1) / 2 = 128.
    EXPECT_EQ(levels[2][0], (Color32{51, 1, 32, 128})) << "a 2 x 1 block where the level is one pixel high";

    struct Case {
        int w, h;
        std::vector<size_t> sizes;
    };
    // Each side is halved, rounded down and kept at 1 or more until both are 1. So 5 x 3 goes to 2
    // x 1 and then 1 x 1, which is 15, 2 and 1 pixels.
    const Case cases[] = {{1, 1, {1}},
                          {1, 4, {4, 2, 1}},
                          {1024, 512, {524288, 131072, 32768, 8192, 2048, 512, 128, 32, 8, 2, 1}},
                          {5, 3, {15, 2, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const auto chain = TextureArray::MipChain(Filled(c.w, c.h, White), c.w, c.h);
        ASSERT_EQ(chain.size(), c.sizes.size());
        EXPECT_EQ(TextureArray::LevelCountFor(c.w, c.h), static_cast<int>(c.sizes.size()));
        for (size_t i = 0; i < chain.size(); ++i) {
            EXPECT_EQ(chain[i].size(), c.sizes[i]);
            // The mean of equal pixels is that same pixel. A divisor that did not match the number
            // of pixels taken would change the white in the odd-sized or one-pixel-wide levels.
            for (const Color32& px : chain[i]) ASSERT_EQ(px, White) << "level " << i << " of a white picture";
        }
    }
}

TEST(TextureArrayLayers, WrongLayersAndSizesAreRefusedWithALine) {
    LogCapture log;
    TextureArray array(4, 2, 2, true);
    array.Name = "faces";
    struct Case {
        const char* what;
        int layer;
        TextureArray::Levels levels;
    };
    // A full chain for 4 x 2 has levels of 8, 2 and 1 pixels. A layer must bring either level 0
    // alone or all three, so two levels are refused, and so is a chain with 4 pixels where level 1
    // needs 2.
    const Case cases[] = {
        {"below the first layer", -1, {Filled(4, 2, White)}},
        {"past the last layer", 2, {Filled(4, 2, White)}},
        {"too few pixels", 0, {Filled(2, 2, White)}},
        {"no pixels", 0, {}},
        {"part of a chain", 0, {Filled(4, 2, White), Filled(2, 1, White)}},
        {"a level of the wrong size", 0, {Filled(4, 2, White), Filled(2, 2, White), Filled(1, 1, White)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        EXPECT_FALSE(array.SetLayer(c.layer, c.levels));
        // The log is cleared before each case, so this means exactly one line per refusal, with
        // the array's name in it.
        EXPECT_EQ(log.Count("texture array faces"), 1);
    }
    // Four of the refused calls aimed at layer 0, and none of them left it marked as given or
    // waiting for upload.
    EXPECT_FALSE(array.HasLayer(0));
    EXPECT_EQ(array.WaitingLayers(), 0);
    log.Clear();

    EXPECT_TRUE(array.SetLayer(1, {Filled(4, 2, White)})) << "level 0 alone: the chain is made for it";
    EXPECT_TRUE(array.SetLayer(0, TextureArray::MipChain(Filled(4, 2, Red), 4, 2)));
    EXPECT_TRUE(array.SetLayer(1, {Filled(4, 2, Green)})) << "given again, it replaces the first";
    EXPECT_TRUE(array.HasLayer(0) && array.HasLayer(1));
    // This counts layers, not calls: three calls were accepted, but two of them were for layer 1.
    EXPECT_EQ(array.WaitingLayers(), 2);
    EXPECT_EQ(log.Lines().size(), 0u);
}

class TextureArrayRenderTest : public rendertest::RenderFixture {};

TEST_F(TextureArrayRenderTest, MeshesOfOneMaterialShowTheirOwnLayersInOneCall) {
    auto array = SolidLayers({Red, Green, Blue}, true);
    auto unlit = Unlit(glm::vec4(1.f));
    unlit->MainTextureArray = array;
    auto quad = Quad(0.5f);
    // The layers are out of step with the order the quads are added, so a layer taken from the
    // instance's position would show the wrong colours. Left to right they must be blue, red and
    // green.
    const int layers[3] = {2, 0, 1};
    for (int i = 0; i < 3; ++i)
        AddMesh("q" + std::to_string(i), quad, unlit, {-0.6f + 0.6f * static_cast<float>(i), 0.4f, 0.f})->TextureLayer =
            layers[i];
    Draw();
    // The layer is a value of each mesh, not of the material, so differing layers must not split
    // the batch.
    EXPECT_EQ(renderer.Stats().DrawCalls, 1);
    EXPECT_EQ(renderer.Stats().MeshesDrawn, 3);
    EXPECT_TRUE(Near(AtWorld(-0.6f, 0.4f), Blue));
    EXPECT_TRUE(Near(AtWorld(0.f, 0.4f), Red));
    EXPECT_TRUE(Near(AtWorld(0.6f, 0.4f), Green));

    // The lit shader and a registered body that samples through MainTexel show the layers too; a body that reads
    // u_MainTex itself sees the material's plain texture (white without one).
    auto lit = std::make_shared<Material>(Shader::Find(Shader::StandardName));
    lit->MainTextureArray = array;
    lit->Cull = CullMode::Off;
    // No light is added to this scene, so ambient light alone has to bring the lit quad close to
    // its layer's colour; the check below allows a difference of 6.
    scene->SetAmbientLight(glm::vec3(1.f / 0.96f));
    lit->Smoothness = 0.f;
    // The body declares nothing: o_Color, v_UV and MainTexel have to come from what the engine
    // puts around a registered shader.
    auto own = std::make_shared<Material>(Shader::Register("Test/LayerTint", R"(
void main() { o_Color = vec4(MainTexel(v_UV).rgb, 1.0); }
)"));
    own->MainTextureArray = array;
    own->Cull = CullMode::Off;
    auto plain = std::make_shared<Material>(Shader::Register("Test/PlainSample", R"(
void main() { o_Color = vec4(texture(u_MainTex, v_UV).rgb, 1.0); }
)"));
    plain->MainTextureArray = array;
    plain->Cull = CullMode::Off;
    AddMesh("lit", quad, lit, {-0.6f, -0.4f, 0.f})->TextureLayer = 1;
    AddMesh("own", quad, own, {0.f, -0.4f, 0.f})->TextureLayer = 2;
    AddMesh("plain", quad, plain, {0.6f, -0.4f, 0.f})->TextureLayer = 2;
    Draw();
    // One call still covers the first three quads, and the lit, own and plain materials add one
    // each, although all six share a mesh and an array.
    EXPECT_EQ(renderer.Stats().DrawCalls, 4);
    EXPECT_TRUE(Near(AtWorld(-0.6f, -0.4f), Green, 6));
    EXPECT_TRUE(Near(AtWorld(0.f, -0.4f), Blue));
    EXPECT_TRUE(Near(AtWorld(0.6f, -0.4f), White));
    EXPECT_TRUE(Near(AtWorld(0.f, 0.4f), Red)) << "the first three are unchanged";
}

TEST_F(TextureArrayRenderTest, AGivenLayerGoesUpAtTheNextFrameEvenUnseen) {
    auto array = std::make_shared<TextureArray>(4, 4, 2, false);
    array->Filter = TextureFilter::Point;
    ASSERT_TRUE(array->SetLayer(0, {Filled(4, 4, Red)}));
    EXPECT_EQ(array->WaitingLayers(), 1);
    Draw();  // nothing shows the array
    EXPECT_EQ(array->WaitingLayers(), 0) << "uploaded at the start of the frame, its CPU copy dropped";
    // Layer 0 has no CPU copy by now, so uploading layer 1 must leave the red already on the GPU
    // as it is; the draw further down checks that.
    ASSERT_TRUE(array->SetLayer(1, {Filled(4, 4, Green)}));
    EXPECT_EQ(array->WaitingLayers(), 1) << "only the new layer waits";
    Draw();
    EXPECT_EQ(array->WaitingLayers(), 0);

    // Both layers, given a frame apart, draw.
    auto unlit = Unlit(glm::vec4(1.f));
    // A material refers to the array for the first time here, after both uploads, so neither of
    // them can have depended on a mesh using it.
    unlit->MainTextureArray = array;
    AddMesh("a", Quad(0.5f), unlit, {-0.5f, 0.f, 0.f})->TextureLayer = 0;
    AddMesh("b", Quad(0.5f), unlit, {0.5f, 0.f, 0.f})->TextureLayer = 1;
    Draw();
    EXPECT_TRUE(Near(AtWorld(-0.5f, 0.f), Red));
    EXPECT_TRUE(Near(AtWorld(0.5f, 0.f), Green));
    // A layer given and drawn in the same frame is there too.
    ASSERT_TRUE(array->SetLayer(1, {Filled(4, 4, Blue)}));
    // Layer 1 is green on the GPU from the earlier frame, so blue shows only if the upload comes
    // before this frame's meshes are drawn.
    Draw();
    EXPECT_TRUE(Near(AtWorld(0.5f, 0.f), Blue));
}
