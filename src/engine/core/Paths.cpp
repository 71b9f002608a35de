/*
 * Finds the folders the program reads from and writes to, and reads and writes whole files. The
 * output folder is derived from the data folder, which is the override when one is set and
 * otherwise lies beside the executable, so one call to SetDataFolder moves both from the next
 * look-up on. Nothing locks that override, so changing it must not overlap a look-up on another
 * thread. Files can be read in two ways: a plain slurp, or a read that first checks the type and
 * size of the opened file.
 */
#include "engine/core/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"

namespace eng {
namespace fs = std::filesystem;
namespace {
// Built on first use, so it is ready even during static initialisation elsewhere. An empty string
// means no override.
std::string& DataOverride() {
    static std::string folder;
    return folder;
}
}  // namespace

std::string Paths::ExecutableFolder() {
#ifdef __EMSCRIPTEN__
    return "/";
#else
    // Asked for by every asset look-up (through DataFolder): read once, since the program does not move.
    static const std::string folder = [] {
        // With an error_code a failed read of the link does not throw; the working directory at
        // that moment is then kept as the answer.
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (ec) return fs::current_path(ec).string();
        return exe.parent_path().string();
    }();
    return folder;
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
    // Without this step the parent of "a/b/" would be "a/b", the data folder itself.
    if (!data.has_filename()) data = data.parent_path();  // "a/b/" -> "a/b"
    const fs::path parent = data.parent_path();
    // A bare "assets" has no parent; "." keeps a joined path relative, where "" + "/x" would point
    // at the root.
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

// When the open fails, `out` keeps its old content. An empty file gives true and an empty string.
bool Paths::ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

Paths::ReadResult Paths::ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out,
                                         std::string& error) {
    out.clear();
    // Opened without blocking, so a FIFO cannot hold the start; what it is is asked of the open file itself.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a parent in the path is a plain file, so nothing can exist there: the
        // same answer as no such file.
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
        error = std::strerror(errno);
        return ReadResult::Refused;
    }
    struct stat st {};
    ReadResult result = ReadResult::Ok;
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        result = ReadResult::Refused;
    } else if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file (a pipe, device or socket)";
        result = ReadResult::Refused;
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error = "too large (" + std::to_string(static_cast<long long>(st.st_size)) + " bytes, at most " +
                std::to_string(maxBytes) + ")";
        result = ReadResult::Refused;
    } else {
        // The size is fixed here, so a file that grows during the read still cannot exceed
        // maxBytes.
        out.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < out.size()) {
            const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            // A signal interrupted the read before any byte came: try again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = std::strerror(errno);
                result = ReadResult::Refused;
                break;
            }
            if (n == 0) break;  // shrank while being read: what is there is read
            got += static_cast<size_t>(n);
        }
        out.resize(got);
    }
    ::close(fd);
    if (result != ReadResult::Ok) out.clear();
    return result;
}

}  // namespace eng
