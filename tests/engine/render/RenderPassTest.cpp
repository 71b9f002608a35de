// What a person would see of small known scenes: orientation, sampling, lighting, blending, order, depth, culling.
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/render/ParticleSystem.h"
#include "RenderFixture.h"

using namespace eng;
using rendertest::Black;
using rendertest::Blue;
using rendertest::Green;
using rendertest::Near;
using rendertest::Red;
using rendertest::White;

namespace {
// Node names "s0", "s1", ... (built without operator+, which trips a false warning in GCC 12).
std::string Numbered(char prefix, int i) {
    std::string s(1, prefix);
    s += std::to_string(i);
    return s;
}
}  // namespace

class RenderPassTest : public rendertest::RenderFixture {};

TEST_F(RenderPassTest, TexturePixelZeroIsTheBottomLeftCorner) {
    auto tex = std::make_shared<Texture>(2, 2, false);
    tex->Filter = TextureFilter::Point;
    tex->SetPixel(0, 0, Red);
    tex->SetPixel(1, 0, Green);
    tex->SetPixel(0, 1, Blue);
    tex->SetPixel(1, 1, White);
    tex->Apply();
    AddSprite("picture", tex, 1.f, {0.f, 0.f, 0.f}, 0);  // 2 pixels at 1 per unit: the whole 2 x 2 view
    Draw();
    EXPECT_TRUE(Near(At(2, 2), Red));
    EXPECT_TRUE(Near(At(Size - 3, 2), Green));
    EXPECT_TRUE(Near(At(2, Size - 3), Blue));
    EXPECT_TRUE(Near(At(Size - 3, Size - 3), White));
}

TEST_F(RenderPassTest, RepeatWrapSamplesUAndUMinusOneAlike) {
    // A texture of four vertical stripes; a quad mapped with u from 1 to 2 must look like one mapped 0 to 1.
    auto tex = std::make_shared<Texture>(4, 1, true);
    tex->Filter = TextureFilter::Point;
    const Color32 stripes[4] = {Red, Green, Blue, White};
    for (int x = 0; x < 4; ++x) tex->SetPixel(x, 0, stripes[x]);
    tex->Apply();
    auto plain = Unlit(glm::vec4(1.f));
    plain->MainTexture = tex;
    AddMesh("shifted", Quad(2.f, {1.f, 1.f}, {1.f, 0.f}), plain);
    Draw();
    const std::vector<Color32> shifted = pixels;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(At(i * 16 + 8, 32), stripes[i])) << "stripe " << i;

    scene->Find("shifted")->GetComponent<MeshRenderer>()->Mesh = Quad(2.f);
    Draw();
    EXPECT_EQ(pixels, shifted);

    // Clamped, the same shifted mapping shows only the last column.
    tex->Wrap = TextureWrap::Clamp;
    scene->Find("shifted")->GetComponent<MeshRenderer>()->Mesh = Quad(2.f, {1.f, 1.f}, {1.f, 0.f});
    Draw();
    EXPECT_TRUE(Near(At(8, 32), White));
}

