#include "engine/assets/Assets.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Paths.h"

namespace eng {
namespace fs = std::filesystem;
namespace {
std::vector<std::string>& DeferredFiles() {
    static std::vector<std::string> files;
    return files;
}
Assets::Fetcher& CurrentFetcher() {
    static Assets::Fetcher fetcher;
    return fetcher;
}
}  // namespace

std::string Assets::Resolve(std::string_view path, std::initializer_list<std::string_view> extensions) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return {};
    for (const auto& part : fs::path(path))
        if (part == "..") return {};
    const fs::path base = fs::path(Paths::DataFolder()) / fs::path(path);
    std::error_code ec;
    for (std::string_view ext : extensions) {
        fs::path candidate = base;
        candidate += std::string(ext);
        if (fs::is_regular_file(candidate, ec) || IsDeferred(candidate.string())) return candidate.string();
    }
    return {};
}

void Assets::SetDeferred(std::vector<std::string> files) {
    DeferredFiles() = std::move(files);
}

bool Assets::IsDeferred(const std::string& file) {
    for (const std::string& f : DeferredFiles())
        if (f == file) return true;
    return false;
}

void Assets::SetFetcher(Fetcher fetcher) {
    CurrentFetcher() = std::move(fetcher);
}

void Assets::Fetch(const std::string& file, FetchDone done) {
    if (IsDeferred(file) && CurrentFetcher()) {
        CurrentFetcher()(file, std::move(done));
        return;
    }
    done(ReadBytes(file));
}

std::string Assets::NameOf(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::optional<std::string> Assets::ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(buffer).str();
}

}  // namespace eng
