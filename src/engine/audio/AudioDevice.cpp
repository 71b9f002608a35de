#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <AL/alext.h>
#else
#include <emscripten.h>
#endif

#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/core/Ahead.h"
#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

ALCdevice* g_device = nullptr;
ALCcontext* g_context = nullptr;
bool g_loopback = false;

#ifdef __EMSCRIPTEN__
// The page's OpenAL mixes into a Web Audio graph whose output clips hard at full scale. A compressor with a fast
// attack, a high ratio and a threshold just under full scale goes between OpenAL's output gain and the speakers,
// so loud moments (a combo's voices over the music, an explosion) are held down instead of clipped. It returns
// the number of contexts that go through a limiter.
// The JavaScript inside EM_JS is not C++: clang-format would break "===" apart.
// clang-format off
EM_JS(int, eng_audio_limit, (), {
    if (typeof AL === 'undefined' || !AL.contexts) return 0;
    var limited = 0;
    for (var id in AL.contexts) {
        var ctx = AL.contexts[id];
        if (!ctx || !ctx.audioCtx || !ctx.gain) continue;
        if (!ctx.engLimiter) {
            try {
                var ac = ctx.audioCtx;
                var limiter = ac.createDynamicsCompressor();
                limiter.threshold.value = -3;
                limiter.knee.value = 3;
                limiter.ratio.value = 20;
                limiter.attack.value = 0.002;
                limiter.release.value = 0.15;
                ctx.gain.disconnect();
                ctx.gain.connect(limiter);
                limiter.connect(ac.destination);
                ctx.engLimiter = limiter;
            } catch (e) {
                continue;
            }
        }
        ++limited;
    }
    Module.engAudioLimited = function() {
        var n = 0;
        for (var id in AL.contexts) if (AL.contexts[id] && AL.contexts[id].engLimiter) ++n;
        return n;
    };
    return limited;
});
// clang-format on
#endif

// A device and its context as OpenAhead's thread made them (null when the library refused them).
struct Opened {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

#ifndef __EMSCRIPTEN__
// OpenAL Soft's output limiter: the mix is held under full scale instead of clipping.
const ALCint g_limited[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
const ALCint* LimiterAttributes(ALCdevice* device) {
    return alcIsExtensionPresent(device, "ALC_SOFT_output_limiter") == ALC_TRUE ? g_limited : nullptr;
}
#endif

// Defined before g_closeAtExit, so it is still there when that closes the device at exit.
Ahead<Opened> g_openedAhead;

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

void AudioDevice::OpenAhead() {
    if (!_enabled || _failed || _open || g_openedAhead.Begun()) return;
#ifndef __EMSCRIPTEN__
    // Only the library's own calls: the log lines and the listener's settings wait for Ready on the main thread.
    g_openedAhead.Begin([] {
        Opened made;
        made.device = alcOpenDevice(nullptr);
        if (made.device) made.context = alcCreateContext(made.device, LimiterAttributes(made.device));
        return made;
    });
#endif
}

void AudioDevice::DropAhead() {
    if (std::optional<Opened> made = g_openedAhead.Take()) {
        if (made->context) alcDestroyContext(made->context);
        if (made->device) alcCloseDevice(made->device);
    }
}

bool AudioDevice::Open() {
    std::optional<Opened> made = g_openedAhead.Take();
    ALCdevice* device = made ? made->device : alcOpenDevice(nullptr);
    if (!device) {
        Log::Warning(App::Tagged("no audio device could be opened; the game runs silent"));
        return false;
    }
    // A context the thread could not make is asked for again here, so a refusal is logged as it always was.
    if (made && made->context) return Attach(device, nullptr, made->context);
#ifndef __EMSCRIPTEN__
    return Attach(device, LimiterAttributes(device));
#else
    return Attach(device, nullptr);
#endif
}

bool AudioDevice::Attach(void* opened, const int* attributes, void* context) {
    g_device = static_cast<ALCdevice*>(opened);
    g_context = context ? static_cast<ALCcontext*>(context) : alcCreateContext(g_device, attributes);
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
#ifdef __EMSCRIPTEN__
    _limited = eng_audio_limit() > 0;
#else
    ALCint limiter = ALC_FALSE;
    if (alcIsExtensionPresent(g_device, "ALC_SOFT_output_limiter") == ALC_TRUE)
        alcGetIntegerv(g_device, ALC_OUTPUT_LIMITER_SOFT, 1, &limiter);
    _limited = limiter == ALC_TRUE;
#endif
    Log::Info(std::string("audio device: ") + DeviceName() + (_limited ? " (output limiter on)" : ""));
    return true;
}

#ifndef __EMSCRIPTEN__
bool AudioDevice::OpenLoopback(int frequency) {
    Shutdown();  // a device opened ahead included
    if (!_enabled || alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return false;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!open) return false;
    ALCdevice* device = open(nullptr);
    if (!device) return false;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,           ALC_FREQUENCY,   frequency,
                                 ALC_OUTPUT_LIMITER_SOFT,  ALC_TRUE,        0};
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
    DropAhead();
    if (_open) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(g_context);
        alcCloseDevice(g_device);
        g_context = nullptr;
        g_device = nullptr;
        _open = false;
        _limited = false;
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
