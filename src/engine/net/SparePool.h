#pragma once
// SparePool: objects kept from one use to the next with their storage, so that a post once warm allocates nothing.
// Take gives a kept one (or a new one when none is kept); Keep holds a finished one for later, up to Capacity.
// Main thread only.
#include <cstddef>
#include <memory>
#include <vector>

namespace eng {

template <typename T, size_t Capacity>
class SparePool {
public:
    T* Take() {
        if (_spare.empty()) return new T();
        T* t = _spare.back().release();
        _spare.pop_back();
        return t;
    }
    bool Full() const { return _spare.size() >= Capacity; }
    // Holds t (already made ready for its next use) for a later Take; the caller checks Full first.
    void Keep(T* t) {
        if (_spare.capacity() < Capacity) _spare.reserve(Capacity);
        _spare.emplace_back(t);
    }

private:
    std::vector<std::unique_ptr<T>> _spare;
};

}  // namespace eng
