#include "engine/core/Settings.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {
using Value = std::variant<int, float>;

// Keys are the program's own names; anything longer, or more of them, is not a file this program wrote.
constexpr size_t MaxKeyBytes = 128;
constexpr size_t MaxKeys = 256;

// A whole number of the file, brought into the range of int.
int ClampToInt(long double v, bool& clamped) {
    clamped = v > static_cast<long double>(INT_MAX) || v < static_cast<long double>(INT_MIN);
    return static_cast<int>(std::clamp(v, static_cast<long double>(INT_MIN), static_cast<long double>(INT_MAX)));
}
// A number with a fraction, brought into the range of float; not finite is no value at all.
std::optional<float> ClampToFloat(double v, bool& clamped) {
    clamped = false;
    if (!std::isfinite(v)) return std::nullopt;
    const double max = static_cast<double>(FLT_MAX);
    clamped = v > max || v < -max;
    return static_cast<float>(std::clamp(v, -max, max));
}

bool KeyLooksOurs(std::string_view key) {
    if (key.empty() || key.size() > MaxKeyBytes) return false;
    for (const char c : key)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

#ifndef __EMSCRIPTEN__
constexpr size_t MaxFileBytes = 64 * 1024;

// A key as a JSON string's contents: quote, backslash and control characters escaped, and any byte beyond ASCII
// too (no setting name has one, and the file stays valid JSON whatever a key holds).
void AppendKey(std::string& out, std::string_view key) {
    static constexpr char Hex[] = "0123456789abcdef";
    for (const char c : key) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            out += "\\u00";
            out += Hex[byte >> 4];
            out += Hex[byte & 15];
        } else {
            out += c;
        }
    }
}

// The file is one flat object, two blanks before each key: integers as JSON integers, floats as JSON numbers with a
// fraction or an exponent (the double's shortest text that reads back as the same number, ".0" added to a whole
// one). Written into `out`, whose storage is kept from save to save.
void WriteJson(const std::map<std::string, Value>& values, std::string& out) {
    out.clear();
    out.reserve(1024);  // room for the game's keys, so that more digits in a value never need more storage
    if (values.empty()) {
        out += "{}\n";
        return;
    }
    out += "{\n";
    bool first = true;
    for (const auto& [key, value] : values) {
        out += first ? "  \"" : ",\n  \"";
        first = false;
        AppendKey(out, key);
        out += "\": ";
        char number[40];
        if (const int* i = std::get_if<int>(&value)) {
            out.append(number, std::to_chars(number, number + sizeof number, *i).ptr);
        } else {
            char* end = std::to_chars(number, number + sizeof number, static_cast<double>(std::get<float>(value))).ptr;
            out.append(number, end);
            if (std::string_view(number, static_cast<size_t>(end - number)).find_first_of(".e") ==
                std::string_view::npos)
                out += ".0";
        }
    }
    out += "\n}\n";
}

// Takes each key of the object on its own: a value of the wrong kind drops that key (one warning line names it)
// and keeps every other; numbers beyond their kind's range are clamped into it.
void FromJson(const json& j, std::map<std::string, Value>& out, const std::string& path) {
    for (const auto& [key, entry] : j.items()) {
        if (out.size() >= MaxKeys) {
            Log::Warning(App::Tagged("settings: ") + path + " holds more than " + std::to_string(MaxKeys) +
                         " keys; the rest are ignored");
            return;
        }
        if (!KeyLooksOurs(key)) {
            Log::Warning(App::Tagged("settings: ") + path + " has a key that is not a setting name; ignored");
            continue;
        }
        bool clamped = false;
        if (entry.is_number_integer()) {
            const long double v = entry.is_number_unsigned() ? static_cast<long double>(entry.get<uint64_t>())
                                                             : static_cast<long double>(entry.get<int64_t>());
            out[key] = ClampToInt(v, clamped);
        } else if (entry.is_number_float()) {
            const std::optional<float> f = ClampToFloat(entry.get<double>(), clamped);
            if (!f) {
                Log::Warning(App::Tagged("settings: ") + key + " in " + path + " is not a finite number; dropped");
                continue;
            }
            out[key] = *f;
        } else {
            Log::Warning(App::Tagged("settings: ") + key + " in " + path + " is " + std::string(entry.type_name()) +
                         ", not a number; dropped (the other keys are kept)");
            continue;
        }
        if (clamped) Log::Warning(App::Tagged("settings: ") + key + " in " + path + " is out of range; clamped");
    }
}

