#pragma once
// UiEvent: the listeners of a button's click or a slider's value change. Listeners are only ever added, so a
// handler wired by one part of the game is never dropped by another; they run in the order they were added.
// A listener added while the event is being raised first runs the next time.
#include <cstddef>
#include <functional>
#include <utility>
#include <deque>

namespace eng {

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener listener) {
        if (listener) _listeners.push_back(std::move(listener));
    }
    size_t ListenerCount() const { return _listeners.size(); }

    void Invoke(Args... args) {
        // By index and up to the count at the start; a deque keeps the running listener in place when it adds
        // another.
        const size_t count = _listeners.size();
        for (size_t i = 0; i < count; ++i) _listeners[i](args...);
    }

private:
    std::deque<Listener> _listeners;
};

}  // namespace eng
