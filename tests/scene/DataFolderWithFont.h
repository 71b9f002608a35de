#pragma once
// A data folder for tests that need the background lines' font: the game's own assets (those beside the game
// binary of this build, else the current data folder), linked, with the fixture font (Latin letters and a few
// Chinese characters) standing in as "Fonts/CJKFont" when the build has no font.
// Restores the previous data folder and the font cache when it goes.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Paths.h"
#include "engine/ui/Font.h"

namespace testsupport {

class DataFolderWithFont {
public:
    explicit DataFolderWithFont(const std::string& tag) {
        namespace fs = std::filesystem;
        _previous = eng::Paths::DataFolder();
        _dir = fs::temp_directory_path() / ("trw-" + tag + "-" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir / "Fonts");
        std::error_code ec;
        fs::path source = fs::path(TRW_GAME_EXE).parent_path() / "assets";
        if (!fs::is_directory(source, ec)) source = _previous;
        for (const auto& entry : fs::directory_iterator(source, ec)) {
            if (entry.path().filename() == "Fonts") {
                for (const auto& font : fs::directory_iterator(entry.path(), ec))
                    fs::create_symlink(font.path(), _dir / "Fonts" / font.path().filename(), ec);
                continue;
            }
            fs::create_symlink(entry.path(), _dir / entry.path().filename(), ec);
        }
        bool hasFont = false;
        for (const char* ext : {".otf", ".ttf", ".ttc"})
            hasFont |= fs::exists(_dir / "Fonts" / ("CJKFont" + std::string(ext)));
        if (!hasFont) fs::copy_file(std::string(TRW_FIXTURES_DIR) + "/ui/TestFont.otf", _dir / "Fonts" / "CJKFont.otf");
        eng::Paths::SetDataFolder(_dir.string());
        eng::Font::ClearCache();
    }
    ~DataFolderWithFont() {
        eng::Paths::SetDataFolder(_previous);
        eng::Font::ClearCache();
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }
    DataFolderWithFont(const DataFolderWithFont&) = delete;
    DataFolderWithFont& operator=(const DataFolderWithFont&) = delete;

private:
    std::filesystem::path _dir;
    std::string _previous;
};

}  // namespace testsupport
