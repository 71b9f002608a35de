/*
 * Owns a scene's nodes and running routines and drives them frame by frame. Frame starts
 * components, updates them phase by phase, advances the routines, and then carries out the
 * destructions and recyclings that were asked for. Destroy and Recycle only mark and queue, so
 * pointers stay usable until that flush. Component slots are emptied rather than erased during the
 * work and closed up at the end of the frame, which keeps indices steady while callbacks run.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Settings.h"
#include "engine/core/Assert.h"
#include "engine/core/Time.h"

namespace eng {

Scene::Scene() = default;

Scene::~Scene() {
    _tearingDown = true;
    // Routine frames go first, while the nodes and components their locals may refer to still
    // exist.
    for (auto& e : _routines)
        if (e.handle) {
            e.handle.destroy();
            e.handle = {};
        }
    while (!_nodes.empty()) {
        Node* root = _nodes.back().get();
        while (root->_parent) root = root->_parent;
        DestroyNow(root);
    }
}

Node* Scene::CreateNode(std::string name, Node* parent) {
    auto node = std::unique_ptr<Node>(new Node(this, std::move(name)));
    Node* raw = node.get();
    // The node's own slot, so DestroyNow can remove it without a search.
    raw->_sceneIndex = _nodes.size();
    _nodes.push_back(std::move(node));
    if (parent) raw->SetParent(parent);
    return raw;
}

void Scene::Destroy(Node* node) {
    // Destroy overrides a pending Recycle: clearing _recycling lets the node through to the
    // destroy queue. A second Destroy is ignored.
    if (!node || (node->_destroyPending && !node->_recycling)) return;
    node->_recycling = false;
    node->_destroyPending = true;
    _pendingNodes.emplace_back(node);
}

void Scene::Recycle(Node* node) {
    // A node already waiting to be destroyed cannot be turned back into a recycled one.
    if (!node || node->_destroyPending) return;
    node->_destroyPending = true;
    node->_recycling = true;
    _pendingRecycles.emplace_back(node);
}

void Scene::Destroy(Component* component) {
    if (!component || component->_destroyPending) return;
    component->_destroyPending = true;
    _pendingComponents.emplace_back(component);
}

Node* Scene::Find(std::string_view name) const {
    // Roots in creation order, each searched depth first; inactive subtrees are skipped.
    struct Walker {
        static Node* Search(Node* n, std::string_view name) {
            if (!n->ActiveSelf() || n->DestroyPending()) return nullptr;
            if (n->Name() == name) return n;
            for (Node* child : n->Children())
                if (Node* hit = Search(child, name)) return hit;
            return nullptr;
        }
    };
    for (const auto& n : _nodes)
        if (!n->_parent)
            if (Node* hit = Walker::Search(n.get(), name)) return hit;
    return nullptr;
}

// For "A/B/C" each root named "A" is asked for "B/C"; a root without it passes the search on to
// the next root of that name. Unlike Find, this does not skip inactive roots.
Node* Scene::FindPath(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& n : _nodes) {
        if (n->_parent || n->_destroyPending || n->_name != rootName) continue;
        if (slash == std::string_view::npos) return n.get();
        if (Node* hit = n->FindChild(path.substr(slash + 1))) return hit;
    }
    return nullptr;
}

std::vector<Node*> Scene::Roots() const {
    std::vector<Node*> roots;
    for (const auto& n : _nodes)
        if (!n->_parent) roots.push_back(n.get());
    return roots;
}

void Scene::Frame(float unscaledDelta) {
    Time::BeginFrame(unscaledDelta);
    // Taken once for the whole frame: components appended by a callback lie past it and get their
    // Start and Update from the next frame on.
    const size_t count = _components.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = _components[i];
        // A component that is inactive now is tested again each frame, so its Start comes on the
        // first frame that finds it active.
        if (c && !c->_started && !c->_destroyed && c->IsActiveAndEnabled()) {
            c->_started = true;
            c->Start();
        }
    }
    for (int phase = 0; phase < UpdatePhaseCount; ++phase) {
        const auto p = static_cast<UpdatePhase>(phase);
        // One phase finishes for all components before the next begins. The state is tested again
        // for each call, since an earlier Update may have disabled or destroyed this component.
        for (size_t i = 0; i < count; ++i) {
            Component* c = _components[i];
            if (c && c->_phase == p && c->_started && !c->_destroyed && c->IsActiveAndEnabled()) c->Update();
        }
    }
    // Before the flush, so a routine can still run once in the frame in which its owner was marked
    // for destruction.
    AdvanceRoutines();
    FlushDestroyed();
    // The settings changed during the frame reach the store once, with their last values.
    Settings::FlushPendingSave();
    // Closes the holes in order: [A, null, C] becomes [A, C], and C's _listIndex drops from 2 to
    // 1. This must wait until the loops above are over, as it moves entries.
    if (_componentsHaveHoles) {
        size_t out = 0;
        for (Component* c : _components)
            if (c) {
                c->_listIndex = out;
                _components[out++] = c;
            }
        _components.resize(out);
        _componentsHaveHoles = false;
    }
}

void Scene::StepFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) Frame(dt);
}

void Scene::FlushDestroyed() {
    // OnDestroy and OnDisable may destroy or recycle more; keep going until nothing is pending.
    while (!_pendingNodes.empty() || !_pendingComponents.empty() || !_pendingRecycles.empty()) {
        // Swapped out first, so that callbacks can queue more without changing the list being
        // walked. The two vectors trade places, which also keeps their capacity.
        _flushComponents.swap(_pendingComponents);
        for (auto& ref : _flushComponents)
            if (Component* c = ref.Get()) DestroyComponentNow(c);
        _flushComponents.clear();
        _flushNodes.swap(_pendingNodes);
        for (auto& ref : _flushNodes)
            if (Node* n = ref.Get()) DestroyNow(n);
        _flushNodes.clear();
        _flushRecycles.swap(_pendingRecycles);
        for (auto& ref : _flushRecycles) {
            Node* n = ref.Get();
            if (!n || !n->_recycling) continue;  // destroyed after all
            n->_recycling = false;
            n->_destroyPending = false;
            n->SetActive(false);
            n->ReissueSubtree();
        }
        _flushRecycles.clear();
    }
}

void Scene::DestroyComponentNow(Component* c) {
    if (c->_destroyed) return;
    // Set before the callbacks, so a destruction that comes back to this component through
    // OnDisable or OnDestroy returns at once.
    c->_destroyed = true;
    StopRoutinesOf(c);
    if (c->_onEnableCalled) {
        c->_onEnableCalled = false;
        c->OnDisable();
    }
    if (c->_awoken) c->OnDestroy();
    // Emptied, not erased: the indices of the other components stay valid until Frame closes the
    // holes.
    _components[c->_listIndex] = nullptr;
    _componentsHaveHoles = true;
    Node* node = c->_node;
    auto& list = node->_components;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    // Erasing the owning pointer deletes the component; `c` must not be used after this.
    if (it != list.end()) list.erase(it);
}

// Children go first, then components, then the node. The loops look at the lists afresh each time,
// because callbacks may change them.
void Scene::DestroyNow(Node* node) {
    while (!node->_children.empty()) DestroyNow(node->_children.back());
    while (!node->_components.empty()) DestroyComponentNow(node->_components.back().get());
    if (node->_parent) {
        auto& siblings = node->_parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
        node->_parent = nullptr;
    }
    const size_t index = node->_sceneIndex;
    // The last node takes the freed slot, so removal needs no shifting; its stored index must
    // follow it.
    if (index + 1 != _nodes.size()) {
        std::swap(_nodes[index], _nodes.back());
        _nodes[index]->_sceneIndex = index;
    }
    _nodes.pop_back();  // deletes the node
}

RoutineHandle Scene::StartRoutine(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    uint32_t index;
    if (!_routineFree.empty()) {
        index = _routineFree.back();
        _routineFree.pop_back();
    } else {
        index = static_cast<uint32_t>(_routines.size());
        _routines.push_back({});
    }
    RoutineEntry& e = _routines[index];
    e.handle = h;
    e.owner = owner;
    // Marks a new use of the slot. If slot 3 is reused, the old handle {4, 1} no longer matches
    // generation 2, and StopRoutine ignores it.
    ++e.generation;
    // While this is set, StopRoutine only leaves a request, because a coroutine must not be
    // destroyed while it is executing.
    e.running = true;
    e.stopRequested = false;
    const uint32_t generation = e.generation;
    const bool done = Routine::Begin(h);
    RoutineEntry& after = _routines[index];  // the vector may have grown meanwhile
    after.running = false;
    if (done || after.stopRequested) {
        after.handle.destroy();
        after.handle = {};
        after.owner = nullptr;
        _routineFree.push_back(index);
    }
    // Shifted by one so that index 0 can mean no routine. A routine that already finished gets a
    // handle too; stopping it does nothing.
    return {index + 1, generation};
}

void Scene::StopRoutine(RoutineHandle handle) {
    if (!handle.Valid() || handle.index == 0) return;
    // Handles come only from StartRoutine and the table never shrinks: an index past its end is a forged handle.
    ENG_ASSERT(handle.index <= _routines.size(), "a routine handle of this scene");
    if (handle.index > _routines.size()) return;
    const uint32_t index = handle.index - 1;
    RoutineEntry& e = _routines[index];
    if (e.generation != handle.generation || !e.handle) return;
    if (e.running) {
        e.stopRequested = true;
        return;
    }
    e.handle.destroy();
    e.handle = {};
    e.owner = nullptr;
    _routineFree.push_back(index);
}

void Scene::StopRoutinesOf(const Component* owner) {
    for (uint32_t i = 0; i < _routines.size(); ++i) {
        RoutineEntry& e = _routines[i];
        // The slot's current generation is passed, so the handle matches; a routine that is
        // executing is marked and destroyed once it suspends.
        if (e.handle && e.owner == owner) StopRoutine({i + 1, e.generation});
    }
}

int Scene::RunningRoutineCount() const {
    int n = 0;
    for (const auto& e : _routines)
        if (e.handle && !e.stopRequested) ++n;
    return n;
}

void Scene::AdvanceRoutines() {
    // Routines started during this pass may land past the count or in a reused slot ahead; in the
    // second case suspendedFrame holds them back until the next frame.
    const size_t count = _routines.size();
    for (size_t i = 0; i < count; ++i) {
        if (!_routines[i].handle || _routines[i].stopRequested) continue;
        _routines[i].running = true;
        const bool done = Routine::Advance(_routines[i].handle);
        // Looked up again, since the routine may have started others and made the vector move.
        RoutineEntry& e = _routines[i];
        e.running = false;
        if (done || e.stopRequested) {
            e.handle.destroy();
            e.handle = {};
            e.owner = nullptr;
            e.stopRequested = false;
            _routineFree.push_back(static_cast<uint32_t>(i));
        }
    }
}

}  // namespace eng
