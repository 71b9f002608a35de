#pragma once
// Camera: how the scene is seen. The world: x to the right, y up, and the camera looks along its node's +z; smaller
// z is nearer. A triangle is front-facing when its corners run clockwise on screen. (On GL: the view matrix flips
// z so that world +z goes into the screen, and the renderer sets glFrontFace(GL_CW).)
//
// The camera's position and rotation are its node's (put the node at (0, 0, -10) to see the plane z = 0 with the
// default clip planes). Screen points are pixels from the bottom-left corner of the screen or of the camera's
// render target, the way eng::Input reports pointer positions.
#include <cstddef>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace eng {

class RenderTarget;
class Scene;

class Camera : public Component {
public:
    // The first active, enabled camera (in creation order) of the scene; null when there is none.
    static Camera* Main(const Scene& scene);

    bool Orthographic = true;
    // Orthographic: half the height of the view in world units.
    float OrthographicSize = 5.f;
    // Perspective: the vertical field of view in degrees.
    float FieldOfView = 60.f;
    float NearClip = 0.3f;
    float FarClip = 1000.f;
    // The colour the view is cleared to before drawing (when ClearColor is set).
    glm::vec4 BackgroundColor{0.f, 0.f, 0.f, 1.f};
    bool ClearColor = true;
    // Greater than 0: used as the aspect instead of the pixel size's.
    float AspectOverride = 0.f;
    // Null: the window.
    RenderTarget* TargetTexture = nullptr;

    // Width / height of the view: AspectOverride, else the target's or the screen's pixel size (1 when empty).
    float Aspect() const;
    // Pixel size of what the camera draws into (the target, or the screen's drawable size).
    glm::ivec2 PixelSize() const;

    glm::vec3 Position() const;
    glm::vec3 Forward() const;
    // World to view space (z flipped: GL looks down its -z).
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;
    glm::mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

    // (pixel x, pixel y, depth) -> world point; depth is the distance from the camera along its view direction.
    // For the plane z = 0 seen from z = c, the depth is -c. With an orthographic camera x and y do not depend on it.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& pixelsAndDepth) const;
    // World point -> (pixel x, pixel y, depth along the view direction).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;

protected:
    void OnAttached() override;

private:
    RegistryLink<Camera> _registryLink;
};

}  // namespace eng
