// The model on a bomb's front: medallion, fuse beads, spark and the two halos.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/AssetGameFixture.h"
#include "game/HeadAssets.h"
#include "models/HeadGeometry.h"

using testsupport::AssetGameFixture;
using trw::HeadGeometry;

namespace {
class BombModelTest : public AssetGameFixture {};

// Positions are compared axis by axis within 0.0001, because computed ones, such as the beads
// below, match their four-decimal expected values only after rounding. Values that are set
// directly are compared with EXPECT_EQ instead.
void ExpectNear(glm::vec3 got, glm::vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}
}  // namespace

// The bomb hangs still at the origin and no frame runs until the last block, so the colours and
// positions checked before that are the ones the model is built with.
TEST_F(BombModelTest, FrontCarriesMedallionFuseSparkAndHalos) {
    StartQuietGame();
    trw::Sliceable* bomb = spawner->ForceSpawnBomb({0.f, 0.f}, {0.f, 0.f});
    eng::Node* front = bomb->FrontGroup();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->Name(), "Front");
    EXPECT_EQ(front->Parent(), bomb->GetNode());
    EXPECT_EQ(front->LocalPosition, glm::vec3(0.f));

    // Comparing whole lists fixes the order of the children as well as their names, and the bead
    // loop below indexes by that order. SparkHalo is absent here because it hangs under the spark.
    std::vector<std::string> names;
    for (eng::Node* child : front->Children()) names.push_back(child->Name());
    const std::vector<std::string> want = {"Medallion", "FuseBead", "FuseBead", "FuseBead", "FuseBead",
                                           "FuseBead",  "FuseBead", "FuseBead", "Spark",    "DangerHalo"};
    EXPECT_EQ(names, want);

    eng::Node* medallion = front->FindChild("Medallion");
    ExpectNear(medallion->LocalPosition, {0.f, 0.02f, -0.43f});
    EXPECT_EQ(medallion->LocalScale, glm::vec3(0.56f));
    auto* mr = medallion->GetComponent<eng::MeshRenderer>();
    EXPECT_EQ(mr->Mesh, HeadGeometry::FacingDisc());
    EXPECT_EQ(mr->SharedMaterial, gm->Assets().MedallionMaterial());

    // The beads follow the fuse curve from just inside the body's top to the spark.
    const glm::vec3 beads[] = {{0.05f, 0.46f, 0.f},       {0.1025f, 0.5611f, 0.0069f}, {0.16f, 0.6378f, 0.0144f},
                               {0.2225f, 0.69f, 0.0225f}, {0.29f, 0.7178f, 0.0311f},   {0.3625f, 0.7211f, 0.0403f},
                               {0.44f, 0.7f, 0.05f}};
    // Child 0 is the medallion, so bead i is child 1 + i. The expected points lie on a quadratic
    // Bezier from (0.05, 0.46, 0) to (0.44, 0.7, 0.05) with control point (0.2, 0.8, 0.02), taken
    // at t = i/6. For bead 3, t is 0.5 and y is 0.25 * 0.46 + 0.5 * 0.8 + 0.25 * 0.7 = 0.69. Bead
    // 6 shares the spark's position.
    for (int i = 0; i < 7; ++i) {
        eng::Node* bead = front->Child(1 + i);
        SCOPED_TRACE("bead " + std::to_string(i));
        ExpectNear(bead->LocalPosition, beads[i]);
        EXPECT_EQ(bead->LocalScale, glm::vec3(0.09f));
        auto* r = bead->GetComponent<eng::MeshRenderer>();
        EXPECT_EQ(r->Mesh, HeadGeometry::SphereMesh());
        EXPECT_EQ(r->SharedMaterial, gm->Assets().FuseMaterial());
    }

    eng::Node* spark = front->FindChild("Spark");
    EXPECT_EQ(bomb->Spark(), spark);
    ExpectNear(spark->LocalPosition, {0.44f, 0.7f, 0.05f});
    EXPECT_EQ(spark->LocalScale, glm::vec3(0.12f));
    EXPECT_EQ(spark->GetComponent<eng::MeshRenderer>()->SharedMaterial, gm->Assets().SparkMaterial());
    // Stops the test here if the child is missing, since Child(0) is dereferenced next. The halo's
    // scale is relative to the spark: 6 * 0.12 gives 0.72 in the front group's space.
    ASSERT_EQ(spark->ChildCount(), 1);
    EXPECT_EQ(spark->Child(0)->Name(), "SparkHalo");
    EXPECT_EQ(spark->Child(0)->LocalPosition, glm::vec3(0.f));
    EXPECT_EQ(spark->Child(0)->LocalScale, glm::vec3(6.f));

    eng::SpriteRenderer* sparkHalo = bomb->SparkHalo();
    eng::SpriteRenderer* dangerHalo = bomb->DangerHalo();
    ASSERT_NE(sparkHalo, nullptr);
    ASSERT_NE(dangerHalo, nullptr);
    EXPECT_EQ(sparkHalo->GetNode(), spark->Child(0));
    // This starting alpha of 0.75, like the danger halo's 0.14, already lies inside the pulse
    // range checked at the end.
    EXPECT_EQ(sparkHalo->Color, glm::vec4(1.f, 0.6f, 0.15f, 0.75f));
    EXPECT_EQ(sparkHalo->SortingOrder, 3);
    EXPECT_EQ(dangerHalo->GetNode(), front->FindChild("DangerHalo"));
    EXPECT_EQ(dangerHalo->Color, glm::vec4(1.f, 0.12f, 0.08f, 0.14f));
    EXPECT_EQ(dangerHalo->SortingOrder, 0);
    ExpectNear(dangerHalo->GetNode()->LocalPosition, {0.f, 0.f, 0.25f});
    EXPECT_EQ(dangerHalo->GetNode()->LocalScale, glm::vec3(2.2f));
    ASSERT_NE(sparkHalo->Sprite, nullptr);
    EXPECT_EQ(sparkHalo->Sprite->Texture(), HeadGeometry::RadialGlowTexture());
    EXPECT_EQ(sparkHalo->Sprite->Size(), glm::vec2(0.64f));
    EXPECT_EQ(sparkHalo->Sprite->Pivot(), glm::vec2(0.5f));

    // A second bomb has halo sprites of its own on the one glow texture.
    trw::Sliceable* other = spawner->ForceSpawnBomb({3.f, 0.f}, {0.f, 0.f});
    EXPECT_NE(other->SparkHalo()->Sprite, sparkHalo->Sprite);
    EXPECT_NE(other->DangerHalo()->Sprite, dangerHalo->Sprite);
    EXPECT_EQ(other->DangerHalo()->Sprite->Texture(), dangerHalo->Sprite->Texture());

    // From the first played frame the halos pulse within their ranges.
    Frames(1);
    // Only the range is checked, so the test does not depend on where in its pulse a halo stands
    // after one frame.
    EXPECT_GE(sparkHalo->Color.a, 0.45f);
    EXPECT_LE(sparkHalo->Color.a, 0.8f);
    EXPECT_GE(dangerHalo->Color.a, 0.08f);
    EXPECT_LE(dangerHalo->Color.a, 0.18f);
}

