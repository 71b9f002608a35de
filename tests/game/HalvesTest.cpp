// The two halves that replace a cut head: how they start, move, fade and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "flying/HalfPiece.h"
#include "game/AssetGameFixture.h"
#include "game/HeadAssets.h"
#include "models/HeadGeometry.h"

using testsupport::AssetGameFixture;
using trw::HalfPiece;
using trw::HeadGeometry;

namespace {

class HalvesTest : public AssetGameFixture {
protected:
    // Cuts one head at pos moving with vel and returns its halves, first half first.
    std::vector<HalfPiece*> Cut(const char* id, glm::vec2 pos, glm::vec2 vel) {
        HeadAt(id, pos, vel);
        EXPECT_EQ(gm->TrySliceSegment({pos.x - 2.f, pos.y}, {pos.x + 2.f, pos.y}, ++_stroke), 1);
        return scene.FindAll<HalfPiece>();
    }
    static eng::MeshRenderer* Shell(HalfPiece* h) { return h->GetNode()->GetComponent<eng::MeshRenderer>(); }
    static eng::MeshRenderer* Face(HalfPiece* h) {
        eng::Node* face = h->GetNode()->FindChild("CutFace");
        return face ? face->GetComponent<eng::MeshRenderer>() : nullptr;
    }

    int _stroke = 0;
};

}  // namespace

TEST_F(HalvesTest, StartValuesMirrorWithTheHeadsDirection) {
    struct Case {
        float vx;
        float firstX, firstVx, firstSpin;
        float secondX, secondVx, secondSpin;
    };
    const Case cases[] = {
        {1.f, -0.3f, -2.2f, 240.f, 0.3f, 3.0f, -240.f},
        {-1.f, 0.3f, 2.2f, -240.f, -0.3f, -3.0f, 240.f},
        {0.f, -0.3f, -2.6f, 240.f, 0.3f, 2.6f, -240.f},  // at rest counts as moving right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "head x velocity " << c.vx);
        StartQuietGame();  // clears the halves of the previous case
        Frames(1);
        const std::vector<HalfPiece*> halves = Cut("palik", {0.f, 1.f}, {c.vx, -7.f});
        ASSERT_EQ(halves.size(), 2u);
        const float want[2][3] = {{c.firstX, c.firstVx, c.firstSpin}, {c.secondX, c.secondVx, c.secondSpin}};
        for (int i = 0; i < 2; ++i) {
            HalfPiece* h = halves[static_cast<size_t>(i)];
            EXPECT_EQ(h->GetNode()->Name(), "Half3D");
            EXPECT_NEAR(h->GetNode()->Position().x, want[i][0], 1e-5f);
            EXPECT_FLOAT_EQ(h->GetNode()->Position().y, 1.f);
            EXPECT_NEAR(h->Velocity().x, want[i][1], 1e-5f);
            EXPECT_FLOAT_EQ(h->Velocity().y, 3.2f) << "the head's own fall is not inherited";
            EXPECT_FLOAT_EQ(h->Spin(), want[i][2]);
            EXPECT_EQ(h->GetNode()->LocalScale, glm::vec3(1.5f));
        }
        // The first half's flat side faces +x, the second's -x: both show the disc facing +x (so that they draw
        // in one call), the second's turned half a turn about y.
        EXPECT_EQ(Shell(halves[0])->Mesh, HeadGeometry::HemisphereLeft());
        EXPECT_EQ(Shell(halves[1])->Mesh, HeadGeometry::HemisphereRight());
        const float facing[2] = {1.f, -1.f};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(Face(halves[i])->Mesh, HeadGeometry::CutDiscPosX());
            const glm::vec3 normal = Face(halves[i])->GetNode()->LocalRotation * glm::vec3(1.f, 0.f, 0.f);
            EXPECT_NEAR(normal.x, facing[i], 1e-6f);
            EXPECT_NEAR(normal.y, 0.f, 1e-6f);
            EXPECT_NEAR(normal.z, 0.f, 1e-6f);
        }
    }
}

