#pragma once
// Component: behaviour attached to a Node. The scene calls, in this order over its life:
//   Awake      once, when added to a node that is active in the hierarchy (or when the node first becomes so)
//   OnEnable   each time it becomes enabled and active
//   Start      once, just before its first Update
//   Update     once per frame while enabled and active
//   OnDisable  each time it stops being enabled and active (also before OnDestroy)
//   OnDestroy  once, at the end of the frame in which it (or its node) was destroyed
#include <cstddef>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace eng {

class Node;
class Scene;

class Component : public Object {
public:
    ~Component() override;

    Node* GetNode() const { return _node; }
    Scene* GetScene() const;
    template <class T>
    T* GetComponent() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, and its node active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Starts a routine owned by this component; it runs at once up to its first wait.
    RoutineHandle StartRoutine(Routine routine);
    // Ends a routine where it stands; harmless for a handle that already ended.
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

protected:
    Component() = default;
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Node;
    friend class Scene;

    Node* _node = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _onEnableCalled = false;
    bool _destroyed = false;  // OnDestroy has run; the object goes away right after
    size_t _listIndex = 0;    // place in the scene's update list
};

}  // namespace eng