TEST_F(RenderPassTest, LitSphereIsBrighterOnTheLitSide) {
    auto lit = Material::Load("Materials/TRW_Standard");
    if (!lit) lit = std::make_shared<Material>(Shader::Find(Shader::StandardName));
    lit->Color = {0.8f, 0.8f, 0.8f, 1.f};
    lit->Smoothness = 0.2f;
    AddMesh("sphere", Sphere(0.9f), lit);
    Node* lightNode = scene->CreateNode("Key");
    lightNode->SetLocalEulerAngles({0.f, 90.f, 0.f});  // shines along +x: lights the left side
    auto* light = lightNode->AddComponent<Light>();
    light->Intensity = 1.f;
    scene->SetAmbientLight(glm::vec3(0.1f));
    Draw();
    const Color32 left = AtWorld(-0.6f, 0.f), right = AtWorld(0.6f, 0.f), outside = AtWorld(0.f, 0.97f);
    EXPECT_GT(left.r, 120);
    EXPECT_LT(right.r, 40);
    EXPECT_GT(right.r, 5) << "ambient still reaches the unlit side";
    EXPECT_TRUE(Near(outside, Black));

    // Emission adds on top of lighting.
    lit->EmissionEnabled = true;
    lit->EmissionColor = {0.f, 0.f, 0.5f, 1.f};
    Draw();
    EXPECT_NEAR(AtWorld(0.6f, 0.f).b, right.b + 128, 4);

    // A second light from the right brightens the right side.
    lit->EmissionEnabled = false;
    Node* rim = scene->CreateNode("Rim");
    rim->SetLocalEulerAngles({0.f, -90.f, 0.f});
    rim->AddComponent<Light>()->Intensity = 0.5f;
    Draw();
    EXPECT_GT(AtWorld(0.6f, 0.f).r, right.r + 50);
    EXPECT_EQ(renderer.Stats().LightsUsed, 2);
}

TEST_F(RenderPassTest, SpecularHighlightGrowsWithSmoothness) {
    auto lit = std::make_shared<Material>(Shader::Find(Shader::StandardName));
    lit->Color = {0.2f, 0.2f, 0.2f, 1.f};
    lit->Cull = CullMode::Off;
    AddMesh("sphere", Sphere(0.9f), lit);
    scene->CreateNode("Key")->AddComponent<Light>();  // shines along +z, straight into the view
    lit->Smoothness = 0.f;
    Draw();
    const int dull = At(32, 32).r;
    lit->Smoothness = 0.9f;
    Draw();
    EXPECT_GT(At(32, 32).r, dull + 60) << "the highlight faces the viewer";
    lit->Metallic = 1.f;
    lit->Color = {1.f, 0.f, 0.f, 1.f};
    Draw();
    EXPECT_LT(At(32, 32).g, 20) << "a metallic highlight takes the surface colour";
}

TEST_F(RenderPassTest, TransparentMeshBlendsOverOpaqueOneWithOneAndOneMinusSourceAlpha) {
    AddMesh("opaque", Quad(2.f), Unlit({1.f, 0.f, 0.f, 1.f}), {0.f, 0.f, 0.5f});
    auto glass = Unlit({0.f, 0.5f, 0.f, 0.5f});
    glass->SrcBlend = BlendFactor::One;
    glass->DstBlend = BlendFactor::OneMinusSrcAlpha;
    glass->ZWrite = false;
    glass->AlphaBlend = true;
    glass->RenderQueue = Material::TransparentQueue;
    AddMesh("glass", Quad(1.f), glass, {0.f, 0.f, 0.f});
    Draw();
    EXPECT_TRUE(Near(At(32, 32), {128, 128, 0, 255}));  // 0.5 green at full strength + half the red behind
    EXPECT_TRUE(Near(At(4, 4), Red));
}

