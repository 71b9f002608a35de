#pragma once
// Where the game's files are: the data folder (the assets folder beside the executable) and its parent, where
// result files and screenshots go.
#include <cstddef>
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

    // Reads a file from outside (settings, assets) only when it is a regular file of at most maxBytes: a FIFO, a
    // device or a folder would block the start or never end. Missing: no such file; Refused: `error` says why.
    enum class ReadResult { Ok, Missing, Refused };
    static ReadResult ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error);
};

}  // namespace eng
