// GameManager: the head pictures and their materials, juice colours, the fallback particle bursts and the halves.
// Until the pictures are wrapped, heads fly as plain lit spheres, cuts leave no halves and the juice is not drawn.
#include "engine/render/Material.h"
#include "game/GameManager.h"

namespace trw {

void GameManager::LoadSprites() {}
void GameManager::BuildParticles() {}
void GameManager::SpawnHalves(Sliceable*) {}
glm::vec4 GameManager::JuiceColor(const std::string&) const { return {0.85f, 0.08f, 0.1f, 1.f}; }
void GameManager::BurstJuice(glm::vec3, glm::vec4, const std::string&, int) {}
std::shared_ptr<eng::Material> GameManager::HeadMaterial(const std::string&) const { return nullptr; }
std::shared_ptr<eng::Material> GameManager::BombMaterial() const { return nullptr; }

}  // namespace trw
