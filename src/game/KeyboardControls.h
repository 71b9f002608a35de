#pragma once
// KeyboardControls: the desktop keys. Enter starts a game from the title or game-over screen; Escape pauses and
// resumes.
#include "engine/core/Component.h"

namespace trw {

class KeyboardControls : public eng::Component {
protected:
    void Update() override;
};

}  // namespace trw