// One layer of overlapping sprites: at every pixel the most opaque one counts, blended once over what lies beneath;
// the target's alpha is back at 1 afterwards and the next ordinary sprite blends as usual.
TEST_F(RenderPassTest, MaxCoverageLayerDoesNotAddUpWhereItsQuadsOverlap) {
    AddMesh("back", Quad(2.f), Unlit({0.f, 0.f, 1.f, 1.f}), {0.f, 0.f, 1.f});
    auto layer = std::make_shared<Material>(*Material::DefaultSprite());
    layer->Op = BlendOp::MaxCoverage;
    auto white = Solid(White);
    // Three unit squares in a row, overlapping by half: alpha 0.5, 0.5 and 0.8.
    for (int i = 0; i < 3; ++i)
        AddSprite(Numbered('s', i), white, 4.f, {-0.5f + 0.5f * static_cast<float>(i), 0.f, 0.f}, 5,
                  {1.f, 1.f, 1.f, i == 2 ? 0.8f : 0.5f})
            ->Material = layer;
    // An ordinary sprite drawn after the layer.
    AddSprite("after", white, 8.f, {0.f, -0.75f, 0.f}, 6, {1.f, 0.f, 0.f, 0.5f});
    Draw();
    const Color32 half{128, 128, 255, 255};
    EXPECT_TRUE(Near(AtWorld(-0.85f, 0.f), half)) << "one square";
    EXPECT_TRUE(Near(AtWorld(-0.15f, 0.f), half)) << "two squares of 0.5 overlap: still 0.5, not 0.75";
    EXPECT_TRUE(Near(AtWorld(0.35f, 0.f), {204, 204, 255, 255})) << "0.5 under 0.8: the 0.8 counts";
    EXPECT_TRUE(Near(AtWorld(0.f, 0.9f), Blue)) << "outside the layer";
    EXPECT_TRUE(Near(AtWorld(0.f, -0.75f), {128, 0, 128, 255})) << "the next sprite blends as usual";
    for (const Color32& p : pixels) ASSERT_EQ(p.a, 255) << "the target's alpha is restored";
    EXPECT_EQ(renderer.Stats().DrawCalls, 4) << "the backdrop, the layer's two passes, the last sprite";
}

TEST_F(RenderPassTest, SortingOrderDecidesWhichSpriteCovers) {
    auto white = Solid(White);
    SpriteRenderer* a = AddSprite("a", white, 4.f, {0.f, 0.f, 1.f}, 0, {1.f, 0.f, 0.f, 1.f});
    SpriteRenderer* b = AddSprite("b", white, 4.f, {0.f, 0.f, -1.f}, 0, {0.f, 0.f, 1.f, 1.f});
    Draw();
    EXPECT_TRUE(Near(At(32, 32), Blue)) << "same order: the nearer sprite draws last";
    a->SortingOrder = 5;
    Draw();
    EXPECT_TRUE(Near(At(32, 32), Red)) << "a higher order covers, even from behind";
    b->SortingOrder = 6;
    Draw();
    EXPECT_TRUE(Near(At(32, 32), Blue));
    b->Color.a = 0.5f;
    Draw();
    EXPECT_TRUE(Near(At(32, 32), {128, 0, 128, 255})) << "default sprite drawing blends by alpha";
}

TEST_F(RenderPassTest, OpaqueMeshHidesTheSpriteBehindIt) {
    AddMesh("wall", Quad(1.f), Unlit({0.f, 1.f, 0.f, 1.f}), {0.f, 0.f, 0.f});
    AddSprite("behind", Solid(White), 4.f, {-0.6f, -0.6f, 2.f}, 50, {1.f, 0.f, 0.f, 1.f});  // 1 unit wide
    AddSprite("front", Solid(White), 16.f, {0.25f, 0.25f, -2.f}, -50, {0.f, 0.f, 1.f, 1.f});
    Draw();
    EXPECT_TRUE(Near(AtWorld(-0.3f, -0.3f), Green)) << "depth test keeps the sprite behind the mesh hidden";
    EXPECT_TRUE(Near(AtWorld(-0.8f, -0.8f), Red));
    EXPECT_TRUE(Near(AtWorld(0.25f, 0.25f), Blue)) << "a sprite in front shows over the mesh whatever its order";
}

TEST_F(RenderPassTest, ClockwiseFrontFacesCulledOrKeptByMaterial) {
    struct Case {
        bool clockwise;
        CullMode cull;
        bool visible;
    };
    const Case cases[] = {
        {true, CullMode::Back, true},   {true, CullMode::Front, false}, {true, CullMode::Off, true},
        {false, CullMode::Back, false}, {false, CullMode::Front, true}, {false, CullMode::Off, true},
    };
    auto mat = Unlit({1.f, 1.f, 1.f, 1.f});
    MeshRenderer* r = AddMesh("face", Quad(1.f), mat);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "clockwise " << c.clockwise << " cull " << int(c.cull));
        r->Mesh = Quad(1.f, {1.f, 1.f}, {0.f, 0.f}, c.clockwise);
        mat->Cull = c.cull;
        Draw();
        EXPECT_TRUE(Near(At(32, 32), c.visible ? White : Black));
    }
}

