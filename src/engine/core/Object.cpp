/*
 * Gives each object a slot in one table and an id made of the slot's index and generation. The
 * constructor takes a slot, the destructor frees it, and Lookup turns an id back into a pointer
 * only while both parts still match.
 */
#include "engine/core/Object.h"

#include <vector>

namespace eng {
namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
};
struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty
    std::vector<uint32_t> free;
    int live = 0;
};
Table& Objects() {
    static Table table;
    return table;
}
}  // namespace

Object::Object() {
    Table& t = Objects();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    Slot& slot = t.slots[index];
    // A new slot starts at generation 1. Reused, it becomes 2, so an old id with generation 1 no
    // longer matches.
    ++slot.generation;
    slot.object = this;
    _id = {index, slot.generation};
    ++t.live;
}

Object::~Object() {
    Table& t = Objects();
    Slot& slot = t.slots[_id.index];
    slot.object = nullptr;
    t.free.push_back(_id.index);
    --t.live;
}

void Object::Reissue() {
    Slot& slot = Objects().slots[_id.index];
    ++slot.generation;
    _id.generation = slot.generation;
}

Object* Object::Lookup(ObjectId id) {
    const Table& t = Objects();
    if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
    const Slot& slot = t.slots[id.index];
    // A freed slot keeps its generation until it is reused, but its object is null, so the answer
    // is still null.
    return slot.generation == id.generation ? slot.object : nullptr;
}

int Object::LiveCount() {
    return Objects().live;
}

}  // namespace eng
