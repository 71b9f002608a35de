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
        std::vector<HalfPiece*> halves = scene.FindAll<HalfPiece>(true);
        return halves;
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
        EXPECT_EQ(Shell(halves[0])->Mesh, HeadGeometry::HemisphereLeft());
        EXPECT_EQ(Face(halves[0])->Mesh, HeadGeometry::CutDiscPosX());
        EXPECT_EQ(Shell(halves[1])->Mesh, HeadGeometry::HemisphereRight());
        EXPECT_EQ(Face(halves[1])->Mesh, HeadGeometry::CutDiscNegX());
    }
}

TEST_F(HalvesTest, MaterialsAreTheHalfsOwnAndSeeThrough) {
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
        EXPECT_EQ(Shell(h)->SharedMaterial, shell) << "the half fades the material it draws with";
        EXPECT_EQ(Face(h)->SharedMaterial, cut);
        EXPECT_NE(shell, head);
        EXPECT_EQ(shell->MainTexture, head->MainTexture);
        EXPECT_TRUE(shell->AlphaBlend);
        EXPECT_FALSE(shell->ZWrite);
        EXPECT_EQ(cut->MainTexture, nullptr);
        EXPECT_FLOAT_EQ(cut->Smoothness, 0.6f);
        EXPECT_EQ(cut->Color, juice * 0.55f);
        EXPECT_TRUE(cut->AlphaBlend);
        EXPECT_EQ(Face(h)->GetNode()->LocalPosition, glm::vec3(0.f));
    }
    EXPECT_NE(halves[0]->ShellMaterial(), halves[1]->ShellMaterial());
    EXPECT_NE(halves[0]->CutMaterial(), halves[1]->CutMaterial());

    // From the first step on the cut face takes the fade value; the head material stays opaque white.
    Frames(1);
    for (HalfPiece* h : halves) EXPECT_FLOAT_EQ(h->CutMaterial()->Color.a, 1.f);
    EXPECT_EQ(head->Color, glm::vec4(1.f));
}

TEST_F(HalvesTest, FadeAfterAPauseAndGoWithinASecond) {
    StartQuietGame();
    const std::vector<HalfPiece*> halves = Cut("kesh", {0.f, 0.f}, {1.f, 0.f});
    ASSERT_EQ(halves.size(), 2u);
    HalfPiece* h = halves[0];
    const auto shell = h->ShellMaterial();
    const auto cut = h->CutMaterial();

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

    // Outside play (a half cut in the pass that ended the game) they carry on, and are gone by 0.95 s.
    gm->CurrentState = trw::GameManager::State::Over;
    Frames(16);
    EXPECT_EQ(scene.FindAll<HalfPiece>(true).size(), 0u);
    EXPECT_EQ(scene.Find("Half3D"), nullptr);
    EXPECT_EQ(scene.Find("CutFace"), nullptr) << "the cut face goes with its half";
}

TEST_F(HalvesTest, BelowTheDespawnLineTheyGoAtOnce) {
    StartQuietGame();
    const std::vector<HalfPiece*> halves = Cut("kesh", {0.f, gm->DespawnY() + 0.01f}, {1.f, 0.f});
    ASSERT_EQ(halves.size(), 2u);
    // Thrown up at 3.2 they rise first, then fall back below the line at about 0.65 s, before their end.
    Frames(30);
    EXPECT_EQ(scene.FindAll<HalfPiece>(true).size(), 2u);
    Frames(15);
    EXPECT_TRUE(scene.FindAll<HalfPiece>(true).empty());
    EXPECT_FLOAT_EQ(HalfPiece::DespawnY(), gm->DespawnY());
}

TEST(HalfPieceTest, WithoutAControllerTheDespawnLineIsMinusNine) {
    ASSERT_EQ(trw::GameManager::Instance(), nullptr);
    EXPECT_FLOAT_EQ(HalfPiece::DespawnY(), -9.f);
    HalfPiece::SetAlpha(nullptr, 0.5f);  // harmless
}
