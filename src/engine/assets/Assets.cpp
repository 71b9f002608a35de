/*
 * Turns asset names into files under the data folder and hands their bytes on after a check
 * against a manifest, if one is set. The shared state is three statics: the deferred files, the
 * manifest and the fetcher, which their setters replace without a lock. A loader calls Resolve and
 * passes the result to ReadBytes or Fetch; both go through Verify. Deferred files are looked up by
 * the exact string Resolve returns, manifest entries by the path inside the data folder.
 */
#include "engine/assets/Assets.h"

#include <filesystem>
#include <iterator>
#include <map>
#include <unordered_set>

#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Sha256.h"

namespace eng {
namespace fs = std::filesystem;
namespace {
std::unordered_set<std::string>& DeferredFiles() {
    static std::unordered_set<std::string> files;
    return files;
}
std::map<std::string, std::string>& Manifest() {
    static std::map<std::string, std::string> entries;
    return entries;
}
// The file's path inside the data folder ("Heads/ruvo.png"), or "" for a file elsewhere.
std::string InDataFolder(const std::string& file) {
    std::string root = Paths::DataFolder();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // The comparison is by text, and the slash after the root must be there: with root "/data",
    // "/data/Heads/ruvo.png" gives "Heads/ruvo.png", while "/data2/a.png" is outside.
    if (file.size() <= root.size() + 1 || file.compare(0, root.size(), root) != 0 || file[root.size()] != '/')
        return {};
    return file.substr(root.size() + 1);
}
Assets::Fetcher& CurrentFetcher() {
    static Assets::Fetcher fetcher;
    return fetcher;
}
}  // namespace

std::string Assets::Resolve(std::string_view path, std::initializer_list<std::string_view> extensions) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return {};
    // Compared part by part, so "a/../b" is refused but a name like "a..b" is allowed.
    for (const auto& part : fs::path(path))
        if (part == "..") return {};
    const fs::path base = fs::path(Paths::DataFolder()) / fs::path(path);
    // With an error code, a failed disk query counts as not found instead of throwing.
    std::error_code ec;
    for (std::string_view ext : extensions) {
        fs::path candidate = base;
        // Appended as text, not swapped in: "Fonts/a.b" with ".png" becomes "Fonts/a.b.png".
        candidate += std::string(ext);
        // The list first: a deferred file is not on the disk, and asking the disk costs (the web page's file
        // system answers each question through the browser: 10 ms before the first frame for the voices alone).
        if (IsDeferred(candidate.string()) || fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return {};
}

void Assets::SetDeferred(std::vector<std::string> files) {
    DeferredFiles() =
        std::unordered_set<std::string>(std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
}

bool Assets::IsDeferred(const std::string& file) {
    return DeferredFiles().count(file) != 0;
}

void Assets::SetFetcher(Fetcher fetcher) {
    CurrentFetcher() = std::move(fetcher);
}

void Assets::Fetch(const std::string& file, FetchDone done) {
    // Without a fetcher even a deferred file goes to ReadBytes, so done still gets an answer.
    if (IsDeferred(file) && CurrentFetcher()) {
        // Fetched bytes are checked like read ones, before the caller can decode them.
        CurrentFetcher()(file, [file, done = std::move(done)](std::optional<std::string> bytes) {
            std::string error;
            if (bytes && !Verify(file, *bytes, &error)) {
                Log::Error(App::Tagged("asset refused: ") + file + " (" + error + ")");
                bytes.reset();
            }
            done(std::move(bytes));
        });
        return;
    }
    done(ReadBytes(file));
}

std::string Assets::WhyNotRead(const std::string& file) {
    if (IsDeferred(file)) return {};
    std::string error;
    // The second read can succeed if the file changed after the first one failed; the text then
    // says so.
    return ReadBytes(file, &error) ? std::string("read now, but not then") : error;
}

void Assets::SetManifest(std::span<const ManifestEntry> entries) {
    // The new list replaces the old one, and an empty list turns checking off. A path listed twice
    // keeps its last hash.
    Manifest().clear();
    for (const ManifestEntry& e : entries) Manifest()[e.path] = e.sha256;
}

bool Assets::HasManifest() {
    return !Manifest().empty();
}

bool Assets::Verify(const std::string& file, std::string_view bytes, std::string* error) {
    if (Manifest().empty()) return true;
    const std::string rel = InDataFolder(file);
    if (rel.empty()) return true;  // not an asset: results, screenshots
    const auto it = Manifest().find(rel);
    if (it == Manifest().end()) {
        if (error) *error = "not one of the shipped assets";
        return false;
    }
    // Compared as text, so the manifest's hashes must be written exactly as Sha256::Hex writes
    // them, letter case included.
    if (Sha256::Hex(bytes) != it->second) {
        if (error) *error = "does not match the shipped asset (damaged or replaced)";
        return false;
    }
    return true;
}

std::string Assets::NameOf(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::optional<std::string> Assets::ReadBytes(const std::string& file, std::string* error) {
    std::string bytes, why;
    switch (Paths::ReadRegularFile(file, MaxFileBytes, bytes, why)) {
        case Paths::ReadResult::Missing:
            why = "no such file";
            break;
        case Paths::ReadResult::Refused:
            break;
        case Paths::ReadResult::Ok:
            // On a mismatch Verify puts its reason in why, and the bytes are dropped at the shared
            // failure exit below.
            if (Verify(file, bytes, &why)) return bytes;
            break;
    }
    if (error) *error = why;
    return std::nullopt;
}

}  // namespace eng
