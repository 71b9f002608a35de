#pragma once
// KeyboardControls: the desktop keys. Enter starts a game from the title or game-over screen; Escape pauses and
// resumes; M mutes and unmutes the sound, in every state.
#include "engine/core/Component.h"

namespace trw {

class KeyboardControls : public eng::Component {
protected:
    void Update() override;
    eng::UpdatePhase Phase() const override { return eng::UpdatePhase::Input; }
};

}  // namespace trw
