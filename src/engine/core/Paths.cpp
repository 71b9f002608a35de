#include "engine/core/Paths.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"

namespace eng {
namespace fs = std::filesystem;
namespace {
std::string& DataOverride() {
    static std::string folder;
    return folder;
}
}  // namespace

std::string Paths::ExecutableFolder() {
#ifdef __EMSCRIPTEN__
    return "/";
#else
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec).string();
    return exe.parent_path().string();
#endif
}

std::string Paths::DataFolder() {
    if (!DataOverride().empty()) return DataOverride();
#ifdef __EMSCRIPTEN__
    return "/assets";
#else
    return (fs::path(ExecutableFolder()) / "assets").string();
#endif
}

void Paths::SetDataFolder(const std::string& folder) {
    DataOverride() = folder;
}

std::string Paths::OutputFolder() {
    fs::path data(DataFolder());
    if (!data.has_filename()) data = data.parent_path();  // "a/b/" -> "a/b"
    const fs::path parent = data.parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

bool Paths::WriteTextFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << text;
    if (!out) {
        Log::Error(App::Tagged("cannot write ") + path);
        return false;
    }
#ifdef __EMSCRIPTEN__
    // In a web page the file lives only in the page's memory: the console is where it can be read.
    Log::Info(App::Tagged("text file ") + path + ":\n" + text);
#endif
    return true;
}

bool Paths::ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

}  // namespace eng
