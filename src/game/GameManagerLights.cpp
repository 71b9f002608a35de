// GameManager: the key light, the rim light and the flat ambient light every lit surface shares.
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Light.h"
#include "game/GameManager.h"

namespace trw {
namespace {
void MakeDirectional(eng::Scene* scene, const char* name, glm::vec3 color, float intensity, glm::vec3 euler) {
    eng::Node* node = scene->CreateNode(name);
    node->SetLocalEulerAngles(euler);
    auto* light = node->AddComponent<eng::Light>();
    light->Type = eng::LightType::Directional;
    light->Color = color;
    light->Intensity = intensity;
    light->Shadows = eng::LightShadows::None;
}
}  // namespace

void GameManager::EnsureLights() {
    bool hasKey = false, hasRim = false;
    eng::Scene* scene = GetScene();
    for (eng::Light* light : scene->FindAll<eng::Light>(true)) {
        if (light->Type != eng::LightType::Directional) continue;
        hasKey |= light->GetNode()->Name() == "TRW_KeyLight";
        hasRim |= light->GetNode()->Name() == "TRW_RimLight";
    }
    // From the upper right and the viewer's side, into the scene.
    if (!hasKey) MakeDirectional(scene, "TRW_KeyLight", {1.f, 0.98f, 0.92f}, 1.15f, {32.f, -24.f, 0.f});
    // From behind the heads, below on the left, towards the viewer.
    if (!hasRim) MakeDirectional(scene, "TRW_RimLight", {1.f, 0.82f, 0.55f}, 0.5f, {-18.f, 155.f, 0.f});
    scene->SetAmbientLight({0.42f, 0.42f, 0.46f});
}

}  // namespace trw
