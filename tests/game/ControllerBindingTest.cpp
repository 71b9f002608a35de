// The controller's required references: a scene that leaves one unset gets one error line naming it, a controller
// that is off and unpublished, and a scene that keeps running (keys, frames) without reaching it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "audio/AudioManager.h"
#include "blade/BladeController.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "flying/Spawner.h"
#include "game/GameManager.h"
#include "game/KeyboardControls.h"
#include "ui/UIManager.h"

namespace {

// Time, input, screen and settings are global, so they are set up afresh before a test, and time
// and input are reset again afterwards. Scenes are built inside the tests, because one test needs
// several differently wired ones.
class ControllerBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Time::Reset();
        eng::Input::Reset();
        eng::Screen::SetSize(540, 960, 540, 960);
        // The process id in the name keeps test processes running side by side from sharing a
        // settings file. Removing any leftover before Open makes the test start without stored
        // settings.
        settingsFile =
            (std::filesystem::temp_directory_path() / ("trw-binding-" + std::to_string(::getpid()) + ".json")).string();
        std::filesystem::remove(settingsFile);
        eng::Settings::Open(settingsFile);
    }
    void TearDown() override {
        std::filesystem::remove(settingsFile);
        eng::Time::Reset();
        eng::Input::Reset();
    }

    // The game's objects wired as the application wires them, except for the reference named `leaveOut`.
    trw::GameManager* Build(eng::Scene& scene, const std::string& leaveOut) {
        eng::Node* cameraNode = scene.CreateNode("Main Camera");
        auto* camera = cameraNode->AddComponent<eng::Camera>();
        camera->Orthographic = true;
        camera->OrthographicSize = trw::GameManager::BaseOrthoSize;
        eng::Node* controller = scene.CreateNode("GameManager");
        eng::Node* spawnerNode = scene.CreateNode("Spawner");
        eng::Node* audioNode = scene.CreateNode("AudioManager");
        eng::Node* uiNode = scene.CreateNode("UIManager");
        eng::Node* bladeNode = scene.CreateNode("Blade");
        // The nodes are switched off before they get components, so the controller does not check
        // its references while they are still null. Switching them on at the end triggers that
        // check, which is why the tests can read its outcome right after Build, without stepping a
        // frame.
        for (eng::Node* n : {controller, spawnerNode, audioNode, uiNode, bladeNode}) n->SetActive(false);
        auto* gm = controller->AddComponent<trw::GameManager>();
        controller->AddComponent<trw::KeyboardControls>();
        auto* spawner = spawnerNode->AddComponent<trw::Spawner>();
        auto* audio = audioNode->AddComponent<trw::AudioManager>();
        auto* ui = uiNode->AddComponent<trw::UIManager>();
        auto* blade = bladeNode->AddComponent<trw::BladeController>();
        // The name must match exactly; an empty string matches none of the four, so everything
        // gets wired.
        if (leaveOut != "Spawner") gm->Spawner = spawner;
        if (leaveOut != "Audio") gm->Audio = audio;
        if (leaveOut != "UI") gm->UI = ui;
        if (leaveOut != "Blade") gm->Blade = blade;
        for (eng::Node* n : {controller, spawnerNode, audioNode, uiNode, bladeNode}) n->SetActive(true);
        return gm;
    }

    // Runs one frame with the key down and one with it up. BeginFrame comes before SetKey so that
    // the change belongs to the frame about to be stepped, and the release lets a later press
    // count as new.
    void Press(eng::Scene& scene, eng::Key k) {
        eng::Input::BeginFrame();
        eng::Input::SetKey(k, true);
        scene.StepFrames(1);
        eng::Input::BeginFrame();
        eng::Input::SetKey(k, false);
        scene.StepFrames(1);
    }

    std::string settingsFile;
};

TEST_F(ControllerBindingTest, AMissingRequiredReferenceSwitchesTheControllerOffWithOneLine) {
    for (const char* missing : {"Spawner", "Audio", "UI", "Blade"}) {
        SCOPED_TRACE(missing);
        eng::Scene scene;
        // The capture must exist before Build, since the lines it counts are logged during Build.
        // A fresh one per pass keeps the counts from adding up.
        eng::LogCapture log;
        trw::GameManager* gm = Build(scene, missing);

        EXPECT_EQ(log.Count("TRW GameManager lacks"), 1);
        EXPECT_TRUE(log.Contains(std::string("TRW GameManager lacks ") + missing + " (set in the scene)"));
        EXPECT_FALSE(log.Contains("TRW GameManager instance set"));
        EXPECT_FALSE(gm->Bound());
        EXPECT_FALSE(gm->Enabled());
        EXPECT_EQ(trw::GameManager::Instance(), nullptr);
        EXPECT_EQ(scene.Find("Background"), nullptr) << "an unbound controller builds nothing";

        // The rest of the game runs on, and nobody reaches the controller: Return would start a game, M mute.
        scene.StepFrames(5);
        Press(scene, eng::Key::Return);
        Press(scene, eng::Key::M);
        // The last test sends the same Return key to a fully wired scene and reaches Playing, so
        // staying in Title here shows that the key did not get through.
        EXPECT_EQ(gm->CurrentState, trw::GameManager::State::Title);

        // Switched on again, it stays off and unpublished.
        gm->SetEnabled(true);
        EXPECT_FALSE(gm->Enabled());
        EXPECT_EQ(trw::GameManager::Instance(), nullptr);
        // The count is still one, so the refused second attempt added no further error line.
        EXPECT_EQ(log.Count("TRW GameManager lacks"), 1);
    }
}

// The counterpart to the test above: the same Build and key press with nothing left out, which
// shows that the missing reference alone makes the difference there.
TEST_F(ControllerBindingTest, AllFourSetPublishesTheController) {
    eng::Scene scene;
    eng::LogCapture log;
    trw::GameManager* gm = Build(scene, "");
    EXPECT_FALSE(log.Contains("TRW GameManager lacks"));
    EXPECT_TRUE(gm->Bound());
    EXPECT_EQ(trw::GameManager::Instance(), gm);
    Press(scene, eng::Key::Return);
    EXPECT_EQ(gm->CurrentState, trw::GameManager::State::Playing);
}

}  // namespace
