#pragma once
// AudioManager: six music tracks with next, previous, volume and mute; per-head voices in the UI's language;
// slice and explosion sounds.
#include <string>

#include "engine/core/Component.h"

namespace trw {

class AudioManager : public eng::Component {
public:
    void TryStartBgm();
    void PlaySlice();
    void PlayVoice(const std::string& headId);
    void PlayExplosion();
};

}  // namespace trw
