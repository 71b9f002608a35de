#pragma once
// Where the game's files are: the data folder (the assets folder beside the executable) and its parent, where
// result files and screenshots go.
#include <string>

namespace eng {

class Paths {
public:
    // The folder that holds the executable ("/" on the web).
    static std::string ExecutableFolder();
    // The assets folder beside the executable, unless SetDataFolder chose another (tests).
    static std::string DataFolder();
    static void SetDataFolder(const std::string& folder);
    // The parent of the data folder: results and screenshots.
    static std::string OutputFolder();
    // Writes a whole text file; false (with an error line) when it could not.
    static bool WriteTextFile(const std::string& path, const std::string& text);
    static bool ReadFile(const std::string& path, std::string& out);
};

}  // namespace eng
