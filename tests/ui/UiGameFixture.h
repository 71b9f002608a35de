#pragma once
// The running game scene with the game's own assets (the layout, the font cut at build time, the clips): the data
// folder is the one the build puts beside the executable.
#include <filesystem>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/core/Paths.h"
#include "engine/ui/EventSystem.h"
#include "game/GameFixture.h"
#include "ui/UIManager.h"

namespace uitest {

inline std::string GameAssetsFolder() {
    return (std::filesystem::path(TRW_GAME_EXE).parent_path() / "assets").string();
}

class UiGameFixture : public testsupport::GameFixture {
protected:
    void BeforeBuild() override {
        _previousData = eng::Paths::DataFolder();
        eng::Paths::SetDataFolder(GameAssetsFolder());
        Prepare();
    }
    void TearDown() override {
        GameFixture::TearDown();
        eng::Paths::SetDataFolder(_previousData);
    }
    // Runs before the scene is built, after the data folder is set.
    virtual void Prepare() {}

    trw::UIManager* ui() { return parts.UI; }

private:
    std::string _previousData;
};

}  // namespace uitest
