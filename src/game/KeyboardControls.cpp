/*
 * Turns key presses into calls on the controller, doing nothing while there is none.
 */
#include "game/KeyboardControls.h"

#include "audio/AudioManager.h"
#include "engine/input/Input.h"
#include "game/GameManager.h"

namespace trw {

void KeyboardControls::Update() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    using State = GameManager::State;
    // Return is ignored in other states, so it cannot restart a game under way.
    if (eng::Input::GetKeyDown(eng::Key::Return) &&
        (gm->CurrentState == State::Title || gm->CurrentState == State::Over)) {
        gm->StartGame();
    }
    if (eng::Input::GetKeyDown(eng::Key::Escape)) gm->PauseToggle();
    if (eng::Input::GetKeyDown(eng::Key::M)) gm->Audio->ToggleMute();
}

}  // namespace trw
