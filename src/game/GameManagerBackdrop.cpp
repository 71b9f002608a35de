// GameManager: the night-sky backdrop, its drifting mist and the two large text lines behind the play.
// Until they are built the view shows the camera's plain clear colour.
#include "game/GameManager.h"

namespace trw {

void GameManager::BuildBackground() {}
void GameManager::BuildBackgroundLines() {}
void GameManager::DriftMist() {}
void GameManager::UpdateBackgroundLines() {}
void GameManager::ResizeBackground() {}
void GameManager::UpdateBackgroundLinePositions() {}
float GameManager::BackgroundCoverHeight() const { return 0.f; }

}  // namespace trw
