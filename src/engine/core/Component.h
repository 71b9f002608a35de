#pragma once
// Component: behaviour attached to a Node. The scene calls, in this order over its life:
//   Awake      once, when added to a node that is active in the hierarchy (or when the node first becomes so)
//   OnEnable   each time it becomes enabled and active
//   Start      once, just before its first Update
//   Update     once per frame while enabled and active
//   OnDisable  each time it stops being enabled and active (also before OnDestroy)
//   OnDestroy  once, at the end of the frame in which it (or its node) was destroyed
//
// Each frame's Updates run in three phases, in this order: Input (turn the frame's input into actions), Default
// (the world moves and the rules run), Late (what shows the frame's outcome: HUD lines, follow-ups). Within a phase
// components run in the order they were added to the scene. A component says its phase by overriding Phase(); it
// is read once, when the component joins the scene.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace eng {

class Node;
class Scene;

enum class UpdatePhase : uint8_t { Input, Default, Late };
inline constexpr int UpdatePhaseCount = 3;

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

protected:
    Component() = default;
    // Once, when the component is put on its node (before Awake): the engine's own kinds join their scene's
    // registries here.
    virtual void OnAttached() {}
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual UpdatePhase Phase() const { return UpdatePhase::Default; }

private:
    friend class Node;
    friend class Scene;

    Node* _node = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _onEnableCalled = false;
    bool _destroyed = false;  // OnDestroy has run; the object goes away right after
    UpdatePhase _phase = UpdatePhase::Default;
    size_t _listIndex = 0;  // place in the scene's update list
};

}  // namespace eng
