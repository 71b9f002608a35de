// Other modules draw through the same blended pass: a Renderable of their own submitting quads with a shader of
// their own, ordered among the sprites by sorting order; and quads drawn over everything after the scene.
#include "engine/core/Log.h"
#include "RenderFixture.h"

using namespace eng;
using rendertest::Near;

namespace {
// Quads with their own shader: colour from a material vector, halved by the texture's red channel.
class Banner : public Renderable {
public:
    std::shared_ptr<Material> material;
    void Submit(DrawList& list) override {
        const glm::vec3 p = GetNode()->Position();
        QuadVertex* v = list.AddQuads(material.get(), nullptr, 1, SortingOrder, p);
        const Color32 white{255, 255, 255, 255};
        v[0] = {p + glm::vec3(-0.5f, -0.5f, 0.f), {0.f, 0.f}, white};
        v[1] = {p + glm::vec3(0.5f, -0.5f, 0.f), {1.f, 0.f}, white};
        v[2] = {p + glm::vec3(0.5f, 0.5f, 0.f), {1.f, 1.f}, white};
        v[3] = {p + glm::vec3(-0.5f, 0.5f, 0.f), {0.f, 1.f}, white};
    }
};
}  // namespace

class CustomDrawTest : public rendertest::RenderFixture {};

TEST_F(CustomDrawTest, OwnShaderQuadsSortAmongSprites) {
    auto shader = Shader::Register("Test/Tinted", R"(
uniform vec4 _Tint;
void main() { o_Color = vec4(_Tint.rgb * v_Color.rgb, 1.0); }
)");
    auto mat = std::make_shared<Material>(*Material::DefaultSprite());
    mat->Shader = shader;
    mat->SetVector("_Tint", {0.f, 1.f, 0.f, 1.f});
    AddSprite("backdrop", Solid({255, 0, 0, 255}), 2.f, {0.f, 0.f, 5.f}, -100);
    AddSprite("game", Solid({0, 0, 255, 255}), 8.f, {0.5f, 0.5f, 0.f}, 0);
    Node* n = scene->CreateNode("BgLines");
    n->LocalPosition = {0.f, 0.f, 4.2f};
    auto* banner = n->AddComponent<Banner>();
    banner->material = mat;
    banner->SortingOrder = -90;
    Draw();
    EXPECT_TRUE(Near(AtWorld(-0.8f, -0.8f), {255, 0, 0, 255})) << "backdrop";
    EXPECT_TRUE(Near(AtWorld(-0.2f, -0.2f), {0, 255, 0, 255})) << "the module's quads over the backdrop";
    EXPECT_TRUE(Near(AtWorld(0.45f, 0.45f), {0, 0, 255, 255})) << "game sprites over the module's quads";
    EXPECT_EQ(renderer.Stats().DrawCalls, 3);
}

TEST_F(CustomDrawTest, ShaderThatDoesNotCompileFallsBackWithOneErrorLine) {
    LogCapture log;
    auto shader = Shader::Register("Test/Broken", "void main() { o_Color = nonsense; }");
    auto mat = std::make_shared<Material>(*Material::DefaultSprite());
    mat->Shader = shader;
    SpriteRenderer* s = AddSprite("s", Solid({255, 255, 255, 255}), 2.f, {0.f, 0.f, 0.f}, 0);
    s->Material = mat;
    Draw();
    Draw();
    EXPECT_TRUE(Near(At(32, 32), {255, 255, 255, 255})) << "drawn with the default sprite shader";
    EXPECT_EQ(log.Count("TRW shader Test/Broken does not compile"), 1);
}

// Programs handed to the driver ahead of their first draw (one a frame after the first) draw as those made at
// the first draw do, and one that does not compile still falls back with its one error line.
TEST_F(CustomDrawTest, ProgramsCompiledAheadDrawAndFailAsThoseMadeAtTheFirstDraw) {
    LogCapture log;
    auto good = Shader::Register("Test/AheadGreen", "void main() { o_Color = vec4(0.0, 1.0, 0.0, 1.0); }");
    auto broken = Shader::Register("Test/AheadBroken", "void main() { o_Color = nonsense; }");
    int started = 0;
    while (Shader::StartNextProgram()) ASSERT_LT(++started, 200) << "every program is started once";
    EXPECT_GE(started, 4) << "both kinds of both new shaders";
    EXPECT_EQ(log.Count("does not compile"), 0) << "nothing is asked of the driver before the first draw";
    auto withShader = [](std::shared_ptr<Shader> shader) {
        auto mat = std::make_shared<Material>(*Material::DefaultSprite());
        mat->Shader = std::move(shader);
        return mat;
    };
    AddSprite("green", Solid({255, 255, 255, 255}), 8.f, {-0.5f, 0.f, 0.f}, 0)->Material = withShader(good);
    AddSprite("broken", Solid({255, 255, 255, 255}), 8.f, {0.5f, 0.f, 0.f}, 1)->Material = withShader(broken);
    Draw();
    Draw();
    EXPECT_TRUE(Near(AtWorld(-0.5f, 0.f), {0, 255, 0, 255})) << "the program started ahead draws";
    EXPECT_TRUE(Near(AtWorld(0.5f, 0.f), {255, 255, 255, 255})) << "drawn with the default sprite shader";
    EXPECT_EQ(log.Count("TRW shader Test/AheadBroken does not compile"), 1);
}

TEST_F(CustomDrawTest, OverlayQuadsDrawnAfterTheSceneCoverIt) {
    AddSprite("scene", Solid({255, 0, 0, 255}), 2.f, {0.f, 0.f, 0.f}, 40);
    renderer.Render(*scene);
    // The screen-space UI: pixel coordinates, drawn into the same target after the scene. A flat rectangle
    // (rectangle vertices carry their point relative to its centre, and its half size).
    ASSERT_TRUE(target->BindForDrawing());
    const glm::mat4 pixelsToClip = glm::ortho(0.f, float(Size), 0.f, float(Size), -1.f, 1.f);
    const glm::vec4 params(0.f, 16.f, 16.f, 0.f);
    // 0x80FF0000: red 0, green 0, blue 255, alpha 128 (bytes in RGBA order).
    const OverlayVertex quad[4] = {{{0.f, 0.f, 0.f}, {-16.f, -16.f}, 0x80FF0000u, params},
                                   {{32.f, 0.f, 0.f}, {16.f, -16.f}, 0x80FF0000u, params},
                                   {{32.f, 32.f, 0.f}, {16.f, 16.f}, 0x80FF0000u, params},
                                   {{0.f, 32.f, 0.f}, {-16.f, 16.f}, 0x80FF0000u, params}};
    const OverlayCommand command{0, 0, 1};
    const int drawsBefore = renderer.Stats().DrawCalls;
    EXPECT_EQ(renderer.DrawOverlay(quad, {&command, 1}, pixelsToClip, {Size, Size}), 1);
    EXPECT_EQ(renderer.Stats().DrawCalls, drawsBefore + 1);
    pixels = target->ReadPixels();
    EXPECT_TRUE(Near(At(10, 10), {127, 0, 128, 255}));
    EXPECT_TRUE(Near(At(50, 50), {255, 0, 0, 255}));
}
