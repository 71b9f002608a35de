#pragma once
// Asset lookup by path without extension: "Heads/ruvo" is <data folder>/Heads/ruvo.png (or another of the
// extensions the loader accepts). Each loader (textures, clips, fonts, material templates) calls Resolve.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Assets {
public:
    // The file of the first extension that exists ("" when none does). Paths that climb out of the data folder
    // ("..") or are absolute are refused, so an asset name can never reach other files.
    static std::string Resolve(std::string_view path, std::initializer_list<std::string_view> extensions);
    // The last path component, the asset's name: "Fonts/CJKFont" -> "CJKFont".
    static std::string NameOf(std::string_view path);
    // Reads a whole asset file into memory.
    static std::optional<std::string> ReadBytes(const std::string& file);

    // Deferred files: listed, but not here yet (the web page leaves the music out of its first download). Resolve
    // finds them like any file; IsDeferred tells them apart; Fetch brings a file's bytes and calls `done` between
    // frames (at once, from the disk, for a file that is not deferred). The platform supplies the fetcher.
    using FetchDone = std::function<void(std::optional<std::string> bytes)>;
    using Fetcher = std::function<void(const std::string& file, FetchDone done)>;
    static void SetDeferred(std::vector<std::string> files);
    static bool IsDeferred(const std::string& file);
    static void SetFetcher(Fetcher fetcher);
    static void Fetch(const std::string& file, FetchDone done);
};

}  // namespace eng
