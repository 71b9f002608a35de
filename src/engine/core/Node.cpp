/*
 * Keeps a tree of nodes: who is under whom, which nodes are active, and where each stands in the
 * world. Only local transforms are stored; world values are worked out through the parents on each
 * call. Activity is cached instead, so a change runs in two passes: RefreshActiveInHierarchy
 * updates the flags of the whole subtree, then PropagateActive calls the components.
 * AwakeAndEnable is the one way to a component's Awake and OnEnable, whether it was just attached,
 * enabled, or its node switched on.
 */
#include "engine/core/Node.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "engine/core/Scene.h"

namespace eng {

glm::quat EulerToQuat(const glm::vec3& d) {
    // About z first, then x, then y: q = qy * qx * qz.
    const glm::vec3 r = glm::radians(d);
    return glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z));
}

// Gives back the same rotation, not always the same angles, as x comes out between -90 and 90:
// (100, 0, 0) returns as x 80 with y and z half a turn.
glm::vec3 QuatToEuler(const glm::quat& q) {
    float y, x, z;
    glm::extractEulerAngleYXZ(glm::mat4_cast(q), y, x, z);
    return glm::degrees(glm::vec3(x, y, z));
}

Node::Node(Scene* scene, std::string name) : _scene(scene), _name(std::move(name)) {}

Node::~Node() = default;

void Node::SetParent(Node* parent, bool keepWorld) {
    // A parent taken from the node's own subtree would close a loop, and the walks up the parents
    // would never end.
    if (parent == _parent || parent == this || (parent && parent->IsDescendantOf(this))) return;
    // Read before _parent changes, since these are computed through the old parent.
    const glm::vec3 worldPos = Position();
    const glm::quat worldRot = Rotation();
    const glm::vec3 worldScale = LossyScale();
    if (_parent) {
        auto& siblings = _parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    _parent = parent;
    if (parent) parent->_children.push_back(this);
    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.f);
        // Divides by the size of the parent's scale, kept off zero, and puts its sign back: world
        // 2 under a parent of -4 gives 2 / 4 * -1 = -0.5, and -4 * -0.5 is 2 again.
        LocalScale = worldScale / glm::max(glm::abs(parentScale), glm::vec3(1e-8f)) * glm::sign(parentScale);
    }
    // Every cached state of the moved subtree is right before the first component hears of the change.
    if (RefreshActiveInHierarchy()) PropagateActive(_activeInHierarchy);
}

// Takes one name per level and the first child that matches, without going back to try a later
// child of the same name. An empty path gives null.
Node* Node::FindChild(std::string_view path) const {
    const Node* current = this;
    while (!path.empty() && current) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (const Node* child : current->_children)
            if (!child->_destroyPending && child->_name == part) {
                next = child;
                break;
            }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(current == this ? nullptr : current);
}

bool Node::IsDescendantOf(const Node* ancestor) const {
    for (const Node* n = _parent; n; n = n->_parent)
        if (n == ancestor) return true;
    return false;
}

// Reads the parent's cached flag, so that must be right already; the recursion therefore goes from
// the top down.
bool Node::RefreshActiveInHierarchy() {
    const bool now = _activeSelf && (!_parent || _parent->_activeInHierarchy);
    if (now == _activeInHierarchy) return false;
    _activeInHierarchy = now;
    // A child switched off itself stays off, and so does everything under it: nothing there changes.
    for (Node* child : _children)
        if (child->_activeSelf) child->RefreshActiveInHierarchy();
    return true;
}

void Node::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    // The whole subtree's state is updated first, so a component switched on or off below sees the new state of
    // every node, as it would if the parents were asked.
    if (RefreshActiveInHierarchy()) PropagateActive(_activeInHierarchy);
}

// The loops go by index because a callback may add components or children, which would invalidate
// iterators.
void Node::PropagateActive(bool nowActive) {
    // Called when this node's active-in-hierarchy just changed to nowActive; children that are themselves
    // switched off do not change.
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        if (c->_destroyed) continue;
        if (nowActive) {
            AwakeAndEnable(c);
        } else if (c->_onEnableCalled) {
            // Cleared before the callback, so that switching things off again from inside
            // OnDisable does not call it twice.
            c->_onEnableCalled = false;
            _scene->StopRoutinesOf(c);
            c->OnDisable();
        }
    }
    for (size_t i = 0; i < _children.size(); ++i) {
        Node* child = _children[i];
        if (child->_activeSelf) child->PropagateActive(nowActive);
    }
}

void Node::ReissueSubtree() {
    Reissue();
    for (const auto& c : _components) c->Reissue();
    for (Node* child : _children) child->ReissueSubtree();
}

void Node::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // Set first, so that OnAttached and Awake can already reach the node and its scene.
    c->_node = this;
    _components.push_back(std::move(component));
    _scene->Register(c);
    c->OnAttached();
    if (ActiveInHierarchy()) AwakeAndEnable(c);
}

void Node::AwakeAndEnable(Component* c) {
    if (!c->_awoken) {
        // Awake needs only an active node, so a disabled component gets it too. The flag is set
        // before the call so that a nested call does not repeat it.
        c->_awoken = true;
        c->Awake();
    }
    // Checked after Awake, which may itself have disabled the component or switched the node off.
    if (c->_enabled && !c->_onEnableCalled && !c->_destroyed && ActiveInHierarchy()) {
        c->_onEnableCalled = true;
        c->OnEnable();
    }
}

glm::mat4 Node::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.f), LocalPosition);
    m *= glm::mat4_cast(LocalRotation);
    return glm::scale(m, LocalScale);
}

glm::mat4 Node::WorldMatrix() const {
    return _parent ? _parent->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

// A node's own rotation and scale do not move its origin, so the parent's matrix is enough.
glm::vec3 Node::Position() const {
    return _parent ? glm::vec3(_parent->WorldMatrix() * glm::vec4(LocalPosition, 1.f)) : LocalPosition;
}

void Node::SetPosition(const glm::vec3& world) {
    LocalPosition = _parent ? glm::vec3(glm::inverse(_parent->WorldMatrix()) * glm::vec4(world, 1.f)) : world;
}

glm::quat Node::Rotation() const {
    return _parent ? _parent->Rotation() * LocalRotation : LocalRotation;
}

void Node::SetRotation(const glm::quat& world) {
    LocalRotation = _parent ? glm::inverse(_parent->Rotation()) * world : world;
}

// Multiplies axis by axis and ignores rotation, so it is only approximate below a rotated node
// with uneven scale.
glm::vec3 Node::LossyScale() const {
    return _parent ? _parent->LossyScale() * LocalScale : LocalScale;
}

glm::vec3 Node::LocalEulerAngles() const {
    return QuatToEuler(LocalRotation);
}

void Node::SetLocalEulerAngles(const glm::vec3& degrees) {
    LocalRotation = EulerToQuat(degrees);
}

glm::vec3 Node::Forward() const {
    return Rotation() * glm::vec3(0.f, 0.f, 1.f);
}

}  // namespace eng
