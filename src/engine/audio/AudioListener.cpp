#include "engine/audio/AudioListener.h"

#include <AL/al.h>

#include "engine/audio/AudioDevice.h"

namespace eng {

void AudioListener::SetVolume(float volume) {
    _volume = volume > 0.f ? (volume < 1.f ? volume : 1.f) : 0.f;  // NaN fails both tests and becomes 0
    // Only an open device is told; opening one here would start audio before anything plays.
    if (AudioDevice::Generation() != 0) alListenerf(AL_GAIN, _volume);
}

}  // namespace eng
