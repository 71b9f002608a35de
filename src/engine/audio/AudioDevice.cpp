#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

ALCdevice* g_device = nullptr;
ALCcontext* g_context = nullptr;

// Closes the device when the process ends, after the scenes (and their sources) are gone.
struct CloseAtExit {
    ~CloseAtExit() { AudioDevice::Shutdown(); }
} g_closeAtExit;

}  // namespace

bool AudioDevice::Ready() {
    if (_open) return true;
    if (!_enabled || _failed) return false;
    if (!Open()) {
        _failed = true;
        return false;
    }
    return true;
}

bool AudioDevice::Open() {
    g_device = alcOpenDevice(nullptr);
    if (!g_device) {
        Log::Warning("TRW no audio device could be opened; the game runs silent");
        return false;
    }
    g_context = alcCreateContext(g_device, nullptr);
    if (!g_context || alcMakeContextCurrent(g_context) != ALC_TRUE) {
        Log::Warning("TRW the audio device refused a context; the game runs silent");
        if (g_context) alcDestroyContext(g_context);
        alcCloseDevice(g_device);
        g_context = nullptr;
        g_device = nullptr;
        return false;
    }
    _open = true;
    ++_generation;
    alGetError();
    // A 2D game: sources play at the listener, unattenuated.
    alDistanceModel(AL_NONE);
    alListenerf(AL_GAIN, AudioListener::Volume());
    Log::Info(std::string("audio device: ") + DeviceName());
    return true;
}

void AudioDevice::Shutdown() {
    if (_open) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(g_context);
        alcCloseDevice(g_device);
        g_context = nullptr;
        g_device = nullptr;
        _open = false;
    }
    _failed = false;
}

void AudioDevice::SetEnabled(bool enabled) {
    _enabled = enabled;
    if (!enabled) Shutdown();
    _failed = false;
}

const char* AudioDevice::DeviceName() {
    if (!_open) return "";
    const ALCchar* name = alcGetString(g_device, ALC_DEVICE_SPECIFIER);
    return name ? name : "";
}

}  // namespace eng