TEST_F(RenderPassTest, AlphaCutoffDiscardsAndPremultiplyScalesTheColour) {
    auto tex = std::make_shared<Texture>(2, 1, false);
    tex->Filter = TextureFilter::Point;
    tex->SetPixel(0, 0, {255, 255, 255, 60});
    tex->SetPixel(1, 0, {255, 255, 255, 200});
    tex->Apply();
    auto m = Unlit(glm::vec4(1.f));
    m->MainTexture = tex;
    m->AlphaTest = true;
    m->AlphaCutoff = 0.5f;
    AddMesh("cut", Quad(2.f), m);
    Draw();
    EXPECT_TRUE(Near(At(10, 32), Black)) << "alpha 60/255 is below the cut-off";
    EXPECT_TRUE(Near(At(54, 32), White));
}

TEST_F(RenderPassTest, SpritesOfOneTextureAreOneDrawCall) {
    auto white = Solid(White);
    for (int i = 0; i < 100; ++i)
        AddSprite(Numbered('s', i), white, 64.f, {-0.9f + 0.018f * static_cast<float>(i), 0.f, 0.f}, 10);
    auto dot = Solid(Red);
    for (int i = 0; i < 50; ++i) AddSprite(Numbered('d', i), dot, 64.f, {0.f, 0.5f, 0.f}, 6);
    Draw();
    EXPECT_EQ(renderer.Stats().DrawCalls, 2);
    EXPECT_EQ(renderer.Stats().QuadsDrawn, 150);
    // Interleaving orders of two textures needs one call per change.
    scene->Find("d0")->GetComponent<SpriteRenderer>()->SortingOrder = 20;
    scene->Find("d1")->GetComponent<SpriteRenderer>()->SortingOrder = 20;
    Draw();
    EXPECT_EQ(renderer.Stats().DrawCalls, 3);
}

TEST_F(RenderPassTest, BlendedMeshesSharingMeshAndMaterialAreInstancedEachInItsOwnColour) {
    auto glass = Unlit(glm::vec4(1.f));
    glass->SrcBlend = BlendFactor::SrcAlpha;
    glass->DstBlend = BlendFactor::OneMinusSrcAlpha;
    glass->AlphaBlend = true;
    glass->ZWrite = false;
    glass->RenderQueue = Material::TransparentQueue;
    auto quad = Quad(0.5f);
    const glm::vec4 colours[3] = {{1.f, 0.f, 0.f, 0.5f}, {0.f, 1.f, 0.f, 1.f}, {0.f, 0.f, 1.f, 0.25f}};
    for (int i = 0; i < 3; ++i)
        AddMesh(Numbered('g', i), quad, glass, {-0.6f + 0.6f * static_cast<float>(i), 0.f, 0.f})->Color = colours[i];
    Draw();
    EXPECT_EQ(renderer.Stats().DrawCalls, 1);
    EXPECT_EQ(renderer.Stats().MeshesDrawn, 3);
    EXPECT_TRUE(Near(AtWorld(-0.6f, 0.f), Color32{128, 0, 0, 255}));
    EXPECT_TRUE(Near(AtWorld(0.f, 0.f), Green));
    EXPECT_TRUE(Near(AtWorld(0.6f, 0.f), Color32{0, 0, 64, 255}));
    EXPECT_EQ(glass->Color, glm::vec4(1.f)) << "the shared material is left alone";
}

