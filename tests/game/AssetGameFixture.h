#pragma once
// The running game scene of GameFixture, with the game's own assets folder as its data folder, so the heads and
// the bomb carry their real pictures.
#include <string>

#include "engine/core/Paths.h"
#include "game/GameFixture.h"

namespace testsupport {

class AssetGameFixture : public GameFixture {
protected:
    void BeforeBuild() override {
        _previousData = eng::Paths::DataFolder();
        eng::Paths::SetDataFolder(DataFolder());
    }
    void TearDown() override {
        GameFixture::TearDown();
        eng::Paths::SetDataFolder(_previousData);
    }
    // The folder the scene loads its assets from; a test may point it elsewhere.
    virtual std::string DataFolder() const { return std::string(TRW_SOURCE_DIR) + "/assets"; }

private:
    std::string _previousData;
};

}  // namespace testsupport
