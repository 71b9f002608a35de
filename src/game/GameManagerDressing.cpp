// GameManager: the scene dressing built at start-up and its per-frame parts.
// The lit head pictures, backdrop, mist, background lines, halves and juice come with the looks; until then the
// heads fly as plain lit spheres and these builders leave the scene as it is.
#include "engine/render/Material.h"
#include "game/GameManager.h"

namespace trw {

void GameManager::LoadSprites() {}
void GameManager::BuildBackground() {}
void GameManager::BuildBackgroundLines() {}
void GameManager::BuildParticles() {}
void GameManager::DriftMist() {}
void GameManager::UpdateBackgroundLines() {}
void GameManager::ResizeBackground() {}
void GameManager::UpdateBackgroundLinePositions() {}
void GameManager::SpawnHalves(Sliceable*) {}
glm::vec4 GameManager::JuiceColor(const std::string&) const { return {0.85f, 0.08f, 0.1f, 1.f}; }
void GameManager::BurstJuice(glm::vec3, glm::vec4, const std::string&, int) {}
float GameManager::BackgroundCoverHeight() const { return 0.f; }
std::shared_ptr<eng::Material> GameManager::HeadMaterial(const std::string&) const { return nullptr; }
std::shared_ptr<eng::Material> GameManager::BombMaterial() const { return nullptr; }

}  // namespace trw