// A plain TEST without the game fixture, so InitBomb runs on a bare node with no controller to
// supply materials. The first assertion guards that premise: a controller left published by
// another test would make the null checks below meaningless.
TEST(BombModelNoControllerTest, BuildsTheFrontWithoutMedallionOrMaterials) {
    ASSERT_EQ(trw::GameManager::Instance(), nullptr);
    eng::Scene scene;
    auto* bomb = scene.CreateNode("Bomb")->AddComponent<trw::Sliceable>();
    bomb->InitBomb({0.f, 0.f}, {0.f, 0.f}, 0.f);
    eng::Node* front = bomb->FrontGroup();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->FindChild("Medallion"), nullptr);
    // Seven beads, the spark and the danger halo make nine. With no medallion in front of them,
    // child 0 is now the first bead.
    EXPECT_EQ(front->ChildCount(), 9);
    EXPECT_EQ(front->Child(0)->GetComponent<eng::MeshRenderer>()->SharedMaterial, nullptr);
    ASSERT_NE(bomb->Spark(), nullptr);
    EXPECT_EQ(bomb->Spark()->GetComponent<eng::MeshRenderer>()->SharedMaterial, nullptr);
    EXPECT_NE(bomb->SparkHalo(), nullptr);
    EXPECT_NE(bomb->DangerHalo(), nullptr);
    // The bomb's size is set on its root node, so the front group beneath it keeps its own
    // proportions.
    EXPECT_EQ(bomb->GetNode()->LocalScale, glm::vec3(1.95f));
}
