#pragma once
// Base of everything the scene owns (nodes and components), and Ref<T>: a handle that reads as gone once its
// object is destroyed, instead of dangling. Every object gets a slot in one table; a slot's generation rises each
// time it is reused, so a Ref remembers both and compares them.
#include <cstdint>

namespace eng {

struct ObjectId {
    uint32_t index = 0;  // 0 is never a live slot
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return _id; }
    // True from the call to Destroy until the end of the frame, when the object goes away.
    bool DestroyPending() const { return _destroyPending; }

    // The live object in a slot, or null when the slot was freed or reused.
    static Object* Lookup(ObjectId id);
    // Number of objects alive (tests and leak checks).
    static int LiveCount();

protected:
    // A new identity in the same slot: every Ref taken before reads as gone, as if the object had been destroyed
    // (the scene's recycling of pooled objects). Allocates nothing.
    void Reissue();

    bool _destroyPending = false;

private:
    ObjectId _id;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* object) : _ptr(object), _id(object ? object->Id() : ObjectId{}) {}  // NOLINT: implicit by design

    bool Alive() const { return _ptr != nullptr && Object::Lookup(_id) == _ptr; }
    T* Get() const { return Alive() ? _ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Alive(); }
    void Reset() { *this = Ref(); }
    bool operator==(const Ref& other) const { return _id == other._id; }
    bool Is(const T* object) const { return Alive() && _ptr == object; }

private:
    T* _ptr = nullptr;
    ObjectId _id;
};

}  // namespace eng