TEST_F(RenderPassTest, SpritesThatBlendOverAndSpritesThatAddLightShareACallAndLookAsSeparateCalls) {
    // Overlapping sprites on one texture, alternating between blending over and adding light, over a grey
    // backdrop: drawn as one premultiplied call, then (the adding material made unmixable by a property of
    // its own) as separate calls; the pictures must match.
    auto white = Solid(White);
    auto glow = std::make_shared<Material>(*Material::DefaultSprite());
    glow->DstBlend = BlendFactor::One;
    AddSprite("backdrop", white, 2.f, {0.f, 0.f, 0.f}, 0, {0.4f, 0.4f, 0.4f, 1.f});
    const glm::vec4 colours[4] = {
        {1.f, 0.f, 0.f, 0.6f}, {0.f, 0.5f, 1.f, 0.5f}, {0.f, 1.f, 0.f, 0.4f}, {1.f, 0.8f, 0.2f, 0.7f}};
    for (int i = 0; i < 4; ++i) {
        const float x = -0.45f + 0.3f * static_cast<float>(i);
        SpriteRenderer* s = AddSprite(Numbered('s', i), white, 4.f, {x, 0.f, 0.f}, 1 + i, colours[i]);
        if (i % 2 == 1) s->Material = glow;
    }
    Draw();
    EXPECT_EQ(renderer.Stats().DrawCalls, 1);
    const std::vector<Color32> mixed = pixels;

    glow->SetFloat("u_Unused", 0.f);
    Draw();
    EXPECT_EQ(renderer.Stats().DrawCalls, 4) << "the backdrop with the first sprite, then one call each";
    for (int y = 0; y < Size; y += 3)
        for (int x = 0; x < Size; x += 3)
            ASSERT_TRUE(Near(mixed[static_cast<size_t>(y * Size + x)], At(x, y))) << "pixel " << x << "," << y;
    // Somewhere the adding sprites brightened what lay beneath beyond what blending over could.
    const Color32 added = AtWorld(-0.55f, 0.f);
    EXPECT_GT(added.b, 110);
}

TEST_F(RenderPassTest, OpaqueMeshesSharingMeshAndMaterialAreInstanced) {
    auto sphere = Sphere(0.1f, 12, 6);
    auto a = Unlit({1.f, 0.f, 0.f, 1.f}), b = Unlit({0.f, 1.f, 0.f, 1.f});
    for (int i = 0; i < 10; ++i)
        AddMesh(Numbered('m', i), sphere, i % 2 ? a : b, {-0.9f + 0.2f * static_cast<float>(i), 0.f, 0.f});
    Draw();
    EXPECT_EQ(renderer.Stats().DrawCalls, 2);
    EXPECT_EQ(renderer.Stats().MeshesDrawn, 10);
    EXPECT_TRUE(Near(AtWorld(-0.9f, 0.f), Green));
    EXPECT_TRUE(Near(AtWorld(-0.7f, 0.f), Red));
}

TEST_F(RenderPassTest, InactiveDisabledAndBrokenRenderersDrawNothing) {
    MeshRenderer* m = AddMesh("hidden", Quad(2.f), Unlit({1.f, 0.f, 0.f, 1.f}));
    m->GetNode()->SetActive(false);
    SpriteRenderer* s = AddSprite("off", Solid(White), 1.f, {0.f, 0.f, 0.f}, 0);
    s->SetEnabled(false);
    AddSprite("nosprite", Solid(White), 1.f, {0.f, 0.f, 0.f}, 0)->Sprite = nullptr;
    auto bad = Quad(2.f);
    bad->SetTriangles({0, 1, 9});
    AddMesh("bad", bad, Unlit({0.f, 1.f, 0.f, 1.f}));
    // A position gone bad (a division by zero somewhere) among many sprites must not upset the ordering.
    const float nan = std::nanf("");
    for (int i = 0; i < 40; ++i)
        AddSprite(Numbered('n', i), Solid(White), 64.f, {i % 3 ? 2.f : nan, 2.f, i % 2 ? nan : 1.f}, i % 4);
    LogCapture log;
    Draw();
    Draw();
    EXPECT_TRUE(Near(At(32, 32), Black));
    EXPECT_EQ(log.Count("TRW mesh quad has triangle indices outside"), 1);
}

