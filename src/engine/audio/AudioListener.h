#pragma once
// AudioListener: the ear of the scene. Its gain is the global output volume, which multiplies every source; the
// game mutes itself by setting it to 0. A component so that a scene can carry one on its camera; the volume is
// process-wide and applies whether or not one exists.
#include "engine/core/Component.h"

namespace eng {

class AudioListener : public Component {
public:
    AudioListener() = default;

    // Global output gain, clamped to 0..1 (not a number counts as 0). Kept when no device is open and applied
    // when one opens.
    static void SetVolume(float volume);
    static float Volume() { return _volume; }

private:
    static inline float _volume = 1.f;
};

}  // namespace eng