// A file that is not JSON any more (cut short, garbage after it, a byte flipped): every `"key": number` pair that
// can still be read is kept, so one damaged byte does not cost the best score.
size_t Salvage(std::string_view text, std::map<std::string, Value>& out) {
    size_t kept = 0;
    size_t pos = 0;
    while ((pos = text.find('"', pos)) != std::string_view::npos && out.size() < MaxKeys) {
        const size_t close = text.find('"', pos + 1);
        if (close == std::string_view::npos) break;
        const std::string_view key = text.substr(pos + 1, close - pos - 1);
        size_t at = close + 1;
        auto skipBlanks = [&] {
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
                ++at;
        };
        skipBlanks();
        if (!KeyLooksOurs(key) || at >= text.size() || text[at] != ':') {
            pos = close + 1;
            continue;
        }
        ++at;
        skipBlanks();
        const size_t numStart = at;
        bool fraction = false;
        if (at < text.size() && text[at] == '-') ++at;
        while (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.' ||
                                    text[at] == 'e' || text[at] == 'E' || text[at] == '+' || text[at] == '-')) {
            fraction = fraction || !std::isdigit(static_cast<unsigned char>(text[at]));
            ++at;
        }
        // A number runs to a delimiter; one cut off at the end of the file is not taken.
        const bool ended = at < text.size() && (text[at] == ',' || text[at] == '}' || text[at] == ' ' ||
                                                text[at] == '\n' || text[at] == '\r' || text[at] == '\t');
        const std::string number(text.substr(numStart, at - numStart));
        pos = at;
        if (!ended || number.empty() || number == "-") continue;
        char* end = nullptr;
        const double v = std::strtod(number.c_str(), &end);
        if (!end || *end != 0) continue;
        bool clamped = false;
        if (fraction) {
            const std::optional<float> f = ClampToFloat(v, clamped);
            if (!f) continue;
            out[std::string(key)] = *f;
        } else {
            out[std::string(key)] = ClampToInt(static_cast<long double>(v), clamped);
        }
        ++kept;
    }
    return kept;
}

// A temporary name no other writer uses: two copies of the game saving at once each rename a whole file of their
// own, so the last one wins and neither is damaged. Written into `out` (its storage kept from save to save).
void UniqueTempName(const std::string& target, std::string& out) {
    static std::atomic<unsigned> sequence{0};
    unsigned entropy = 0;
    if (::getentropy(&entropy, sizeof entropy) != 0)
        entropy = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%u-%08x", static_cast<long>(::getpid()), sequence++, entropy);
    out.reserve(target.size() + sizeof suffix);
    out.assign(target);
    out += suffix;
}

// Creates the temporary file for writing; its folder is made only when it is missing (the first save).
int CreateTemp(const std::string& temp, const std::string& target) {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    const int fd = ::open(temp.c_str(), flags, 0644);
    if (fd >= 0 || errno != ENOENT) return fd;
    const fs::path folder = fs::path(target).parent_path();
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (folder.empty() || ec) {
        errno = ENOENT;
        return -1;
    }
    return ::open(temp.c_str(), flags, 0644);
}

// A writer killed between creating its temporary file and the rename leaves the file behind. One is removed only
// when nothing can still be writing it: the process named in it is gone and the file is older than a minute (the
// age also covers a home folder shared with another machine, whose process numbers mean nothing here). The fixed
// name earlier versions used is taken by its age alone.
void RemoveStaleTemps(const std::string& target) {
    const fs::path path(target);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string prefix = path.filename().string() + ".tmp";
    const auto oldest = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    int removed = 0;
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        long pid = 0;
        if (!rest.empty()) {
            if (rest[0] != '-') continue;
            char* end = nullptr;
            pid = std::strtol(rest.c_str() + 1, &end, 10);
            if (end == rest.c_str() + 1 || *end != '-' || pid <= 0) continue;
            if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        }
        std::error_code statError;
        if (!entry.is_regular_file(statError) || statError) continue;
        const auto written = entry.last_write_time(statError);
        if (statError || written > oldest) continue;
        if (fs::remove(entry.path(), statError)) ++removed;
    }
    if (removed > 0)
        Log::Info(App::Tagged("settings: removed ") + std::to_string(removed) +
                  " unfinished save(s) left by a stopped copy of the game");
}