TEST_F(RenderPassTest, ParticlesDrawAsDots) {
    Node* n = scene->CreateNode("JuiceParticles");
    auto* ps = n->AddComponent<ParticleSystem>();
    ps->PlayOnAwake = false;
    ps->StartSize = 0.5f;
    ps->StartColor = {0.f, 1.f, 0.f, 1.f};
    ps->Space = SimulationSpace::World;
    ParticleSystem::EmitParams at;
    at.Position = glm::vec3(-0.5f, 0.5f, 0.f);
    at.Velocity = glm::vec3(0.f);
    ps->Emit(at, 3);
    Draw();
    EXPECT_GT(AtWorld(-0.5f, 0.5f).g, 100);
    EXPECT_TRUE(Near(AtWorld(0.5f, -0.5f), Black));
    EXPECT_EQ(renderer.Stats().DrawCalls, 1);
}

TEST_F(RenderPassTest, TwoRenderersEachDrawThroughTheirOwnCamera) {
    AddSprite("dot", Solid(White), 8.f, {0.f, 0.f, 0.f}, 0);  // half a unit across
    Draw();
    const std::vector<Color32> first = pixels;
    {
        // Another renderer drawing another view in between (a capture, say) must not leak its camera.
        Renderer other;
        const float size = camera->OrthographicSize;
        camera->OrthographicSize = 0.1f;
        other.Render(*scene);
        other.Render(*scene);
        camera->OrthographicSize = size;
    }
    Draw();
    EXPECT_EQ(pixels, first);
}

TEST_F(RenderPassTest, WrappedPortraitReadsUnmirroredWhicheverFacesAreCulled) {
    // A portrait whose left half is red and right half blue, wrapped for a sphere whose u runs from 0.5 (facing the
    // viewer) to 1.5, with mirrored outer quarters: the near side seen from outside and the far side seen from
    // inside both show red on the left.
    const int w = 4;
    const Color32 portrait[w] = {Red, Red, Blue, Blue};
    auto tex = std::make_shared<Texture>(2 * w, 1, true);
    tex->Filter = TextureFilter::Point;
    const int q = w / 2;
    for (int x = 0; x < 2 * w; ++x) {
        const int s = x < q ? q - 1 - x : (x < w + q ? x - q : 2 * w + q - 1 - x);
        tex->SetPixel(x, 0, portrait[std::clamp(s, 0, w - 1)]);
    }
    tex->Apply();
    auto mat = Unlit(glm::vec4(1.f));
    mat->MainTexture = tex;
    AddMesh("head", Sphere(0.9f), mat);
    for (CullMode cull : {CullMode::Off, CullMode::Back, CullMode::Front}) {
        SCOPED_TRACE(int(cull));
        mat->Cull = cull;
        Draw();
        EXPECT_TRUE(Near(AtWorld(-0.4f, 0.1f), Red));
        EXPECT_TRUE(Near(AtWorld(0.4f, 0.1f), Blue));
    }
}

TEST_F(RenderPassTest, SceneWithoutCameraClearsToBlack) {
    AddSprite("s", Solid(White), 1.f, {0.f, 0.f, 0.f}, 0);
    scene->Destroy(camera->GetNode());
    scene->StepFrames(1);
    ASSERT_TRUE(target->BindForDrawing());
    glClearColor(1.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Screen::SetSize(Size, Size, Size, Size);
    renderer.Render(*scene);  // into the window: nothing to see through, so it is cleared
    EXPECT_EQ(renderer.Stats().DrawCalls, 0);
    const auto p = testsupport::GlTestContext::Get(Size, Size)->Pixel(1, 1);
    EXPECT_EQ(p.r, 0);
    Screen::SetSize(540, 960, 540, 960);
}
