// A frame put together the way the game does: a portrait wrapped on a lit sphere under the key and rim lights and
// the ambient light, a backdrop sprite behind, trail pieces and particles in front. Checks what a player sees of
// the lighting (the key light comes from the upper right, on the viewer's side). With TRW_RENDER_DUMP=folder the
// frame is saved there as a PNG.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Paths.h"
#include "engine/render/ParticleSystem.h"
#include "RenderFixture.h"

using namespace eng;

namespace {
class RenderLookTest : public ::testing::Test {
protected:
    static constexpr int W = 270, H = 480;
    void SetUp() override {
        if (!testsupport::GlTestContext::Get(64, 64)) GTEST_SKIP() << "no GL ES 3 context";
        _previous = Paths::DataFolder();
        Paths::SetDataFolder(std::string(TRW_SOURCE_DIR) + "/assets");
    }
    void TearDown() override { Paths::SetDataFolder(_previous); }
    std::string _previous;
};

// The portrait wrapped for the sphere: twice as wide, the outer quarters mirrored.
std::shared_ptr<Texture> SphereTexture(const Texture& portrait) {
    const int w = portrait.Width(), h = portrait.Height(), q = w / 2;
    auto tex = std::make_shared<Texture>(2 * w, h, true);
    std::vector<Color32> px(static_cast<size_t>(2 * w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 2 * w; ++x) {
            const int s = std::clamp(x < q ? q - 1 - x : (x < w + q ? x - q : 2 * w + q - 1 - x), 0, w - 1);
            px[static_cast<size_t>(y * 2 * w + x)] = portrait.GetPixel32(s, y);
        }
    tex->SetPixels32(px);
    tex->Apply(true, true);
    return tex;
}
}  // namespace

TEST_F(RenderLookTest, LitHeadUnderKeyAndRimLights) {
    auto portrait = Texture::Load("Heads/ruvo");
    if (!portrait) {
        portrait = std::make_shared<Texture>(64, 64, false);
        std::vector<Color32> px(64 * 64, Color32{200, 170, 140, 255});
        portrait->SetPixels32(px);
    }
    Scene scene;
    RenderTarget target(W, H, 2);
    Node* camNode = scene.CreateNode("Main Camera");
    camNode->LocalPosition = {0.f, 0.f, -10.f};
    auto* cam = camNode->AddComponent<Camera>();
    cam->OrthographicSize = 2.f;
    cam->TargetTexture = &target;
    Node* key = scene.CreateNode("TRW_KeyLight");
    key->SetLocalEulerAngles({32.f, -24.f, 0.f});
    auto* keyLight = key->AddComponent<Light>();
    keyLight->Color = {1.f, 0.98f, 0.92f};
    keyLight->Intensity = 1.15f;
    Node* rim = scene.CreateNode("TRW_RimLight");
    rim->SetLocalEulerAngles({-18.f, 155.f, 0.f});
    auto* rimLight = rim->AddComponent<Light>();
    rimLight->Color = {1.f, 0.82f, 0.55f};
    rimLight->Intensity = 0.5f;
    scene.SetAmbientLight({0.42f, 0.42f, 0.46f});

    auto standard = Material::Load("Materials/TRW_Standard");
    ASSERT_NE(standard, nullptr);
    auto headMat = std::make_shared<Material>(*standard);
    headMat->MainTexture = SphereTexture(*portrait);
    headMat->Smoothness = 0.38f;
    Node* head = scene.CreateNode("Head");
    head->LocalScale = glm::vec3(1.5f);
    auto* mr = head->AddComponent<MeshRenderer>();
    mr->Mesh = rendertest::RenderFixture::Sphere(0.5f, 24, 14);
    mr->SharedMaterial = headMat;

    // A plain grey head beside it shows the light's direction without the portrait's colours.
    auto grey = std::make_shared<Material>(*standard);
    grey->Color = {0.6f, 0.6f, 0.6f, 1.f};
    Node* ball = scene.CreateNode("Ball");
    ball->LocalPosition = {0.f, -1.1f, 0.f};
    ball->LocalScale = glm::vec3(1.f);
    auto* br = ball->AddComponent<MeshRenderer>();
    br->Mesh = mr->Mesh;
    br->SharedMaterial = grey;

    auto bgTex = std::make_shared<Texture>(8, 8, false);
    std::vector<Color32> bg(64, Color32{30, 20, 60, 255});
    bgTex->SetPixels32(bg);
    auto* backdrop = scene.CreateNode("Background")->AddComponent<SpriteRenderer>();
    backdrop->GetNode()->LocalPosition = {0.f, 0.f, 5.f};
    backdrop->Sprite = Sprite::Create(bgTex, {0.5f, 0.5f}, 1.f);
    backdrop->SortingOrder = -100;

    auto strip = std::make_shared<Texture>(64, 16, false);
    std::vector<glm::vec4> sp(64 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            const float v = std::clamp(1.f - 2.f * std::abs(static_cast<float>(y) / 15.f - 0.5f), 0.f, 1.f);
            sp[static_cast<size_t>(y * 64 + x)] = {1.f, 1.f, 1.f, std::pow(v, 1.5f)};
        }
    strip->SetPixels(sp);
    strip->Apply();
    auto stripSprite = Sprite::Create(strip, {0.5f, 0.5f}, 64.f);
    for (int i = 0; i < 12; ++i) {
        Node* n = scene.CreateNode("TrailSeg");
        n->LocalPosition = {-1.2f + 0.2f * static_cast<float>(i), 1.2f - 0.1f * static_cast<float>(i), -1.5f};
        n->SetLocalEulerAngles({0.f, 0.f, -26.f});
        n->LocalScale = {0.26f, 5.f * (1.f - 0.05f * static_cast<float>(i)), 1.f};
        auto* sr = n->AddComponent<SpriteRenderer>();
        sr->Sprite = stripSprite;
        sr->SortingOrder = 10;
        sr->Color = {1.f, 1.f - 0.02f * static_cast<float>(i), 0.92f, 1.f - 0.06f * static_cast<float>(i)};
    }
    auto* ps = scene.CreateNode("JuiceParticles")->AddComponent<ParticleSystem>();
    ps->PlayOnAwake = false;
    ps->Space = SimulationSpace::World;
    ps->StartSize = 0.14f;
    ps->StartSpeed = 0.f;
    ps->StartColor = {0.85f, 0.08f, 0.1f, 1.f};
    ps->ShapeRadius = 0.6f;
    ps->GetNode()->LocalPosition = {0.6f, 0.8f, -1.f};
    ps->Emit(40);

    Renderer renderer;
    renderer.Render(scene);
    std::vector<Color32> px = target.ReadPixels();
    if (const char* dir = std::getenv("TRW_RENDER_DUMP")) {
        for (auto& c : px) c.a = 255;
        Screenshot::WritePng(std::string(dir) + "/GameLook.png", W, H, px);
    }
    auto lum = [&](float wx, float wy) {
        const glm::vec3 s = cam->WorldToScreenPoint({wx, wy, 0.f});
        const Color32 c = px[static_cast<size_t>(static_cast<int>(s.y) * W + static_cast<int>(s.x))];
        return c.r + c.g + c.b;
    };
    // The grey ball: the upper right faces the key light, the lower left gets ambient and a little rim light.
    EXPECT_GT(lum(0.3f, -1.1f + 0.3f), lum(-0.3f, -1.1f - 0.3f) + 150);
    EXPECT_EQ(renderer.Stats().LightsUsed, 2);
    EXPECT_LE(renderer.Stats().DrawCalls, 6);
}
