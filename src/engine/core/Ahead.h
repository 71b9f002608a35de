#pragma once
// Ahead: one piece of work begun early, on a thread of its own, and taken where it is needed. The start-up uses
// it for work the first frame needs but that needs no window or GL context (a picture painted, a file read and
// checked, the audio device opened), begun before the platform makes the window so the two overlap.
//
// Take waits for the work if it is not done yet and hands its result over once; a second Take, or a Take without
// Begin, has nothing. The web build has no threads: there Begin does nothing and the taker does the work itself,
// as it would without it. So a taker always has a path of its own for "nothing was done ahead".
//
// The work must not touch what the main thread changes meanwhile and must write no log lines (a line would come
// out of order); it reports what went wrong in its result, for the taker to log or to do the work again itself.
// Begin and Take belong to one thread (the main one).
#include <functional>
#include <future>
#include <optional>
#include <system_error>
#include <utility>

namespace eng {

template <class T>
class Ahead {
public:
    Ahead() = default;
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;
    // Work still running when its holder goes is waited for (a std::async future's own rule).
    ~Ahead() = default;

    // Starts the work on a thread of its own (natively; nothing on the web). Work begun before and not taken is
    // waited for and dropped first. Where no thread can be started, nothing is begun.
    void Begin(std::function<T()> work) {
        _result = {};
#ifndef __EMSCRIPTEN__
        try {
            _result = std::async(std::launch::async, std::move(work));
        } catch (const std::system_error&) {
            _result = {};
        }
#else
        (void)work;
#endif
    }

    // Whether work was begun and not yet taken.
    bool Begun() const {
        return _result.valid();
    }

    // The work's result, waiting for it; nothing when none was begun or it was taken already. Work that threw
    // gives nothing too (the taker then does it again in its own way, and reports what goes wrong there).
    std::optional<T> Take() {
        if (!_result.valid()) return std::nullopt;
        try {
            return std::optional<T>(_result.get());
        } catch (...) {
            return std::nullopt;
        }
    }

private:
    std::future<T> _result;
};

}  // namespace eng
