#pragma once
// UIManager: binds the scene's widgets by name, switches the four screens, refreshes the HUD and shows the
// banners and the miss flash.
#include <string>

#include "engine/core/Component.h"

namespace trw {

class UIManager : public eng::Component {
public:
    // Screens.
    void ShowTitle();
    void ShowGame();
    void ShowPause();
    void ShowGameOver(bool byBomb, bool newBest);
    void ApplyLanguage();
    // Banners and feedback.
    void ShowSlogan(const std::string& text);
    void ShowRuvoBanner(const std::string& text);
    void ShowCombo(int count, int bonus);
    void ShowLifeRestore();
    void ShowBombBanner();
    void FlashMiss();
};

}  // namespace trw
