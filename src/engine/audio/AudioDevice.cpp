#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <AL/alext.h>
#endif

#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

ALCdevice* g_device = nullptr;
ALCcontext* g_context = nullptr;
bool g_loopback = false;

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
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        Log::Warning(App::Tagged("no audio device could be opened; the game runs silent"));
        return false;
    }
    return Attach(device, nullptr);
}

bool AudioDevice::Attach(void* opened, const int* attributes) {
    g_device = static_cast<ALCdevice*>(opened);
    g_context = alcCreateContext(g_device, attributes);
    if (!g_context || alcMakeContextCurrent(g_context) != ALC_TRUE) {
        Log::Warning(App::Tagged("the audio device refused a context; the game runs silent"));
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

#ifndef __EMSCRIPTEN__
bool AudioDevice::OpenLoopback(int frequency) {
    Shutdown();
    if (!_enabled || alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return false;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!open) return false;
    ALCdevice* device = open(nullptr);
    if (!device) return false;
    const ALCint attributes[] = {
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, frequency, 0};
    if (!Attach(device, attributes)) return false;
    g_loopback = true;
    return true;
}

bool AudioDevice::RenderLoopback(int16_t* stereoOut, int frames) {
    if (!_open || !g_loopback) return false;
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(g_device, "alcRenderSamplesSOFT"));
    if (!render) return false;
    render(g_device, stereoOut, frames);
    return true;
}
#endif

void AudioDevice::Shutdown() {
    if (_open) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(g_context);
        alcCloseDevice(g_device);
        g_context = nullptr;
        g_device = nullptr;
        _open = false;
        g_loopback = false;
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
