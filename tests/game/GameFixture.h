#pragma once
// A running game scene for tests: the real components wired as the application wires them, a throwaway settings
// file, a fixed window size, a seeded random source and a manual clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "audio/AudioManager.h"
#include "blade/BladeController.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "flying/Sliceable.h"
#include "flying/Spawner.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "game/HeadAssets.h"

namespace testsupport {

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Time::Reset();
        eng::Input::Reset();
        eng::Random::Seed(12345);
        eng::Screen::SetSize(540, 960, 540, 960);
        settingsFile = (std::filesystem::temp_directory_path() /
                        ("trw-game-" + std::to_string(::getpid()) + "-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json"))
                           .string();
        std::filesystem::remove(settingsFile);
        eng::Settings::Open(settingsFile);
        BeforeBuild();
        parts = trw::GameScene::Build(scene);
        gm = parts.Game;
        // Test traffic stays on this machine: port 9 on loopback refuses at once.
        gm->StatsEndpointOverride = "http://127.0.0.1:9/api/game-stats";
        spawner = parts.Spawner;
        blade = parts.Blade;
        // The pictures are in before the test begins, as a player's first game waits for them.
        if (PicturesAtBuild()) gm->Assets().FinishPictures();
        // So are the voices and effects.
        if (ClipsAtBuild()) parts.Audio->FinishClips();
    }
    void TearDown() override {
        std::filesystem::remove(settingsFile);
        eng::Time::Reset();
        eng::Input::Reset();
    }
    // Runs before the scene is built (to seed settings, say).
    virtual void BeforeBuild() {}
    // Whether the head and bomb pictures are all taken in right after the scene is built (tests of how they
    // arrive say no).
    virtual bool PicturesAtBuild() const { return true; }
    // The same for the voices and effects.
    virtual bool ClipsAtBuild() const { return true; }

    void Frames(int n) { scene.StepFrames(n, 1.f / 60.f); }
    // Starts a game with natural spawning off, so the field holds only what a test puts there.
    void StartQuietGame() {
        spawner->NaturalSpawningEnabled = false;
        gm->StartGame();
    }
    trw::Sliceable* HeadAt(const std::string& id, glm::vec2 pos, glm::vec2 vel = {0.f, 0.f}) {
        return spawner->ForceSpawnHead(id, pos, vel);
    }

    eng::Scene scene;
    std::string settingsFile;
    trw::GameSceneParts parts;
    trw::GameManager* gm = nullptr;
    trw::Spawner* spawner = nullptr;
    trw::BladeController* blade = nullptr;
};

}  // namespace testsupport
