#pragma once
// Log: three levels to standard error (the browser console on the web), and a capture sink for tests. Any thread
// may write a line (lines are written one at a time); a sink must not write to the log itself.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Replaces where lines go; an empty sink restores standard error. Returns the previous sink.
    static Sink SetSink(Sink sink);
    // Lines below this level are dropped (the benchmarks silence the log this way).
    static void SetMinimumLevel(LogLevel level);
};

// Collects every line written while it lives, for tests; also forwards nothing to standard error.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return _lines; }
    // Number of lines that contain the fragment (at any level).
    int Count(std::string_view fragment) const;
    bool Contains(std::string_view fragment) const { return Count(fragment) > 0; }
    void Clear() { _lines.clear(); }

private:
    std::vector<Line> _lines;
    Log::Sink _previous;
};

}  // namespace eng
