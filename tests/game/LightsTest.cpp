/*
 * Checks that starting the game leaves the scene with a key light, a rim light and a fixed ambient
 * colour, adding just the lights that a fixture's BeforeBuild has not already put there.
 */
#include <gtest/gtest.h>

#include "engine/render/Light.h"
#include "game/GameFixture.h"

using testsupport::GameFixture;

namespace {
int CountNamed(eng::Scene& scene, const char* name) {
    int n = 0;
    // Adds one per light whose node has the name, so a node of that name without a Light does not
    // count.
    for (eng::Light* l : scene.FindAll<eng::Light>(true)) n += l->GetNode()->Name() == name;
    return n;
}

class LightsTest : public GameFixture {};

// Scenes that bring lights of their own before the controller starts.
class KeyLightOnlyTest : public GameFixture {
    void BeforeBuild() override { scene.CreateNode("TRW_KeyLight")->AddComponent<eng::Light>(); }
};
class BothLightsTest : public GameFixture {
    void BeforeBuild() override {
        scene.CreateNode("TRW_KeyLight")->AddComponent<eng::Light>();
        scene.CreateNode("TRW_RimLight")->AddComponent<eng::Light>();
    }
};
class PointKeyLightTest : public GameFixture {
    void BeforeBuild() override {
        scene.CreateNode("TRW_KeyLight")->AddComponent<eng::Light>()->Type = eng::LightType::Point;
    }
};
}  // namespace

TEST_F(LightsTest, MadeWhenMissingAndPointedAsMeant) {
    EXPECT_EQ(CountNamed(scene, "TRW_KeyLight"), 1);
    EXPECT_EQ(CountNamed(scene, "TRW_RimLight"), 1);
    const glm::vec3 key = scene.Find("TRW_KeyLight")->GetComponent<eng::Light>()->Direction();
    // Travel directions of about unit length: the key light goes left, down and towards +z, away
    // from the camera at z = -10, so it strikes the side the viewer sees. The rim light's negative
    // z brings it from behind.
    EXPECT_NEAR(key.x, -0.345f, 2e-3f);
    EXPECT_NEAR(key.y, -0.530f, 2e-3f);
    EXPECT_NEAR(key.z, 0.775f, 2e-3f);
    const glm::vec3 rim = scene.Find("TRW_RimLight")->GetComponent<eng::Light>()->Direction();
    EXPECT_NEAR(rim.x, 0.402f, 2e-3f);
    EXPECT_NEAR(rim.y, 0.309f, 2e-3f);
    EXPECT_NEAR(rim.z, -0.862f, 2e-3f);
    EXPECT_EQ(scene.AmbientLight(), glm::vec3(0.42f, 0.42f, 0.46f));
}

TEST_F(KeyLightOnlyTest, OnlyTheRimLightIsAdded) {
    EXPECT_EQ(CountNamed(scene, "TRW_KeyLight"), 1);
    EXPECT_EQ(CountNamed(scene, "TRW_RimLight"), 1);
}

TEST_F(BothLightsTest, NothingIsAdded) {
    // Counts lights of every name, so an extra one under another name fails too.
    EXPECT_EQ(scene.FindAll<eng::Light>(true).size(), 2u);
    EXPECT_EQ(scene.AmbientLight(), glm::vec3(0.42f, 0.42f, 0.46f));
}

TEST_F(PointKeyLightTest, AKeyLightOfAnotherKindDoesNotCount) {
    // The point light stays and a second node takes the same name.
    EXPECT_EQ(CountNamed(scene, "TRW_KeyLight"), 2);
}