TEST_F(HalvesTest, MaterialsAreSharedAndSeeThroughAndTheColoursTheHalfsOwn) {
    StartQuietGame();
    const std::vector<HalfPiece*> halves = Cut("kesh", {0.f, 0.f}, {1.f, 0.f});
    ASSERT_EQ(halves.size(), 2u);
    const auto head = gm->Assets().HeadMaterial("kesh");
    const glm::vec4 juice = gm->Assets().JuiceColor("kesh");
    for (HalfPiece* h : halves) {
        const auto& shell = h->ShellMaterial();
        const auto& cut = h->CutMaterial();
        ASSERT_NE(shell, nullptr);
        ASSERT_NE(cut, nullptr);
        EXPECT_EQ(Shell(h)->SharedMaterial, shell);
        EXPECT_EQ(Face(h)->SharedMaterial, cut);
        EXPECT_NE(shell, head) << "the head itself stays opaque";
        EXPECT_EQ(shell->MainTextureArray, head->MainTextureArray);
        EXPECT_EQ(Shell(h)->TextureLayer, gm->Assets().HeadTextureLayer("kesh"));
        EXPECT_TRUE(shell->AlphaBlend);
        EXPECT_FALSE(shell->ZWrite);
        EXPECT_EQ(shell->Cull, eng::CullMode::Front);
        EXPECT_EQ(cut->MainTexture, nullptr);
        EXPECT_FLOAT_EQ(cut->Smoothness, 0.6f);
        EXPECT_TRUE(cut->AlphaBlend);
        EXPECT_EQ(cut->Color, glm::vec4(1.f)) << "the face's colour is its renderer's";
        EXPECT_EQ(Face(h)->Color, juice * 0.55f);
        EXPECT_EQ(Shell(h)->Color, glm::vec4(1.f));
        EXPECT_EQ(Face(h)->GetNode()->LocalPosition, glm::vec3(0.f));
    }
    // One shell material for every head kind (each shell shows its kind's layer) and one cut-face material for
    // all: the halves draw together.
    EXPECT_EQ(halves[0]->ShellMaterial(), halves[1]->ShellMaterial());
    EXPECT_EQ(halves[0]->CutMaterial(), halves[1]->CutMaterial());
    const std::vector<HalfPiece*> others = Cut("palik", {0.f, 2.f}, {1.f, 0.f});
    ASSERT_EQ(others.size(), 4u);
    for (HalfPiece* h : others) {
        EXPECT_EQ(h->CutMaterial(), halves[0]->CutMaterial());
        EXPECT_EQ(h->ShellMaterial(), halves[0]->ShellMaterial());
        const bool palik = std::find(halves.begin(), halves.end(), h) == halves.end();
        EXPECT_EQ(Shell(h)->TextureLayer, gm->Assets().HeadTextureLayer(palik ? "palik" : "kesh"));
    }
    EXPECT_NE(gm->Assets().HeadTextureLayer("palik"), gm->Assets().HeadTextureLayer("kesh"));

    // From the first step on the cut face takes the fade value; the materials never change.
    Frames(1);
    for (HalfPiece* h : halves) {
        EXPECT_FLOAT_EQ(Face(h)->Color.a, 1.f);
        EXPECT_EQ(glm::vec3(Face(h)->Color), glm::vec3(juice * 0.55f));
    }
    EXPECT_EQ(head->Color, glm::vec4(1.f));
    EXPECT_EQ(halves[0]->CutMaterial()->Color, glm::vec4(1.f));
}