// Writes `text` to `path` whole or not at all: a temporary file of this writer's own (its name built in `temp`, kept
// from write to write), flushed to the disk, then renamed over the old file. On failure the old file is kept, the
// temporary one removed and `failure` holds the warning line. Allocates nothing once its buffers are warm.
bool WriteWhole(const std::string& path, const std::string& text, std::string& temp, std::string& failure) {
    UniqueTempName(path, temp);
    const int fd = CreateTemp(temp, path);
    bool written = fd >= 0;
    for (size_t done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += static_cast<size_t>(n);
    }
    // On the disk before the rename, so a power cut leaves the old file or the new one, never an empty one.
    written = written && ::fsync(fd) == 0;
    const int writeErrno = errno;
    if (fd >= 0 && ::close(fd) != 0) written = false;
    if (!written) {
        failure = App::Tagged("settings: cannot write ") + temp + ": " + std::strerror(writeErrno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int renameErrno = errno;
        failure = App::Tagged("settings: cannot replace ") + path + ": " + std::strerror(renameErrno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// The one thread that waits for the disk on the game's behalf. The game's thread hands it a finished text and goes
// on with its frame; a text handed while an older one still waits replaces it (the newest values win, and a slider
// dragged over a slow disk costs one write at a time). It writes one text at a time, and only it writes while it is
// busy. Its warning lines are taken back by the game's thread, which logs them (the log's sinks belong to that
// thread). The thread starts with the first text; at exit whatever was handed to it is written before it ends.
class Writer {
public:
    // The texts travel between three buffers (the game's and these two); each has room for the game's keys from the
    // start, so that no hand-off once warm finds a buffer that must grow.
    Writer() {
        _waitingText.reserve(1024);
        _writingText.reserve(1024);
    }
    ~Writer() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = true;
        }
        _wake.notify_one();
        if (_thread.joinable()) _thread.join();
    }

    // Takes `text` by swapping buffers with the waiting one, so no storage changes hands and none is made once warm.
    void Hand(const std::string& path, std::string& text) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _waitingPath.assign(path);
            _waitingText.swap(text);
            _waiting = true;
            if (!_thread.joinable()) _thread = std::thread([this] { Run(); });
        }
        _wake.notify_one();
    }

    // Waits until every text handed over is on the disk (or failed), then moves the warning lines not yet taken
    // into `failures`. Returns at once when nothing was handed.
    void WaitIdle(std::vector<std::string>& failures) {
        std::unique_lock<std::mutex> lock(_mutex);
        _idle.wait(lock, [this] { return !_waiting && !_busy; });
        TakeFailures(failures);
    }
    // The warning lines of writes finished so far, without waiting for one in progress.
    void TakeFailuresNow(std::vector<std::string>& failures) {
        std::lock_guard<std::mutex> lock(_mutex);
        TakeFailures(failures);
    }

private:
    void TakeFailures(std::vector<std::string>& failures) {
        if (!_failures.empty()) failures.swap(_failures);
    }

    void Run() {
        std::string failure;
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _waiting || _stopping; });
            if (!_waiting) return;  // stopping, and everything handed over is written
            _writingPath.swap(_waitingPath);
            _writingText.swap(_waitingText);
            _waiting = false;
            _busy = true;
            lock.unlock();
            const bool ok = WriteWhole(_writingPath, _writingText, _temp, failure);
            lock.lock();
            _busy = false;
            if (!ok) _failures.push_back(failure);
            if (!_waiting) _idle.notify_all();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake, _idle;
    std::thread _thread;
    std::string _waitingPath, _waitingText;         // the newest text handed over, not yet begun
    std::string _writingPath, _writingText, _temp;  // the writer's own while it writes (no lock held)
    bool _waiting = false, _busy = false, _stopping = false;
    std::vector<std::string> _failures;
};

Writer& TheWriter() {
    static Writer writer;
    return writer;
}

