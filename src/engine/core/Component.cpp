/*
 * Keeps a component's enabled flag in step with its enable and disable callbacks, and passes
 * routine calls on to its node's scene.
 */
#include "engine/core/Component.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace eng {

Component::~Component() = default;

Scene* Component::GetScene() const {
    return _node ? _node->GetScene() : nullptr;
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // On an inactive node only the flag changes; Node::PropagateActive acts on it when the node is
    // switched on.
    if (!_node || _destroyed || !_node->ActiveInHierarchy()) return;
    if (enabled) {
        _node->AwakeAndEnable(this);
    } else if (_onEnableCalled) {
        _onEnableCalled = false;
        OnDisable();
    }
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && _node && _node->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    Scene* scene = GetScene();
    if (!scene || _destroyed || !IsActiveAndEnabled()) return {};
    return scene->StartRoutine(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (Scene* scene = GetScene()) scene->StopRoutine(handle);
}

}  // namespace eng