TEST_F(HalvesTest, FadeAfterAPauseAndGoWithinASecond) {
    StartQuietGame();
    const std::vector<HalfPiece*> halves = Cut("kesh", {0.f, 0.f}, {1.f, 0.f});
    ASSERT_EQ(halves.size(), 2u);
    HalfPiece* h = halves[0];
    eng::MeshRenderer* shell = Shell(h);
    eng::MeshRenderer* cut = Face(h);

    Frames(27);  // 0.45 s
    EXPECT_NEAR(shell->Color.a, 1.f, 1e-5f);
    EXPECT_NEAR(cut->Color.a, 1.f, 1e-5f);
    EXPECT_GT(h->GetNode()->Position().y, 0.f) << "thrown up first";

    // Paused, the halves hang still.
    gm->PauseToggle();
    const glm::vec3 held = h->GetNode()->Position();
    Frames(30);
    EXPECT_EQ(h->GetNode()->Position(), held);
    EXPECT_NEAR(h->Age(), 0.45f, 1e-4f);
    gm->PauseToggle();

    Frames(15);  // 0.7 s
    EXPECT_NEAR(shell->Color.a, 0.5f, 1e-3f);
    EXPECT_NEAR(cut->Color.a, 0.5f, 1e-3f);
    EXPECT_EQ(shell->Color.r, 1.f) << "only the alpha fades";
    EXPECT_EQ(h->ShellMaterial()->Color.a, 1.f) << "the shared material is not faded";

    // Outside play (a half cut in the pass that ended the game) they carry on, and are gone by 0.95 s.
    gm->CurrentState = trw::GameManager::State::Over;
    Frames(16);
    EXPECT_EQ(scene.FindAll<HalfPiece>().size(), 0u);
    EXPECT_FALSE(h->GetNode()->ActiveSelf()) << "back in the pool, with its cut face";
    EXPECT_TRUE(h->Pooled());
}

TEST_F(HalvesTest, PooledHalvesAreReusedAndStartAfresh) {
    StartQuietGame();
    // A first cut of each kind used here, to its end: the pool and the buffers it fills are then warm.
    Cut("kesh", {0.f, 0.f}, {1.f, 0.f});
    Frames(60);
    ASSERT_TRUE(scene.FindAll<HalfPiece>().empty());
    const size_t pooled = scene.FindAll<HalfPiece>(true).size();

    HeadAt("kesh", {1.f, 1.f}, {-1.f, 0.f});
    const std::vector<HalfPiece*> before = scene.FindAll<HalfPiece>(true);
    EXPECT_EQ(gm->TrySliceSegment({-1.f, 1.f}, {3.f, 1.f}, ++_stroke), 1);
    const std::vector<HalfPiece*> halves = scene.FindAll<HalfPiece>();
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_EQ(scene.FindAll<HalfPiece>(true).size(), pooled) << "taken from the pool, none made";
    for (HalfPiece* h : halves) {
        EXPECT_NE(std::find(before.begin(), before.end(), h), before.end());
        EXPECT_FLOAT_EQ(h->Age(), 0.f);
        EXPECT_EQ(h->GetNode()->LocalScale, glm::vec3(1.5f));
        EXPECT_EQ(h->GetNode()->LocalRotation, glm::quat(1.f, 0.f, 0.f, 0.f));
        EXPECT_EQ(Shell(h)->Color, glm::vec4(1.f)) << "no fade left over";
        EXPECT_TRUE(Face(h)->GetNode()->ActiveInHierarchy());
    }
    EXPECT_EQ(halves[0]->GetNode()->Position(), glm::vec3(1.3f, 1.f, 0.f)) << "moving left: mirrored";
}

TEST_F(HalvesTest, BelowTheDespawnLineTheyGoAtOnce) {
    StartQuietGame();
    const std::vector<HalfPiece*> halves = Cut("kesh", {0.f, gm->DespawnY() + 0.01f}, {1.f, 0.f});
    ASSERT_EQ(halves.size(), 2u);
    // Thrown up at 3.2 they rise first, then fall back below the line at about 0.65 s, before their end.
    Frames(30);
    EXPECT_EQ(scene.FindAll<HalfPiece>().size(), 2u);
    Frames(15);
    EXPECT_TRUE(scene.FindAll<HalfPiece>().empty());
    EXPECT_FLOAT_EQ(HalfPiece::DespawnY(), gm->DespawnY());
}

TEST(HalfPieceTest, WithoutAControllerTheDespawnLineIsMinusNine) {
    ASSERT_EQ(trw::GameManager::Instance(), nullptr);
    EXPECT_FLOAT_EQ(HalfPiece::DespawnY(), -9.f);
    HalfPiece::SetAlpha(static_cast<eng::Material*>(nullptr), 0.5f);  // harmless
    HalfPiece::SetAlpha(static_cast<eng::MeshRenderer*>(nullptr), 0.5f);
}
