#include "audio/AudioManager.h"

namespace trw {

// Music and sounds come with the audio manager's clips; until then these are silent.
void AudioManager::TryStartBgm() {}
void AudioManager::PlaySlice() {}
void AudioManager::PlayVoice(const std::string&) {}
void AudioManager::PlayExplosion() {}

}  // namespace trw
