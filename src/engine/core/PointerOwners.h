#pragma once
// Who owns each press of the pointer. A press that begins on one of the screen UI's controls belongs to the UI;
// any other press belongs to the game. The UI's pointer handling decides it once, when the press is first looked
// at in its frame, and both the UI and the game read the answer here, so neither has to guess what the other did.
// Presses are numbered by Input (PointerEvent::Press); the last few are remembered, enough for every press that can
// still be held or be in the current frame's events.
#include <array>
#include <cstdint>

#include "engine/core/Object.h"

namespace eng {

enum class PointerOwner : uint8_t { None, Ui, Game };

class PointerOwners {
public:
    // None for a press that was never decided (its press happened before this scene ran, or long ago).
    PointerOwner Of(uint32_t press) const {
        if (press == 0) return PointerOwner::None;
        for (const Entry& e : _entries)
            if (e.press == press) return e.owner;
        return PointerOwner::None;
    }
    void Set(uint32_t press, PointerOwner owner) {
        if (press == 0) return;
        for (Entry& e : _entries)
            if (e.press == press) {
                e.owner = owner;
                return;
            }
        _entries[_next] = {press, owner};
        _next = (_next + 1) % _entries.size();
    }
    void Clear() {
        _entries = {};
        _ui = {};
    }

    // The press the screen UI is following in this scene (0: none) and the control (a button or a slider) that
    // took it; the UI's pointer handling keeps it here, so every scene follows its own press.
    struct UiFollow {
        uint32_t Press = 0;
        Ref<Object> Control;
    };
    UiFollow& Ui() { return _ui; }

private:
    struct Entry {
        uint32_t press = 0;
        PointerOwner owner = PointerOwner::None;
    };
    std::array<Entry, 16> _entries{};
    size_t _next = 0;
    UiFollow _ui;
};

}  // namespace eng
