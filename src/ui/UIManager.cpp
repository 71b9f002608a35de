#include "ui/UIManager.h"

namespace trw {

// The screens and banners come with the scene's widgets; until then these change nothing on screen.
void UIManager::ShowTitle() {}
void UIManager::ShowGame() {}
void UIManager::ShowPause() {}
void UIManager::ShowGameOver(bool, bool) {}
void UIManager::ApplyLanguage() {}
void UIManager::ShowSlogan(const std::string&) {}
void UIManager::ShowRuvoBanner(const std::string&) {}
void UIManager::ShowCombo(int, int) {}
void UIManager::ShowLifeRestore() {}
void UIManager::ShowBombBanner() {}
void UIManager::FlashMiss() {}

}  // namespace trw
