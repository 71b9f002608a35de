#pragma once
// Node: a named scene object with a parent, children, a local transform and an active flag, carrying components.
// Rotations are quaternions; Euler angles (degrees) compose about z, then x, then y.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {

class Scene;

class Node : public Object {
public:
    ~Node() override;

    const std::string& Name() const { return _name; }
    // Renames the node (a pooled node taken for another use); allocates only for a name longer than any before.
    void SetName(std::string_view name) { _name.assign(name); }
    Scene* GetScene() const { return _scene; }

    // ---- hierarchy ----
    Node* Parent() const { return _parent; }
    // Re-parents (null: a root). keepWorld keeps the world position, rotation and scale as they were.
    void SetParent(Node* parent, bool keepWorld = false);
    const std::vector<Node*>& Children() const { return _children; }
    int ChildCount() const { return static_cast<int>(_children.size()); }
    Node* Child(int i) const { return _children.at(static_cast<size_t>(i)); }
    // Descendant by slash-separated path of names ("Front/Spark"), active or not; null when absent.
    Node* FindChild(std::string_view path) const;
    bool IsDescendantOf(const Node* ancestor) const;

    // ---- activity ----
    bool ActiveSelf() const { return _activeSelf; }
    // This node and every ancestor switched on. Kept up to date by SetActive and SetParent (it is asked for every
    // component every frame, so it is not worked out by walking the parents).
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    // ---- transform ----
    glm::vec3 LocalPosition{0.f};
    glm::quat LocalRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 LocalScale{1.f};

    glm::mat4 LocalMatrix() const;
    glm::mat4 WorldMatrix() const;
    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 LossyScale() const;
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    // Directions of the local axes in the world.
    glm::vec3 Forward() const;

    // ---- components ----
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components)
            if (!c->_destroyed)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : _components)
            if (!c->_destroyed)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    // This node's and its descendants' first component of a kind.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Node* child : _children)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

private:
    friend class Scene;
    friend class Component;
    Node(Scene* scene, std::string name);

    void Attach(std::unique_ptr<Component> component);
    void AwakeAndEnable(Component* c);
    void PropagateActive(bool nowActive);
    // Sets the cached state of this node and its descendants from the parent's; true when this node's changed.
    bool RefreshActiveInHierarchy();
    // New identities for this node, everything under it and their components (Scene::Recycle).
    void ReissueSubtree();

    Scene* _scene;
    std::string _name;
    Node* _parent = nullptr;
    std::vector<Node*> _children;
    std::vector<std::unique_ptr<Component>> _components;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _recycling = false;  // Scene::Recycle was asked for, and not overruled by a Destroy
    size_t _sceneIndex = 0;
};

template <class T>
T* Component::GetComponent() const {
    return _node ? _node->GetComponent<T>() : nullptr;
}

// Rotation from Euler angles in degrees, applied about z, then x, then y.
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);

}  // namespace eng
