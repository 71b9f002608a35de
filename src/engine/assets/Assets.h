#pragma once
// Asset lookup by path without extension: "Heads/ruvo" is <data folder>/Heads/ruvo.png (or another of the
// extensions the loader accepts). Each loader (textures, clips, fonts, material templates) calls Resolve.
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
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
    // Reads a whole asset file into memory: a regular file of at most MaxFileBytes that, when a manifest is set
    // and the file lies in the data folder, matches it. Otherwise nothing, and `error` (when given) says why, for
    // the caller's one line naming the file. Logs nothing; a worker thread may call it (and Verify) while the data
    // folder and the manifest stay as they are.
    static std::optional<std::string> ReadBytes(const std::string& file, std::string* error = nullptr);
    static constexpr size_t MaxFileBytes = 64u << 20;

    // The shipped assets: each file's path in the data folder ("Heads/ruvo.png") and its SHA-256, written by the
    // build. Once set, a file of the data folder that is not listed, or whose bytes differ, is refused before any
    // decoder sees it, as if it were missing. Without one (tests of loaders on fixture folders) nothing is checked.
    struct ManifestEntry {
        const char* path;
        const char* sha256;
    };
    static void SetManifest(std::span<const ManifestEntry> entries);
    static bool HasManifest();
    // Whether bytes read from file are what the manifest lists for it; false with `error` saying why.
    static bool Verify(const std::string& file, std::string_view bytes, std::string* error = nullptr);

    // Deferred files: listed, but not here yet (the web page leaves the music out of its first download). Resolve
    // finds them like any file; IsDeferred tells them apart; Fetch brings a file's bytes and calls `done` between
    // frames (at once, from the disk, for a file that is not deferred). The platform supplies the fetcher.
    using FetchDone = std::function<void(std::optional<std::string> bytes)>;
    using Fetcher = std::function<void(const std::string& file, FetchDone done)>;
    static void SetDeferred(std::vector<std::string> files);
    static bool IsDeferred(const std::string& file);
    static void SetFetcher(Fetcher fetcher);
    static void Fetch(const std::string& file, FetchDone done);
    // Why a fetch of file brought nothing, for the caller's line naming it ("" for a deferred file: the fetcher
    // has said why). Reads the file again, so it is for the failure path only.
    static std::string WhyNotRead(const std::string& file);
};

}  // namespace eng
