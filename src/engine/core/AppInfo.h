#pragma once
// AppInfo: what the application tells the engine about itself, once, before anything else runs (main() does it
// first). The engine names no application: its window title, settings folder, browser storage keys, HTTP user
// agent and the prefix of its own log lines all come from here. Process-wide by nature (one application per
// process); see docs/architecture.md for the short list of such things.
#include <string>
#include <string_view>
#include <utility>

namespace eng {

struct AppInfo {
    std::string Title = "eng";           // the window's title
    std::string DataFolderName = "eng";  // the folder of the settings file under the user's data folder
    std::string SettingsKeyPrefix;       // browser storage: the keys that belong to this application's settings
    std::string UserAgent = "eng";       // sent with every HTTP request
    std::string LogPrefix;               // begins every log line of the engine's own faults and notes
};

class App {
public:
    static const AppInfo& Info() { return _info; }
    static void SetInfo(AppInfo info) { _info = std::move(info); }
    // Shorthand for engine log lines: the prefix followed by the text.
    static std::string Tagged(std::string_view text) { return _info.LogPrefix + std::string(text); }

private:
    static inline AppInfo _info;
};

}  // namespace eng
