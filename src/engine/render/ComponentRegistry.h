#pragma once
// ComponentRegistry: the live objects of one kind (cameras, lights, renderers), kept by their own constructor and
// destructor so the renderer can walk them every frame without searching the scene or allocating.
#include <cstddef>
#include <vector>

namespace eng {

template <class T>
class ComponentRegistry {
public:
    // Adds an object; `slot` (a field of the object) remembers where it sits.
    void Add(T* item, size_t& slot) {
        slot = _items.size();
        _items.push_back(item);
    }
    // Removes an object. Stable keeps the creation order of the rest (cameras and lights, where "the first one"
    // matters); otherwise the last object fills the hole in constant time.
    void Remove(T* item, size_t& slot, bool stable) {
        if (slot >= _items.size() || _items[slot] != item) return;
        if (stable) {
            _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(slot));
            for (size_t i = slot; i < _items.size(); ++i) SlotOf(_items[i]) = i;
        } else {
            _items[slot] = _items.back();
            SlotOf(_items[slot]) = slot;
            _items.pop_back();
        }
        slot = static_cast<size_t>(-1);
    }
    const std::vector<T*>& Items() const { return _items; }

private:
    static size_t& SlotOf(T* item) { return item->_registrySlot; }
    std::vector<T*> _items;
};

}  // namespace eng
