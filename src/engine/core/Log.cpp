/*
 * Writes log lines to one place: the installed sink, or the platform's error output or console
 * when there is none. Info, Warning and Error go through Write, which drops lines below the
 * minimum level and holds one mutex while a line goes out. SetSink takes the same mutex, so a sink
 * is not swapped in the middle of a line.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#ifdef __EMSCRIPTEN__
#include <emscripten/console.h>
#endif

namespace eng {
namespace {
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
// One line at a time, whichever thread writes it.
std::mutex& LineMutex() {
    static std::mutex mutex;
    return mutex;
}
LogLevel& MinimumLevel() {
    static LogLevel level = LogLevel::Info;
    return level;
}
#ifndef __EMSCRIPTEN__
const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return "[warning] ";
        case LogLevel::Error:
            return "[error] ";
        default:
            return "[info] ";
    }
}
#endif
}  // namespace

void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Log::Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

void Log::Write(LogLevel level, std::string_view message) {
    if (static_cast<int>(level) < static_cast<int>(MinimumLevel())) return;
    // The lock stays held while the sink runs and is not recursive, so a sink that logs would
    // block on itself.
    std::lock_guard<std::mutex> lock(LineMutex());
    if (auto& sink = CurrentSink()) {
        sink(level, message);
        return;
    }
#ifdef __EMSCRIPTEN__
    std::string line(message);
    if (level == LogLevel::Error)
        emscripten_console_error(line.c_str());
    else if (level == LogLevel::Warning)
        emscripten_console_warn(line.c_str());
    else
        emscripten_console_log(line.c_str());
#else
    // A string_view need not end in a zero byte, so the length is passed along.
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
#endif
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard<std::mutex> lock(LineMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void Log::SetMinimumLevel(LogLevel level) {
    MinimumLevel() = level;
}

LogCapture::LogCapture() {
    // The sink holds this pointer, and nested captures must end in reverse order for the right
    // sink to come back.
    _previous = Log::SetSink([this](LogLevel level, std::string_view text) {
        _lines.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    Log::SetSink(std::move(_previous));
}

int LogCapture::Count(std::string_view fragment) const {
    int n = 0;
    for (const auto& line : _lines)
        if (line.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace eng
