/*
 * Turns the node's pose and the lens settings into view and projection matrices, and converts
 * points between pixels and world space. The two point conversions work out the projection by hand
 * from the pixel size, aspect and half height, so a change to ProjectionMatrix must be matched in
 * both. View space looks down -z, which makes depth the negated view z.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderTarget.h"

namespace eng {
void Camera::OnAttached() {
    GetScene()->Cameras().Add(this, _registryLink);
}

Camera* Camera::Main(const Scene& scene) {
    for (Camera* c : scene.Cameras().Items())
        if (!c->DestroyPending() && c->IsActiveAndEnabled()) return c;
    return nullptr;
}

glm::ivec2 Camera::PixelSize() const {
    if (TargetTexture) return {TargetTexture->Width(), TargetTexture->Height()};
    return {Screen::Width(), Screen::Height()};
}

float Camera::Aspect() const {
    if (AspectOverride > 0.f) return AspectOverride;
    const glm::ivec2 size = PixelSize();
    if (size.x < 1 || size.y < 1) return 1.f;
    return static_cast<float>(size.x) / static_cast<float>(size.y);
}

glm::vec3 Camera::Position() const {
    return GetNode() ? GetNode()->Position() : glm::vec3(0.f);
}
glm::vec3 Camera::Forward() const {
    return GetNode() ? GetNode()->Forward() : glm::vec3(0.f, 0.f, 1.f);
}

glm::mat4 Camera::ViewMatrix() const {
    const glm::quat rot = GetNode() ? GetNode()->Rotation() : glm::quat(1.f, 0.f, 0.f, 0.f);
    const glm::mat4 world = glm::translate(glm::mat4(1.f), Position()) * glm::mat4_cast(rot);
    // The flip applies after the inverse: with an unrotated node at z = -10, the world origin is
    // at z = 10 in node space and -10 in view space.
    return glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f)) * glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix() const {
    const float aspect = Aspect();
    if (Orthographic) {
        const float h = OrthographicSize, w = OrthographicSize * aspect;
        return glm::ortho(-w, w, -h, h, NearClip, FarClip);
    }
    return glm::perspective(glm::radians(FieldOfView), aspect, NearClip, FarClip);
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& p) const {
    const glm::ivec2 size = PixelSize();
    // Pixel 0 maps to -1 and the full width to 1: at 800 pixels wide, x = 600 gives 0.5. An empty
    // size gives the centre.
    const float ndcX = size.x > 0 ? 2.f * p.x / static_cast<float>(size.x) - 1.f : 0.f;
    const float ndcY = size.y > 0 ? 2.f * p.y / static_cast<float>(size.y) - 1.f : 0.f;
    const float aspect = Aspect();
    // Perspective half height grows with depth: 60 degrees at depth 10 gives 10 * tan(30°), about
    // 5.77.
    const float halfH = Orthographic ? OrthographicSize : p.z * std::tan(glm::radians(FieldOfView) * 0.5f);
    const glm::vec4 view(ndcX * halfH * aspect, ndcY * halfH, -p.z, 1.f);
    return glm::vec3(glm::inverse(ViewMatrix()) * view);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.f);
    const float depth = -view.z;
    const float aspect = Aspect();
    const float halfH = Orthographic ? OrthographicSize : depth * std::tan(glm::radians(FieldOfView) * 0.5f);
    const glm::ivec2 size = PixelSize();
    // At depth 0 a perspective half height is 0, so the point lands at the centre instead of
    // dividing by zero. Behind the camera it is negative, which mirrors x and y; the negative
    // depth returned tells such points apart.
    const float ndcX = halfH != 0.f ? view.x / (halfH * aspect) : 0.f;
    const float ndcY = halfH != 0.f ? view.y / halfH : 0.f;
    return {(ndcX + 1.f) * 0.5f * static_cast<float>(size.x), (ndcY + 1.f) * 0.5f * static_cast<float>(size.y), depth};
}

}  // namespace eng
