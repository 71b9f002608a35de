#pragma once
// Registry: the live objects of one kind in one scene (its cameras, lights, renderables, active canvases), kept
// by the objects themselves, so the renderer and the UI walk them every frame without searching the scene or
// allocating. Each scene has its own (Scene::Cameras() ...): two scenes in one process never see each other's.
//
// An object that can be registered holds a RegistryLink<T> and joins with Add(this, link); the link leaves its
// registry by itself when the object goes away, so a destructor needs no code for it.
#include <cstddef>
#include <vector>

#include "engine/core/Assert.h"

namespace eng {

template <class T>
class Registry;

template <class T>
class RegistryLink {
public:
    RegistryLink() = default;
    RegistryLink(const RegistryLink&) = delete;
    RegistryLink& operator=(const RegistryLink&) = delete;
    ~RegistryLink() {
        if (_registry) _registry->RemoveAt(_slot);
    }
    // Leaves the registry (nothing when not in one).
    void Unlink() {
        if (_registry) _registry->RemoveAt(_slot);
    }

private:
    friend class Registry<T>;
    Registry<T>* _registry = nullptr;
    size_t _slot = 0;
};

template <class T>
class Registry {
public:
    // Ordered registries keep the order objects joined in (cameras and lights, where "the first one" matters);
    // the others let the last object fill a hole in constant time.
    explicit Registry(bool ordered) : _ordered(ordered) {}
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    ~Registry() {
        for (RegistryLink<T>* link : _links) link->_registry = nullptr;
    }

    // Adds an object at the end, with the link it holds; nothing when it is already in this registry.
    void Add(T* item, RegistryLink<T>& link) {
        if (link._registry == this) return;
        ENG_ASSERT(link._registry == nullptr, "an object belongs to one registry");
        link._registry = this;
        link._slot = _items.size();
        _items.push_back(item);
        _links.push_back(&link);
    }

    const std::vector<T*>& Items() const { return _items; }
    size_t Size() const { return _items.size(); }

private:
    friend class RegistryLink<T>;

    void RemoveAt(size_t slot) {
        ENG_ASSERT(slot < _items.size() && _links[slot]->_registry == this, "a registry slot in range");
        _links[slot]->_registry = nullptr;
        if (_ordered) {
            _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(slot));
            _links.erase(_links.begin() + static_cast<std::ptrdiff_t>(slot));
            for (size_t i = slot; i < _links.size(); ++i) _links[i]->_slot = i;
        } else {
            _items[slot] = _items.back();
            _links[slot] = _links.back();
            _links[slot]->_slot = slot;
            _items.pop_back();
            _links.pop_back();
        }
    }

    std::vector<T*> _items;
    std::vector<RegistryLink<T>*> _links;  // _links[i] is held by _items[i]
    bool _ordered;
};

}  // namespace eng
