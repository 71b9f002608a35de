// Renders heads, halves and a bomb headless with their real pictures and checks what a player would see: the
// portrait the right way round on a lit ball, halves showing their cut faces, the bomb's medallion, fuse and
// spark. Each test also writes its picture ("look-assets-*.png" in the build's tests/shots folder) for a person to look
// at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "flying/HalfPiece.h"
#include "flying/HeadDefs.h"
#include "game/AssetGameFixture.h"
#include "game/GameManager.h"
#include "game/HeadAssets.h"
#include "game/SceneDressing.h"
#include "models/HeadGeometry.h"
#include "support/GlTestContext.h"

using eng::Color32;
using testsupport::AssetGameFixture;
using testsupport::GlTestContext;
using trw::HeadGeometry;

namespace {

class HeadLookTest : public AssetGameFixture {
protected:
    void SetUp() override {
        AssetGameFixture::SetUp();
        if (!GlTestContext::Get()) GTEST_SKIP() << "no GL ES 3 context";
        parts.Camera->TargetTexture = &rt;
    }
    // Looks at a square of the play plane, halfHeight units up and down from centre (no frame runs after this,
    // so the controller does not fit the camera back).
    void LookAt(glm::vec2 centre, float halfHeight) {
        parts.Camera->OrthographicSize = halfHeight;
        parts.Camera->GetNode()->LocalPosition = {centre.x, centre.y, -10.f};
    }
    Color32 At(glm::vec2 world) {
        const glm::vec3 s = parts.Camera->WorldToScreenPoint({world.x, world.y, 0.f});
        return rt.ReadPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    void Render(const char* name) {
        renderer.Render(scene);
        const std::string path =
            (std::filesystem::path(TRW_TEST_SHOTS_DIR) / (std::string("look-assets-") + name + ".png")).string();
        eng::Screenshot::WritePng(path, rt.Width(), rt.Height(), rt.ReadPixels());
    }
    // Stops an object's turning and wobble so it faces the viewer squarely.
    static void Square(trw::Sliceable* s) {
        s->SpinDegPerSec = 0.f;
        s->GetNode()->SetRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
        if (eng::Node* front = s->FrontGroup()) front->SetRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    }
    static int Sum(Color32 c) { return c.r + c.g + c.b; }

    eng::RenderTarget rt{540, 960};
    eng::Renderer renderer;
};

// A portrait of two colours, red on its left half and blue on its right, in a head's material.
std::shared_ptr<eng::Material> SplitPortraitMaterial(Color32 left, Color32 right) {
    auto portrait = std::make_shared<eng::Texture>(64, 64, false);
    std::vector<Color32> px(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) px[static_cast<size_t>(y * 64 + x)] = x < 32 ? left : right;
    portrait->SetPixels32(px);
    return HeadGeometry::LitMaterial(HeadGeometry::BuildSphereTexture(*portrait), 0.38f, 0.f);
}

}  // namespace

TEST_F(HeadLookTest, HeadsInFlight) {
    StartQuietGame();
    HeadAt("kesh", {-2.f, 2.f});
    HeadAt("palik", {2.f, 2.f});
    HeadAt("ruvo", {0.f, -1.f});
    HeadAt("demla", {-2.f, -3.5f});
    HeadAt("abrix", {2.f, -3.5f});
    Frames(1);
    Render("heads");
    const Color32 sky = At({0.f, 3.5f});
    for (glm::vec2 p : {glm::vec2(-2.f, 2.f), glm::vec2(2.f, 2.f), glm::vec2(0.f, -1.f)}) {
        const Color32 c = At(p);
        EXPECT_GT(std::abs(c.r - sky.r) + std::abs(c.g - sky.g) + std::abs(c.b - sky.b), 60) << "a head at " << p.x;
    }

    // The faint background lines are drawn in this, the scene's first frame: without them the sky changes.
    const std::vector<Color32> withLines = rt.ReadPixels();
    eng::Canvas* lines = gm->Dressing().BackgroundLinesCanvas();
    ASSERT_NE(lines, nullptr);
    lines->GetNode()->SetActive(false);
    renderer.Render(scene);
    const std::vector<Color32> withoutLines = rt.ReadPixels();
    size_t changed = 0;
    for (size_t i = 0; i < withLines.size(); ++i)
        changed += std::abs(withLines[i].r - withoutLines[i].r) + std::abs(withLines[i].g - withoutLines[i].g) > 12;
    EXPECT_GT(changed, withLines.size() / 50) << "the background lines' letters cover part of the sky";
}

TEST_F(HeadLookTest, PortraitFacesTheViewerUnmirroredOnALitBall) {
    StartQuietGame();
    trw::Sliceable* split = HeadAt("kesh", {0.f, 0.9f});
    split->GetNode()->GetComponent<eng::MeshRenderer>()->SharedMaterial =
        SplitPortraitMaterial({220, 30, 30, 255}, {30, 30, 220, 255});
    trw::Sliceable* white = HeadAt("palik", {0.f, -0.9f});
    white->GetNode()->GetComponent<eng::MeshRenderer>()->SharedMaterial =
        SplitPortraitMaterial({200, 200, 200, 255}, {200, 200, 200, 255});
    Frames(1);
    Square(split);
    Square(white);
    LookAt({0.f, 0.f}, 2.f);
    Render("portrait-sides");

    // The portrait's left half on the ball's left, its right half on the right.
    const Color32 left = At({-0.35f, 0.9f}), right = At({0.35f, 0.9f});
    EXPECT_GT(left.r, left.b + 60) << "left side shows the portrait's left half";
    EXPECT_GT(right.b, right.r + 60) << "right side shows the portrait's right half";

    // Lit from the upper right on the viewer's side: the near side is drawn, bright towards the key light and
    // darker away from it.
    const Color32 centre = At({0.f, -0.9f}), upperRight = At({0.3f, -0.6f}), lowerLeft = At({-0.4f, -1.35f});
    EXPECT_GT(Sum(centre), 3 * 170) << "the face towards the viewer takes the key light";
    EXPECT_GT(Sum(upperRight), Sum(lowerLeft) + 60);
}

// All the heads share one material whose texture array holds a sphere picture a layer: each head, drawn with its
// layer, looks as it would with a texture of its own made from its picture.
TEST_F(HeadLookTest, EveryHeadShowsItsOwnPictureFromTheSharedLayers) {
    StartQuietGame();
    std::vector<trw::Sliceable*> heads;
    for (size_t i = 0; i < trw::HeadDefs::All().size(); ++i) {
        const glm::vec2 at(-1.7f + 1.7f * static_cast<float>(i % 3), 4.f - 1.6f * static_cast<float>(i / 3));
        heads.push_back(HeadAt(trw::HeadDefs::All()[i].Id, at));
    }
    Frames(1);
    for (trw::Sliceable* head : heads) Square(head);
    LookAt({0.f, 0.f}, 5.f);
    Render("all-heads");
    const std::vector<Color32> shared = rt.ReadPixels();
    EXPECT_GE(renderer.Stats().DrawCalls, 1);

    const int callsShared = renderer.Stats().DrawCalls;
    for (trw::Sliceable* head : heads) {
        auto* r = head->GetNode()->GetComponent<eng::MeshRenderer>();
        ASSERT_EQ(r->SharedMaterial, gm->Assets().HeadMaterial(head->Def.Id));
        ASSERT_NE(r->SharedMaterial->MainTextureArray, nullptr);
        const auto picture = gm->Assets().HeadSprite(head->Def.Id)->Texture();
        r->SharedMaterial = HeadGeometry::LitMaterial(HeadGeometry::BuildSphereTexture(*picture), 0.38f, 0.f);
    }
    renderer.Render(scene);
    EXPECT_EQ(renderer.Stats().DrawCalls, callsShared + 17) << "a call per head kind with textures of their own";
    const std::vector<Color32> own = rt.ReadPixels();
    ASSERT_EQ(shared.size(), own.size());
    int worst = 0;
    for (size_t i = 0; i < own.size(); ++i)
        worst = std::max({worst, std::abs(own[i].r - shared[i].r), std::abs(own[i].g - shared[i].g),
                          std::abs(own[i].b - shared[i].b)});
    EXPECT_LE(worst, 8) << "only the rounding of the mipmaps may differ";
}

TEST_F(HeadLookTest, HalvesShowTheirCutFaces) {
    StartQuietGame();
    HeadAt("demla", {0.f, 0.f}, {1.f, 0.f});
    Frames(1);
    ASSERT_EQ(gm->TrySliceSegment({-3.f, 0.f}, {3.f, 0.f}, 1), 1);
    Frames(1);
    Render("halves-flying");
    gm->PauseToggle();  // the halves hold still while they are turned by hand below
    std::vector<trw::HalfPiece*> halves = scene.FindAll<trw::HalfPiece>();
    ASSERT_EQ(halves.size(), 2u);
    // The first half turned to show its cut face, the second turned away from the viewer.
    halves[0]->GetNode()->SetPosition({0.f, 0.9f, 0.f});
    halves[0]->GetNode()->SetRotation(eng::EulerToQuat({0.f, 50.f, 0.f}));
    halves[1]->GetNode()->SetPosition({0.f, -0.9f, 0.f});
    halves[1]->GetNode()->SetRotation(eng::EulerToQuat({0.f, 50.f, 0.f}));
    LookAt({0.f, 0.f}, 2.f);
    Render("halves");

    const glm::vec4 juice = gm->Assets().JuiceColor("demla");
    const Color32 face = At({0.f, 0.9f});
    const Color32 shell = At({0.3f, -0.9f});
    // The cut face is the flat, darkened juice colour: its channels keep the juice's order.
    auto order = [](float r, float g, float b) { return (r > g) * 4 + (g > b) * 2 + (r > b); };
    EXPECT_EQ(order(face.r, face.g, face.b), order(juice.r, juice.g, juice.b))
        << int(face.r) << "," << int(face.g) << "," << int(face.b);
    EXPECT_LT(std::max({face.r, face.g, face.b}), 235) << "darkened, not the bright juice itself";
    EXPECT_GT(Sum(face), 60);
    // Turned away, the half shows the outside of its shell, not its inside through the cut.
    EXPECT_GT(std::abs(shell.r - face.r) + std::abs(shell.g - face.g) + std::abs(shell.b - face.b), 40);

    // The second half's face (the disc facing +x turned half a turn) looks as the disc facing -x would.
    halves[0]->GetNode()->SetRotation(eng::EulerToQuat({0.f, -50.f, 0.f}));
    halves[1]->GetNode()->SetRotation(eng::EulerToQuat({0.f, -50.f, 0.f}));
    renderer.Render(scene);
    const std::vector<Color32> turned = rt.ReadPixels();
    const int calls = renderer.Stats().DrawCalls;
    eng::MeshRenderer* secondFace = halves[1]->GetNode()->FindChild("CutFace")->GetComponent<eng::MeshRenderer>();
    secondFace->Mesh = HeadGeometry::CutDiscNegX();
    secondFace->GetNode()->LocalRotation = glm::quat(1.f, 0.f, 0.f, 0.f);
    renderer.Render(scene);
    EXPECT_EQ(renderer.Stats().DrawCalls, calls + 1) << "the two faces drew in one call";
    const std::vector<Color32> negX = rt.ReadPixels();
    int worst = 0;
    for (size_t i = 0; i < negX.size(); ++i)
        worst = std::max({worst, std::abs(negX[i].r - turned[i].r), std::abs(negX[i].g - turned[i].g),
                          std::abs(negX[i].b - turned[i].b)});
    EXPECT_LE(worst, 2);
    EXPECT_GT(Sum(At({0.f, -0.9f})), 60) << "the second half shows its face";
}

TEST_F(HeadLookTest, BombShowsMedallionFuseAndSpark) {
    StartQuietGame();
    // The bomb and the head looked at are thrown a second time: pooled objects look as new ones do.
    spawner->ForceSpawnBomb({1.f, -2.f}, {0.f, 5.f});
    HeadAt("demla", {2.f, 2.f}, {1.f, 5.f});
    Frames(20);
    spawner->ClearAll();
    Frames(1);
    trw::Sliceable* bomb = spawner->ForceSpawnBomb({0.f, 0.f}, {0.f, 0.f});
    HeadAt("kesh", {-2.5f, 3.f});
    Frames(1);
    Render("bomb-flying");
    Square(bomb);
    LookAt({0.3f, 0.4f}, 1.6f);
    Render("bomb");

    // The medallion shows whole, the right way up: compare pixels of its texture with the screen.
    const auto& tex = gm->Assets().MedallionMaterial()->MainTexture;
    ASSERT_NE(tex, nullptr);
    for (glm::ivec2 p : {glm::ivec2(280, 430), glm::ivec2(280, 120), glm::ivec2(120, 280), glm::ivec2(280, 280)}) {
        const glm::vec2 local = (glm::vec2(p) + 0.5f) / 560.f - 0.5f;  // disc of diameter 1, scaled 0.56
        const glm::vec2 world = 1.95f * (glm::vec2(0.f, 0.02f) + 0.56f * local);
        const Color32 want = tex->GetPixel32(p.x, p.y), got = At(world);
        EXPECT_LT(std::abs(want.r - got.r) + std::abs(want.g - got.g) + std::abs(want.b - got.b), 60)
            << "medallion pixel " << p.x << "," << p.y << ": want " << int(want.r) << "," << int(want.g) << ","
            << int(want.b) << " got " << int(got.r) << "," << int(got.g) << "," << int(got.b);
    }
    // The body around it is dark; the fuse bead is brown; the spark glows orange-yellow.
    const Color32 body = At({-0.75f, -0.3f});
    EXPECT_LT(Sum(body), 3 * 45);
    const Color32 bead = At(1.95f * glm::vec2(0.2225f, 0.69f));
    EXPECT_GT(bead.r, bead.b + 15);
    EXPECT_GT(Sum(bead), 45);
    const Color32 spark = At(1.95f * glm::vec2(0.44f, 0.7f));
    EXPECT_GT(spark.r, 220);
    EXPECT_GT(spark.g, 130);
    EXPECT_LT(spark.b, spark.g);
}
