#pragma once
// The running game scene of GameFixture, with the game's own assets folder as its data folder, so the heads and
// the bomb carry their real pictures. That is the folder beside this build's game binary, as the application reads
// it: it alone holds the font the build cuts, so the background lines are drawn as the player sees them.
#include <filesystem>
#include <string>

#include "engine/core/Paths.h"
#include "engine/ui/Font.h"
#include "game/GameFixture.h"

namespace testsupport {

class AssetGameFixture : public GameFixture {
protected:
    void BeforeBuild() override {
        _previousData = eng::Paths::DataFolder();
        eng::Paths::SetDataFolder(DataFolder());
        eng::Font::ClearCache();  // fonts come from this folder, not from one an earlier test loaded
    }
    void TearDown() override {
        GameFixture::TearDown();
        eng::Paths::SetDataFolder(_previousData);
        eng::Font::ClearCache();
    }
    // The folder the scene loads its assets from; a test may point it elsewhere.
    virtual std::string DataFolder() const {
        return (std::filesystem::path(TRW_GAME_EXE).parent_path() / "assets").string();
    }

private:
    std::string _previousData;
};

}  // namespace testsupport
