#include "engine/core/Settings.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {
#ifndef __EMSCRIPTEN__
// The file is one flat object: integers as JSON integers, floats as JSON numbers with a fraction.
json ToJson(const std::map<std::string, std::variant<int, float>>& values) {
    json j = json::object();
    for (const auto& [key, value] : values) {
        if (std::holds_alternative<int>(value))
            j[key] = std::get<int>(value);
        else
            j[key] = static_cast<double>(std::get<float>(value));
    }
    return j;
}

bool FromJson(const json& j, std::map<std::string, std::variant<int, float>>& out) {
    if (!j.is_object()) return false;
    for (const auto& [key, entry] : j.items()) {
        if (entry.is_number_integer())
            out[key] = entry.get<int>();
        else if (entry.is_number_float())
            out[key] = entry.get<float>();
        else
            return false;
    }
    return true;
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
    _path = path;
    _values.clear();
    _savePending = false;
    _saveCount = 0;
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
        if (!v.is_string()) continue;
        const std::string s = v.get<std::string>();
        if (s.size() < 2 || s[1] != ':') continue;
        char* end = nullptr;
        if (s[0] == 'i') {
            long n = std::strtol(s.c_str() + 2, &end, 10);
            if (end && *end == 0) _values[key] = static_cast<int>(n);
        } else if (s[0] == 'f') {
            float f = std::strtof(s.c_str() + 2, &end);
            if (end && *end == 0 && std::isfinite(f)) _values[key] = f;
        }
    }
    return true;
#else
    std::error_code ec;
    if (_path.empty() || !fs::exists(_path, ec)) return true;
    std::ifstream in(_path, std::ios::binary);
    if (!in) {
        Log::Warning(App::Tagged("settings: cannot read ") + _path + "; using defaults");
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    json j = json::parse(buffer.str(), nullptr, false);
    std::map<std::string, Value> values;
    if (j.is_discarded() || !FromJson(j, values)) {
        Log::Warning(App::Tagged("settings: ") + _path + " is corrupt; using defaults until the next save");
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
    _values[key] = value;
}
bool Settings::HasKey(const std::string& key) {
    return _values.count(key) != 0;
}

bool Settings::FlushPendingSave() {
    if (!_savePending) return true;
    _savePending = false;
    return Save();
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
    if (_path.empty()) return false;
    std::error_code ec;
    const fs::path target(_path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const fs::path temp = target.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out) {
            out << ToJson(_values).dump(2) << '\n';
            out.flush();
        }
        if (!out) {
            Log::Warning(App::Tagged("settings: cannot write ") + temp.string() + ": " + std::strerror(errno));
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        Log::Warning(App::Tagged("settings: cannot replace ") + _path + ": " + ec.message());
        fs::remove(temp, ec);
        return false;
    }
    return true;
#endif
}

}  // namespace eng