// Waits for the writer, then logs its failed writes, each once. Returns false when one had failed.
bool FinishBackgroundWrites() {
    std::vector<std::string> failures;
    TheWriter().WaitIdle(failures);
    for (const std::string& line : failures) Log::Warning(line);
    return failures.empty();
}
#endif

#ifdef __EMSCRIPTEN__
// Each key is its own localStorage item holding "i:<n>" or "f:<x>"; a refused store leaves the defaults.
// The JavaScript inside EM_JS is not C++: clang-format would break "===" apart.
// clang-format off
// Only the keys that begin with the application's prefix are its settings; the page's origin may hold others.
EM_JS(char*, storage_dump, (const char* keyPrefix), {
    var out = {};
    var prefix = UTF8ToString(keyPrefix);
    try {
        for (var i = 0; i < localStorage.length; i++) {
            var k = localStorage.key(i);
            if (k.indexOf(prefix) === 0) out[k] = localStorage.getItem(k);
        }
    } catch (e) { return 0; }
    var s = JSON.stringify(out);
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});
EM_JS(int, storage_set, (const char* key, const char* value), {
    try { localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); return 1; } catch (e) { return 0; }
});
EM_JS(void, storage_remove, (const char* key), {
    try { localStorage.removeItem(UTF8ToString(key)); } catch (e) {}
});
// clang-format on
#endif
}  // namespace

std::string Settings::DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        base = ".";
    return (base / App::Info().DataFolderName / "settings.json").string();
}

void Settings::Open(const std::string& path) {
#ifndef __EMSCRIPTEN__
    // The old store's writes end first: their failures are logged, and a file opened again is read whole.
    FinishBackgroundWrites();
#endif
    _path = path;
    _values.clear();
    _savePending = false;
    _saveCount = 0;
    _refused = false;
#ifndef __EMSCRIPTEN__
    if (!_path.empty()) RemoveStaleTemps(_path);
#endif
    Load();
}

bool Settings::Load() {
#ifdef __EMSCRIPTEN__
    char* dump = storage_dump(App::Info().SettingsKeyPrefix.c_str());
    if (!dump) {
        Log::Warning(App::Tagged("settings: browser storage refused; using defaults"));
        return false;
    }
    json j = json::parse(dump, nullptr, false);
    std::free(dump);
    if (!j.is_object()) return false;
    for (const auto& [key, v] : j.items()) {
        if (_values.size() >= MaxKeys) break;
        if (!v.is_string() || !KeyLooksOurs(key)) continue;
        const std::string s = v.get<std::string>();
        if (s.size() < 2 || s[1] != ':') continue;
        char* end = nullptr;
        bool clamped = false;
        if (s[0] == 'i') {
            const long long n = std::strtoll(s.c_str() + 2, &end, 10);
            if (end && *end == 0) _values[key] = ClampToInt(static_cast<long double>(n), clamped);
        } else if (s[0] == 'f') {
            const double f = std::strtod(s.c_str() + 2, &end);
            if (end && *end == 0)
                if (const std::optional<float> value = ClampToFloat(f, clamped)) _values[key] = *value;
        }
        if (clamped) Log::Warning(App::Tagged("settings: ") + key + " is out of range; clamped");
    }
    return true;
#else
    if (_path.empty()) return true;
    std::string text, error;
    switch (Paths::ReadRegularFile(_path, MaxFileBytes, text, error)) {
        case Paths::ReadResult::Missing:
            return true;
        case Paths::ReadResult::Refused:
            // Never written over either: renaming onto a device or a folder's name is not ours to do.
            _refused = true;
            Log::Warning(App::Tagged("settings: cannot read ") + _path + ": " + error +
                         "; using defaults and not saving");
            return false;
        case Paths::ReadResult::Ok:
            break;
    }
    std::string_view body(text);
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);  // a byte-order mark some editors add
    // A NUL byte is damage even where the parser would stop at it and call the rest fine.
    json j =
        body.find('\0') == std::string_view::npos ? json::parse(body, nullptr, false) : json(json::value_t::discarded);
    std::map<std::string, Value> values;
    if (j.is_object()) {
        FromJson(j, values, _path);
    } else if (j.is_discarded()) {
        const size_t kept = Salvage(body, values);
        Log::Warning(App::Tagged("settings: ") + _path + " is corrupt; kept the " + std::to_string(kept) +
                     " values that could be read, the rest are defaults until the next save");
    } else {
        Log::Warning(App::Tagged("settings: ") + _path +
                     " is corrupt (not an object); using defaults until the next save");
        return false;
    }
    _values = std::move(values);
    return true;
