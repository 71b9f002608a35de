#pragma once
// StrokeTally: a per-stroke figure of the rules (heads cut so far, combo bonus already paid), keyed by stroke id.
//
// The entries sit in one array ordered by stroke id, whose room is made once (Capacity strokes): stroke ids only
// count up, so a new stroke's entry goes at the end, and a cut finds its stroke's entry without allocating.
// Emptying keeps the room; only a game with more than Capacity strokes that cut something makes more.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Assert.h"

namespace trw {

class StrokeTally {
public:
    static constexpr size_t Capacity = 1024;

    StrokeTally() { _entries.reserve(Capacity); }

    // The figure of a stroke (0 when it has none yet).
    int32_t Get(int32_t stroke) const {
        const auto it = Find(stroke);
        return it != _entries.end() && it->Stroke == stroke ? it->Value : 0;
    }
    void Set(int32_t stroke, int32_t value) {
        if (_entries.empty() || _entries.back().Stroke < stroke) {
            _entries.push_back({stroke, value});  // the usual case: the newest stroke
            return;
        }
        const auto it = std::lower_bound(_entries.begin(), _entries.end(), stroke,
                                         [](const Entry& e, int32_t s) { return e.Stroke < s; });
        if (it != _entries.end() && it->Stroke == stroke) {
            it->Value = value;
        } else {
            _entries.insert(it, {stroke, value});
        }
        ENG_ASSERT(std::is_sorted(_entries.begin(), _entries.end(),
                                  [](const Entry& a, const Entry& b) { return a.Stroke < b.Stroke; }),
                   "the tally stays ordered by stroke id");
    }
    size_t Size() const { return _entries.size(); }
    void Clear() { _entries.clear(); }

private:
    struct Entry {
        int32_t Stroke;
        int32_t Value;
    };
    std::vector<Entry>::const_iterator Find(int32_t stroke) const {
        if (!_entries.empty() && _entries.back().Stroke == stroke) return _entries.end() - 1;
        return std::lower_bound(_entries.begin(), _entries.end(), stroke,
                                [](const Entry& e, int32_t s) { return e.Stroke < s; });
    }

    std::vector<Entry> _entries;
};

}  // namespace trw
