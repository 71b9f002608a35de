#pragma once
// Scene: owns every node and component, runs the frame (Start, Update, routines, end-of-frame destruction) and
// answers finds by name, by kind and by path. It also keeps the registries its renderers and UI walk every frame
// (cameras, lights, renderables, active canvases): the state of a scene is the scene's, so two scenes in one
// process never see each other. What is truly process-wide is listed in docs/architecture.md.
#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Node.h"
#include "engine/core/PointerOwners.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"

namespace eng {

class Camera;
class Canvas;
class Light;
class Renderable;

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Node* CreateNode(std::string name, Node* parent = nullptr);
    // Marks a node (with its children and components) or a component for removal at the end of the frame.
    void Destroy(Node* node);
    void Destroy(Component* component);
    // Marks a node for recycling at the end of the frame (pools): until then it is as a node marked for
    // destruction (DestroyPending); at the end of the frame it is switched off (its components hear OnDisable,
    // not OnDestroy) and every Ref to it, to the nodes under it and to their components reads as gone, but the
    // node, its children and components stay in the scene for their owner, who keeps plain pointers to them, to
    // take again. A Destroy of the node in the same frame wins.
    void Recycle(Node* node);

    // First active node with this name (roots first, then depth first); null when none.
    Node* Find(std::string_view name) const;
    // A node by path from a root: "Canvas/HUD/ScoreText"; active or not.
    Node* FindPath(std::string_view path) const;
    std::vector<Node*> Roots() const;
    size_t NodeCount() const { return _nodes.size(); }

    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        FindAllInto(out, includeInactive);
        return out;
    }
    // As FindAll, into out (cleared first): a caller that keeps out allocates nothing once it is large enough.
    template <class T>
    void FindAllInto(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        for (Component* c : _components)
            if (c && !c->_destroyed && (includeInactive || c->IsActiveAndEnabled()))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        for (Component* c : _components)
            if (c && !c->_destroyed && (includeInactive || c->IsActiveAndEnabled()))
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }

    // The scene's cameras and lights in creation order, its renderables in any order, and its canvases that are
    // enabled and active in the order they became so. The components join and leave by themselves.
    Registry<Camera>& Cameras() { return _cameras; }
    const Registry<Camera>& Cameras() const { return _cameras; }
    Registry<Light>& Lights() { return _lights; }
    const Registry<Light>& Lights() const { return _lights; }
    Registry<Renderable>& Renderables() { return _renderables; }
    const Registry<Renderable>& Renderables() const { return _renderables; }
    Registry<Canvas>& Canvases() { return _canvases; }
    const Registry<Canvas>& Canvases() const { return _canvases; }

    // The flat ambient colour of the scene's lighting, added to every lit surface (multiplied by its diffuse
    // colour) beside what its lights give.
    glm::vec3 AmbientLight() const { return _ambientLight; }
    void SetAmbientLight(glm::vec3 color) { _ambientLight = color; }

    // Who each press of the pointer belongs to (the screen UI or the game), decided once per press by the UI's
    // pointer handling and read by everyone else.
    PointerOwners& Pointer() { return _pointer; }
    const PointerOwners& Pointer() const { return _pointer; }

    // One frame of the given unscaled length: time, Start of every live component that has not started, Update of
    // every live component phase by phase (input, default, late), routines, then the destructions requested
    // during the frame.
    void Frame(float unscaledDelta);
    // Manual clock for tests: n frames of dt seconds each.
    void StepFrames(int n, float dt = 1.f / 60.f);

    // ---- routines (used by Component) ----
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(const Component* owner);
    int RunningRoutineCount() const;

private:
    friend class Node;
    friend class Component;

    struct RoutineEntry {
        Routine::Handle handle;
        Component* owner = nullptr;
        uint32_t generation = 0;
        bool running = false;
        bool stopRequested = false;
    };

    void Register(Component* c) {
        c->_listIndex = _components.size();
        c->_phase = c->Phase();
        _components.push_back(c);
    }
    void DestroyNow(Node* node);
    void DestroyComponentNow(Component* c);
    void FlushDestroyed();
    void AdvanceRoutines();

    std::vector<std::unique_ptr<Node>> _nodes;
    std::vector<Component*> _components;  // creation order; null where one was destroyed
    bool _componentsHaveHoles = false;
    std::vector<Ref<Node>> _pendingNodes;
    std::vector<Ref<Node>> _pendingRecycles;
    std::vector<Ref<Component>> _pendingComponents;
    // Scratch lists for the end-of-frame flush, kept so that destroying objects reuses their storage.
    std::vector<Ref<Node>> _flushNodes;
    std::vector<Ref<Node>> _flushRecycles;
    std::vector<Ref<Component>> _flushComponents;
    std::vector<RoutineEntry> _routines;
    std::vector<uint32_t> _routineFree;
    bool _tearingDown = false;
    PointerOwners _pointer;
    Registry<Camera> _cameras{true};
    Registry<Light> _lights{true};
    Registry<Renderable> _renderables{false};
    Registry<Canvas> _canvases{true};

    glm::vec3 _ambientLight{0.2f, 0.2f, 0.2f};
};

}  // namespace eng
