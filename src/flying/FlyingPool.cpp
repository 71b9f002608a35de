/*
 * Keeps heads and bombs in two lists and finds a free one by looking for a switched-off node, so
 * there is no separate free list to keep in step. Build has to name the scene first; until then
 * Take gives null.
 */
#include "flying/FlyingPool.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "flying/HeadDefs.h"
#include "flying/Sliceable.h"

namespace trw {

namespace {
// A node still waiting for its removal at the end of the frame is not idle, even if already
// switched off: thrown again now, it would be taken away in flight.
bool Idle(const Sliceable* s) {
    const eng::Node* node = s->GetNode();
    return !node->ActiveSelf() && !node->DestroyPending();
}
}  // namespace

// Objects may outlive the pool, and their destructors would otherwise call Forget on a pool that
// is gone.
FlyingPool::~FlyingPool() {
    for (auto* list : {&_heads, &_bombs})
        for (Sliceable* s : *list) s->LeavePool();
}

void FlyingPool::Build(eng::Scene& scene, int heads, int bombs) {
    // Objects of the former scene are let go before the lists are cleared; from then on their
    // Remove destroys them instead of recycling.
    if (_scene != &scene) {
        for (auto* list : {&_heads, &_bombs}) {
            for (Sliceable* s : *list) s->LeavePool();
            list->clear();
        }
        _scene = &scene;
    }
    // Build only ever adds: asking for 10 heads when 16 exist makes none.
    _heads.reserve(static_cast<size_t>(std::max(heads, static_cast<int>(_heads.size()))));
    _bombs.reserve(static_cast<size_t>(std::max(bombs, static_cast<int>(_bombs.size()))));
    while (static_cast<int>(_heads.size()) < heads) Make(false);
    while (static_cast<int>(_bombs.size()) < bombs) Make(true);
}

Sliceable* FlyingPool::Make(bool bomb) {
    ENG_ASSERT(_scene != nullptr, "the pool has a scene to make objects in");
    eng::Node* node = _scene->CreateNode(bomb ? "Bomb" : "Head_");
    node->SetActive(false);
    auto* s = node->AddComponent<Sliceable>();
    s->JoinPool(this, bomb);
    (bomb ? _bombs : _heads).push_back(s);
    return s;
}

Sliceable* FlyingPool::Take(std::vector<Sliceable*>& list, bool bomb) {
    if (!_scene) return nullptr;
    for (Sliceable* s : list)
        if (Idle(s)) {
            s->GetNode()->SetActive(true);
            return s;
        }
    // Everything is in flight: one more, kept for later throws.
    Sliceable* s = Make(bomb);
    s->GetNode()->SetActive(true);
    return s;
}

void FlyingPool::Forget(const Sliceable* s) {
    for (auto* list : {&_heads, &_bombs}) list->erase(std::remove(list->begin(), list->end(), s), list->end());
}

int FlyingPool::IdleCount() const {
    int idle = 0;
    for (const auto* list : {&_heads, &_bombs})
        for (const Sliceable* s : *list) idle += Idle(s) ? 1 : 0;
    return idle;
}

}  // namespace trw