#endif
}

int Settings::GetInt(const std::string& key, int defaultValue) {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (const int* v = std::get_if<int>(&it->second)) return *v;
    // A whole number written with a fraction (500.0, as other tools write it) is that whole number.
    const float f = std::get<float>(it->second);
    bool clamped = false;
    if (std::trunc(f) == f) return ClampToInt(static_cast<long double>(f), clamped);
    return defaultValue;
}

float Settings::GetFloat(const std::string& key, float defaultValue) {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (const float* v = std::get_if<float>(&it->second)) return *v;
    return defaultValue;
}

void Settings::SetInt(const std::string& key, int value) {
    _values[key] = value;
}
void Settings::SetFloat(const std::string& key, float value) {
    // Only finite numbers are stored: a NaN keeps the value before it, an infinity is the largest float.
    bool clamped = false;
    const std::optional<float> f = ClampToFloat(static_cast<double>(value), clamped);
    if (!f && std::isnan(value)) {
        Log::Warning(App::Tagged("settings: ") + key + " set to a value that is not a number; kept the one before");
        return;
    }
    _values[key] = f ? *f : (value > 0 ? FLT_MAX : -FLT_MAX);
}
bool Settings::HasKey(const std::string& key) {
    return _values.count(key) != 0;
}
void Settings::DeleteKey(const std::string& key) {
    _values.erase(key);
#ifdef __EMSCRIPTEN__
    storage_remove(key.c_str());
#endif
}

bool Settings::FlushPendingSave() {
#ifdef __EMSCRIPTEN__
    // localStorage is written at once and never waits for a disk.
    if (!_savePending) return true;
    _savePending = false;
    return Save();
#else
    // Failures of earlier writes are reported by the game's thread, once each.
    bool ok = true;
    {
        std::vector<std::string> failures;
        TheWriter().TakeFailuresNow(failures);
        for (const std::string& line : failures) Log::Warning(line);
        ok = failures.empty();
    }
    if (!_savePending) return ok;
    _savePending = false;
    ++_saveCount;
    if (!CanWrite()) return false;
    // Serialised here into a text kept from the last save (a save once warm allocates nothing); the writer waits
    // for the disk.
    static std::string text;
    WriteJson(_values, text);
    TheWriter().Hand(_path, text);
    return ok;
#endif
}

bool Settings::FinishWrites() {
    const bool flushed = FlushPendingSave();
#ifdef __EMSCRIPTEN__
    return flushed;
#else
    return FinishBackgroundWrites() && flushed;
#endif
}

bool Settings::CanWrite() {
#ifndef __EMSCRIPTEN__
    if (_path.empty()) return false;
    if (_refused) {
        Log::Warning(App::Tagged("settings: ") + _path + " is not a regular file; not saved");
        return false;
    }
#endif
    return true;
}

bool Settings::Save() {
    ++_saveCount;
#ifdef __EMSCRIPTEN__
    bool ok = true;
    for (const auto& [key, value] : _values) {
        char text[64];
        if (std::holds_alternative<int>(value))
            std::snprintf(text, sizeof text, "i:%d", std::get<int>(value));
        else
            std::snprintf(text, sizeof text, "f:%.9g", static_cast<double>(std::get<float>(value)));
        ok = storage_set(key.c_str(), text) && ok;
    }
    if (!ok) Log::Warning(App::Tagged("settings: browser storage refused the save"));
    return ok;
#else
    // The writer's texts are older than this one: they reach the disk first, and this write is the only one made
    // while it runs, here on the caller's thread, so its result is this call's.
    FinishBackgroundWrites();
    if (!CanWrite()) return false;
    static std::string text, temp, failure;
    WriteJson(_values, text);
    if (WriteWhole(_path, text, temp, failure)) return true;
    Log::Warning(failure);
    return false;
#endif
}

}  // namespace eng
