// Two scenes in one process: each keeps its own cameras, lights, ambient colour, renderables and canvases, so drawing
// one never shows, lights or counts anything of the other, and destroying objects (or a whole scene) leaves the other's
// registries whole.
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "RenderFixture.h"

using namespace eng;
using rendertest::Near;

class SceneRegistryTest : public rendertest::RenderFixture {
protected:
    // A second scene with a camera drawing into the same target, two lights, a green sprite and a canvas.
    void BuildOther() {
        other = std::make_unique<Scene>();
        Node* cam = other->CreateNode("Other Camera");
        cam->LocalPosition = {0.f, 0.f, -10.f};
        otherCamera = cam->AddComponent<Camera>();
        otherCamera->OrthographicSize = 1.f;
        otherCamera->TargetTexture = target.get();
        for (const char* name : {"Key", "Rim"}) other->CreateNode(name)->AddComponent<Light>();
        Node* sprite = other->CreateNode("Green");
        auto* r = sprite->AddComponent<SpriteRenderer>();
        r->Sprite = Sprite::Create(Solid({0, 255, 0, 255}), {0.5f, 0.5f}, 2.f);
        Node* canvas = other->CreateNode("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
    }
    std::unique_ptr<Scene> other;
    Camera* otherCamera = nullptr;
};

TEST_F(SceneRegistryTest, EachSceneDrawsOnlyWhatItHolds) {
    AddSprite("red", Solid({255, 0, 0, 255}), 8.f, {0.5f, 0.5f, 0.f}, 0);
    scene->CreateNode("Sun")->AddComponent<Light>();
    BuildOther();

    EXPECT_EQ(Camera::Main(*scene), camera);
    EXPECT_EQ(Camera::Main(*other), otherCamera);
    EXPECT_EQ(scene->Lights().Size(), 1u);
    EXPECT_EQ(other->Lights().Size(), 2u);
    EXPECT_EQ(scene->Canvases().Size(), 0u);
    EXPECT_EQ(other->Canvases().Size(), 1u);

    Draw();
    EXPECT_EQ(renderer.Stats().LightsUsed, 1);
    EXPECT_EQ(renderer.Stats().DrawCalls, 1);
    EXPECT_TRUE(Near(AtWorld(0.45f, 0.45f), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(AtWorld(-0.5f, -0.5f), {0, 0, 0, 255})) << "the other scene's sprite is not drawn";

    renderer.Render(*other);
    pixels = target->ReadPixels();
    EXPECT_EQ(renderer.Stats().LightsUsed, 2);
    EXPECT_TRUE(Near(AtWorld(-0.5f, -0.5f), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(AtWorld(0.5f, 0.5f), {0, 255, 0, 255})) << "the first scene's red sprite is not drawn";
}

TEST_F(SceneRegistryTest, DestroyingObjectsOrAWholeSceneLeavesTheOtherWhole) {
    BuildOther();
    Light* sun = scene->CreateNode("Sun")->AddComponent<Light>();
    Node* second = scene->CreateNode("Second Camera");
    Camera* secondCamera = second->AddComponent<Camera>();
    ASSERT_EQ(scene->Cameras().Items(), (std::vector<Camera*>{camera, secondCamera}));

    // Destroyed at the end of the frame; the order of the rest is kept, so the first camera stays the main one.
    scene->Destroy(sun->GetNode());
    scene->Destroy(camera->GetNode());
    scene->StepFrames(1);
    EXPECT_EQ(scene->Lights().Size(), 0u);
    EXPECT_EQ(Camera::Main(*scene), secondCamera);
    EXPECT_EQ(other->Lights().Size(), 2u);
    EXPECT_EQ(Camera::Main(*other), otherCamera);

    // A scene may go before the other, and its objects leave with it.
    scene.reset();
    EXPECT_EQ(other->Cameras().Size(), 1u);
    EXPECT_EQ(other->Renderables().Size(), 1u);
    renderer.Render(*other);
    EXPECT_EQ(renderer.Stats().DrawCalls, 1);
}

// The ambient colour is the scene's: a lit sphere with no light on it is black in the scene without ambient light
// and grey in the other, whichever was drawn or changed last.
TEST_F(SceneRegistryTest, EachSceneLightsWithItsOwnAmbientColour) {
    auto lit = std::make_shared<Material>(Shader::Find(Shader::StandardName));
    lit->Color = {0.8f, 0.8f, 0.8f, 1.f};
    lit->Smoothness = 0.f;
    AddMesh("sphere", Sphere(0.9f), lit);
    other = std::make_unique<Scene>();
    Node* cam = other->CreateNode("Other Camera");
    cam->LocalPosition = {0.f, 0.f, -10.f};
    otherCamera = cam->AddComponent<Camera>();
    otherCamera->OrthographicSize = 1.f;
    otherCamera->BackgroundColor = {0.f, 0.f, 0.f, 1.f};
    otherCamera->TargetTexture = target.get();
    auto* sphere = other->CreateNode("sphere")->AddComponent<MeshRenderer>();
    sphere->Mesh = Sphere(0.9f);
    sphere->SharedMaterial = lit;
    other->SetAmbientLight(glm::vec3(0.5f));

    renderer.Render(*other);
    pixels = target->ReadPixels();
    EXPECT_TRUE(Near(AtWorld(0.f, 0.f), {102, 102, 102, 255}, 12)) << "the other scene's ambient colour";
    Draw();
    EXPECT_TRUE(Near(AtWorld(0.f, 0.f), {0, 0, 0, 255})) << "no ambient light here, whatever the other scene has";

    scene->SetAmbientLight(glm::vec3(0.25f));
    EXPECT_EQ(other->AmbientLight(), glm::vec3(0.5f));
    Draw();
    EXPECT_TRUE(Near(AtWorld(0.f, 0.f), {51, 51, 51, 255}, 12));
}
