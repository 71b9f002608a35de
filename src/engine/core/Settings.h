#pragma once
// Persistent key-value store of integers and floats. Values live in memory and reach storage on a save:
// a JSON file written to a temporary file of the writer's own and renamed over the old one (so a crash never leaves
// half a file, and two copies of the game saving at once never damage it: the last one wins), or the browser's
// localStorage on the web. A missing store is empty. Only finite numbers in their kind's range are kept: a value
// beyond it is clamped, one of the wrong kind drops that key alone (a warning names it), and a damaged file keeps
// every `"key": number` that can still be read. A path that is no regular file, or a file over 64 KB, is reported
// and never written over.
#include <map>
#include <string>
#include <variant>

namespace eng {

class Settings {
public:
    // Opens the store at path (the web build ignores it) and loads it; replaces whatever was open.
    static void Open(const std::string& path);
    // Default file: $XDG_DATA_HOME/<app>/settings.json, else ~/.local/share/<app>/settings.json, where <app> is
    // AppInfo::DataFolderName.
    static std::string DefaultPath();
    static const std::string& Path() { return _path; }

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.f);
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static bool HasKey(const std::string& key);
    // Removes a key (the check run puts back a store that did not have it).
    static void DeleteKey(const std::string& key);
    // Writes the store out and returns when it is on the disk (the writes handed to the background writer are
    // made first). Returns false (after a warning line) when it could not be written.
    static bool Save();
    // Asks for a write without making it: the scene writes the store at the end of the frame, and the platform
    // when the application quits or its window or page is hidden. A setting changed many times within a frame or
    // during a drag costs one write a frame at most, and the newest values are the ones written.
    static void RequestSave() { _savePending = true; }
    static bool SavePending() { return _savePending; }
    // Makes the write asked for, if any, without waiting for the disk: the text is made here and a writer thread
    // puts it on the disk (a newer text replaces one still waiting there). A failed write is logged here, at the
    // next call. Returns false when the store cannot be written or an earlier write was found to have failed (the
    // request is dropped either way: the next change asks again). The web build writes at once.
    static bool FlushPendingSave();
    // Makes the write asked for and waits until every write is on the disk: for quitting and for a hidden window,
    // after which the process may end without another word. Returns false when a write failed.
    static bool FinishWrites();
    // Writes made since the store was opened (a read-out for tests and diagnostics).
    static int SaveCount() { return _saveCount; }

private:
    using Value = std::variant<int, float>;
    static bool Load();
    // False (with a warning for a refused path) when this store has nowhere to be written.
    static bool CanWrite();
    static inline std::map<std::string, Value> _values;
    static inline std::string _path;
    static inline bool _savePending = false;
    static inline int _saveCount = 0;
    // The path is there but is no regular file (a FIFO, a device, a folder): neither read nor written over.
    static inline bool _refused = false;
};

}  // namespace eng
