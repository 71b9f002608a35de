#include "engine/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Assert.h"
#include "engine/audio/VorbisStream.h"
#include "engine/core/Time.h"

namespace eng {

struct AudioSource::Voice {
    ALuint source = 0;
    uint32_t generation = 0;  // device generation of `source`
    std::shared_ptr<AudioClip> clip;
    float volumeScale = 1.f;
    bool loop = false;
    bool active = false;      // started and not yet known to be over
    bool frameClock = false;  // no OpenAL voice behind it: the state runs on the frame clock
    bool waiting = false;     // its clip is still on its way (being read, or fetched); it starts when the clip is here
    bool preparing = false;   // its stream is being opened and its first chunks decoded on the worker
    uint32_t serial = 0;      // tells a stream prepared for this start from one prepared for an earlier start
    double startTime = 0.0;   // frame clock at the start, moved on by the time spent paused
    double pausedAt = 0.0;
    // A fade in (or out) that started at fadeStart and lasts fadeSeconds (0: none). A fade whose start is NotYet
    // waits for the new sound of the main voice to begin: until then a fade-in is silent and a fade-out full.
    double fadeStart = 0.0;
    float fadeSeconds = 0.f;
    bool fadingOut = false;

    // Streaming: a decoder and a ring of buffers queued on the source.
    std::unique_ptr<VorbisStream> stream;
    ALuint buffers[StreamBuffers] = {};
    int bufferFrames[StreamBuffers] = {};
    uint32_t buffersGeneration = 0;
    std::vector<int16_t> scratch;
    int chunkFrames = 0;
    bool streamEnded = false;  // the decoder gave its last frame (never, when looping)
    int64_t framesPlayed = 0;  // frames of buffers the mixer has finished with

    // The clip's buffer attached to `source`, kept there after the sound ends (attaching allocates in OpenAL
    // Soft), and the clip it belongs to, held so that the buffer is not deleted while it is attached.
    ALuint attached = 0;
    std::shared_ptr<AudioClip> attachedClip;
};

namespace {

using Voice = AudioSource::Voice;

double Now() {
    return Time::RealtimeSinceStart();
}
constexpr double NotYet = std::numeric_limits<double>::infinity();
float Clamp01(float v) {
    return v > 0.f ? (v < 1.f ? v : 1.f) : 0.f;
}

bool HasSource(const Voice& v) {
    return v.source != 0 && v.generation == AudioDevice::Generation();
}
bool OnFrameClock(const Voice& v) {
    return v.frameClock || !HasSource(v);
}

ALint State(ALuint source) {
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

bool EnsureSource(Voice& v) {
    if (HasSource(v)) return true;
    v.source = 0;
    if (!AudioDevice::Ready()) return false;
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return false;
    // Every sound plays at the listener: the game is flat.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.f, 0.f, 0.f);
    v.source = source;
    v.generation = AudioDevice::Generation();
    v.attached = 0;
    v.attachedClip.reset();
    return true;
}

// Takes the attached buffer off the source (a stream queues its own buffers, which a static one forbids).
void Detach(Voice& v) {
    if (HasSource(v)) alSourcei(v.source, AL_BUFFER, 0);  // also unqueues stream buffers
    v.attached = 0;
    v.attachedClip.reset();
}

bool EnsureStreamBuffers(Voice& v) {
    if (v.buffersGeneration == AudioDevice::Generation() && v.buffers[0] != 0) return true;
    alGetError();
    alGenBuffers(AudioSource::StreamBuffers, v.buffers);
    if (alGetError() != AL_NO_ERROR) {
        std::fill(std::begin(v.buffers), std::end(v.buffers), 0u);
        return false;
    }
    v.buffersGeneration = AudioDevice::Generation();
    return true;
}

// The share of the voice's gain its fade lets through now (1 without a fade).
float FadeFactor(const Voice& v) {
    if (v.fadeSeconds <= 0.f) return 1.f;
    const float t = Clamp01(static_cast<float>((Now() - v.fadeStart) / v.fadeSeconds));
    return v.fadingOut ? 1.f - t : t;
}
bool FadeOver(const Voice& v) {
    return v.fadeSeconds > 0.f && Now() - v.fadeStart >= v.fadeSeconds;
}

// Silences a voice and lets go of its clip; keeps its OpenAL names, and a static clip's buffer attached, for the
// next sound.
void Halt(Voice& v) {
    if (HasSource(v)) {
        alSourceStop(v.source);
        if (v.stream || v.attached == 0) Detach(v);
    }
    v.active = false;
    v.frameClock = false;
    v.waiting = false;
    v.preparing = false;
    v.clip.reset();
    v.stream.reset();
    v.streamEnded = false;
    v.framesPlayed = 0;
    v.fadeSeconds = 0.f;
    v.fadingOut = false;
}

void DeleteNames(Voice& v) {
    Halt(v);
    Detach(v);
    if (HasSource(v)) alDeleteSources(1, &v.source);
    if (v.buffersGeneration == AudioDevice::Generation() && v.buffers[0] != 0)
        alDeleteBuffers(AudioSource::StreamBuffers, v.buffers);
    v.source = 0;
    v.generation = 0;
    std::fill(std::begin(v.buffers), std::end(v.buffers), 0u);
    v.buffersGeneration = 0;
}

// Decodes up to `frames` frames into `out`, wrapping to the start when looping; `ended` is set at the end of a
// stream that does not loop (or where the data is damaged from there on). Returns the frames written.
int DecodeChunk(VorbisStream& stream, bool loop, int16_t* out, int frames, bool& ended) {
    const int channels = stream.Channels();
    int done = 0;
    bool justRewound = false;
    while (done < frames && !ended) {
        const int got = stream.Read(out + static_cast<size_t>(done * channels), frames - done);
        done += got;
        if (got > 0) justRewound = false;
        if (done < frames) {
            if (loop && !justRewound && stream.Rewind()) {
                justRewound = true;
            } else {
                ended = true;
            }
        }
    }
    return done;
}

void BufferChunk(ALuint buffer, const VorbisStream& stream, const int16_t* samples, int frames) {
    alBufferData(buffer, stream.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples,
                 static_cast<ALsizei>(static_cast<size_t>(frames * stream.Channels()) * sizeof(int16_t)),
                 stream.Frequency());
}

// Decodes the next chunk into a buffer. Returns the frames written.
int FillBuffer(Voice& v, ALuint buffer) {
    const int done = DecodeChunk(*v.stream, v.loop, v.scratch.data(), v.chunkFrames, v.streamEnded);
    if (done > 0) BufferChunk(buffer, *v.stream, v.scratch.data(), done);
    return done;
}

// Whether a started voice is still sounding (ignoring pause, which the source tracks).
bool Sounding(const Voice& v) {
    if (!v.active) return false;
    if (v.waiting || v.preparing) return true;  // started; its sound is on its way
    if (OnFrameClock(v)) return v.loop || Now() - v.startTime < static_cast<double>(v.clip->Length());
    if (v.stream) return !v.streamEnded || State(v.source) == AL_PLAYING;
    return State(v.source) == AL_PLAYING;
}

void Refill(Voice& v) {
    ALint processed = 0;
    alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(v.source, 1, &buffer);
        const auto* at = std::find(std::begin(v.buffers), std::end(v.buffers), buffer);
        if (at == std::end(v.buffers)) continue;
        const auto index = static_cast<size_t>(at - std::begin(v.buffers));
        v.framesPlayed += v.bufferFrames[index];
        v.bufferFrames[index] = 0;
        if (v.streamEnded) continue;
        const int frames = FillBuffer(v, buffer);
        if (frames <= 0) continue;
        v.bufferFrames[index] = frames;
        alSourceQueueBuffers(v.source, 1, &buffer);
    }
    ALint queued = 0;
    alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
    if (queued == 0) {
        Halt(v);  // played to its end
    } else if (State(v.source) != AL_PLAYING) {
        alSourcePlay(v.source);  // the queue ran dry during a long frame; carry on
    }
}

void UpdateVoice(Voice& v) {
    if (!v.active || v.waiting || v.preparing) return;
    if (OnFrameClock(v)) {
        if (!v.loop && Now() - v.startTime >= static_cast<double>(v.clip->Length())) Halt(v);
    } else if (v.stream) {
        Refill(v);
    } else if (State(v.source) == AL_STOPPED) {
        Halt(v);
    }
}

}  // namespace

AudioSource::AudioSource() : _voices(1 + OneShotSources + 1) {}

AudioSource::~AudioSource() {
    ReleaseVoices();
}

void AudioSource::ReleaseVoices() {
    for (Voice& v : _voices) DeleteNames(v);
}

AudioSource::Voice& AudioSource::Outgoing() {
    return _voices.back();
}

// What a stream's start needs, made on the worker: the decoder opened over the clip's bytes and its first
// chunks decoded, ready to be handed to OpenAL's buffers.
struct AudioSource::PreparedStream {
    std::shared_ptr<AudioClip> clip;  // holds the bytes the decoder reads
    std::unique_ptr<VorbisStream> stream;
    int chunkFrames = 0;
    std::vector<int16_t> samples;  // the chunks one after another, chunkFrames frames of room each
    int frames[StreamBuffers] = {};
    int chunks = 0;
    bool ended = false;

    void Make(bool loop) {
        auto opened = std::make_unique<VorbisStream>();
        std::string error;
        if (!opened->Open(clip->EncodedBytes(), error)) return;  // the clip's load checked and named the file
        stream = std::move(opened);
        chunkFrames = std::max(256, static_cast<int>(static_cast<float>(stream->Frequency()) * StreamChunkSeconds));
        const size_t chunkSamples = static_cast<size_t>(chunkFrames * stream->Channels());
        samples.resize(chunkSamples * StreamBuffers);
        while (chunks < StreamBuffers && !ended) {
            const int got = DecodeChunk(*stream, loop, samples.data() + chunkSamples * static_cast<size_t>(chunks),
                                        chunkFrames, ended);
            if (got <= 0) break;
            frames[chunks++] = got;
        }
    }
};

void AudioSource::StartVoice(Voice& v, std::shared_ptr<AudioClip> clip, bool loop, float gain) {
    Halt(v);
    v.clip = std::move(clip);
    v.loop = loop;
    v.active = true;
    v.startTime = Now();
    v.frameClock = true;
    if (v.clip->Pending()) {
        // Plays (silently, on the frame clock) until the clip's bytes are here, then starts for real. A file on
        // disk is read and decoded on the worker; a deferred one (the web page's) is fetched. The voice's OpenAL
        // source is made now all the same, so the device opens in the frame of the first Play (at start-up), not
        // in a later one.
        v.waiting = true;
        EnsureSource(v);
        if (auto job = v.clip->DecodeJob()) {
            _jobs.Post(std::move(job));
        } else {
            v.clip->Request();
        }
        return;
    }
    if (!EnsureSource(v)) return;
    alGetError();
    alSourcef(v.source, AL_GAIN, gain);
    if (v.clip->Streamed()) {
        PrepareStream(v);
        return;
    }
    const ALuint buffer = v.clip->Buffer();
    if (buffer == 0) return;
    if (v.attached != buffer) {
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
        v.attached = buffer;
        v.attachedClip = v.clip;
    }
    alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(v.source);
    v.frameClock = alGetError() != AL_NO_ERROR;
}

void AudioSource::PrepareStream(Voice& v) {
    // Opening the decoder and filling the queue costs a millisecond or two of decoding: the worker does it while
    // the voice waits on the frame clock.
    v.preparing = true;
    v.serial = ++_serials;
    _jobs.Post([this, serial = v.serial, clip = v.clip, loop = v.loop]() mutable -> BackgroundJobs::Finish {
        auto prepared = std::make_shared<PreparedStream>();
        prepared->clip = std::move(clip);
        prepared->Make(loop);
        return [this, serial, prepared] { StreamReady(serial, *prepared); };
    });
}

void AudioSource::StreamReady(uint32_t serial, PreparedStream& prepared) {
    const auto it = std::find_if(_voices.begin(), _voices.end(),
                                 [serial](const Voice& v) { return v.preparing && v.serial == serial; });
    if (it == _voices.end()) return;  // stopped, or started again, meanwhile
    Voice& v = *it;
    v.preparing = false;
    SettleFades();  // its sound begins now (or it turned out silent): so do the fades that waited for it
    if (prepared.chunks > 0 && HasSource(v) && EnsureStreamBuffers(v)) {
        if (v.attached != 0) Detach(v);
        alGetError();
        alSourcei(v.source, AL_LOOPING, AL_FALSE);
        const size_t chunkSamples = static_cast<size_t>(prepared.chunkFrames * prepared.stream->Channels());
        for (int i = 0; i < prepared.chunks; ++i) {
            BufferChunk(v.buffers[i], *prepared.stream, prepared.samples.data() + chunkSamples * static_cast<size_t>(i),
                        prepared.frames[i]);
            v.bufferFrames[i] = prepared.frames[i];
            alSourceQueueBuffers(v.source, 1, &v.buffers[i]);
        }
        v.stream = std::move(prepared.stream);
        v.chunkFrames = prepared.chunkFrames;
        v.scratch = std::move(prepared.samples);  // room for one chunk is all the refills need
        v.scratch.resize(chunkSamples);
        v.streamEnded = prepared.ended;
        alSourcef(v.source, AL_GAIN, Gain(v));
        alSourcePlay(v.source);
        v.frameClock = alGetError() != AL_NO_ERROR;
    }
    // A stream that does not open stays silent on the frame clock (its clip's load named the file).
}

void AudioSource::SettleFades() {
    Voice& main = _voices[0];
    if (main.active && (main.waiting || main.preparing)) return;
    const double now = Now();
    for (Voice* v : {&main, &Outgoing()})
        if (v->fadeSeconds > 0.f && v->fadeStart == NotYet) v->fadeStart = now;
}

bool AudioSource::Starting() const {
    const Voice& main = _voices[0];
    return main.active && (main.waiting || main.preparing);
}

float AudioSource::Gain(const Voice& v) const {
    return Clamp01(Volume) * v.volumeScale * FadeFactor(v);
}

void AudioSource::Play() {
    UnPause();
    Voice& main = _voices[0];
    if (!Clip) {
        Halt(main);
        SettleFades();
        return;
    }
    const bool fade = FadeSeconds > 0.f;
    if (fade && Sounding(main) && !OnFrameClock(main)) {
        // The sound that plays goes on in the outgoing slot, fading out once the new one begins (which may take
        // a few frames: its file read or its stream opened off the main thread); a fade still under way there
        // ends now. A new Play while the new sound is still on its way replaces that one and leaves this alone.
        Voice& out = Outgoing();
        Halt(out);
        std::swap(main, out);
        out.fadeStart = NotYet;
        out.fadeSeconds = FadeSeconds;
        out.fadingOut = true;
    }
    main.volumeScale = 1.f;
    StartVoice(main, Clip, Loop, 0.f);
    if (fade) {
        main.fadeStart = NotYet;
        main.fadeSeconds = FadeSeconds;
        main.fadingOut = false;
    }
    SettleFades();  // a sound that began at once starts its fades now
    if (HasSource(main)) alSourcef(main.source, AL_GAIN, Gain(main));
    _appliedVolume = Volume;
    _appliedLoop = Loop;
}

void AudioSource::Stop() {
    for (Voice& v : _voices) Halt(v);
    _paused = false;
}

void AudioSource::Pause() {
    if (_paused) return;
    _paused = true;
    const double now = Now();
    for (Voice& v : _voices) {
        if (!v.active) continue;
        v.pausedAt = now;
        if (!OnFrameClock(v)) alSourcePause(v.source);
    }
}

void AudioSource::UnPause() {
    if (!_paused) return;
    _paused = false;
    const double now = Now();
    for (Voice& v : _voices) {
        if (!v.active) continue;
        v.startTime += now - v.pausedAt;
        if (!OnFrameClock(v)) alSourcePlay(v.source);
    }
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip) return;
    UnPause();
    const ALuint buffer = clip->Streamed() || clip->Pending() ? 0 : clip->Buffer();
    // With OneShotVoices sounding, or this clip sounding MaxSameClipOneShots times, the one of them that started
    // longest ago stops for this one.
    Voice* oldest = nullptr;
    Voice* oldestSame = nullptr;
    int sounding = 0;
    int same = 0;
    for (size_t i = 1; i <= OneShotSources; ++i) {
        Voice& v = _voices[i];
        if (!Sounding(v)) continue;
        ++sounding;
        if (!oldest || v.startTime < oldest->startTime) oldest = &v;
        if (buffer != 0 && v.attached == buffer && HasSource(v)) {
            ++same;
            if (!oldestSame || v.startTime < oldestSame->startTime) oldestSame = &v;
        }
    }
    if (oldestSame && same >= std::max(1, MaxSameClipOneShots)) {
        Halt(*oldestSame);
    } else if (sounding >= OneShotVoices && oldest) {
        Halt(*oldest);
    }
    // A quiet voice that holds this clip already; else one that has never played; else the one quiet longest.
    Voice* chosen = nullptr;
    Voice* fresh = nullptr;
    Voice* stale = nullptr;
    for (size_t i = 1; i <= OneShotSources && !chosen; ++i) {
        Voice& v = _voices[i];
        if (Sounding(v)) continue;
        if (buffer != 0 && v.attached == buffer && HasSource(v)) {
            chosen = &v;
        } else if (!v.attachedClip && !v.clip) {
            if (!fresh) fresh = &v;
        } else if (!stale || v.startTime < stale->startTime) {
            stale = &v;
        }
    }
    if (!chosen) chosen = fresh ? fresh : stale;
    ENG_ASSERT(chosen != nullptr, "a one-shot voice is free once the oldest has stopped");
    if (!chosen) return;
    chosen->volumeScale = Clamp01(volumeScale);
    StartVoice(*chosen, std::move(clip), false, Gain(*chosen));
    ENG_ASSERT(PlayingOneShots() <= OneShotVoices, "no more one-shots sound at once than allowed");
}

void AudioSource::PrepareOneShot(const std::shared_ptr<AudioClip>& clip, int voices) {
    if (!clip || clip->Pending() || clip->Streamed()) return;
    const ALuint buffer = clip->Buffer();
    if (buffer == 0) return;
    int holding = 0;
    for (size_t i = 1; i <= OneShotSources; ++i)
        if (_voices[i].attached == buffer && HasSource(_voices[i])) ++holding;
    for (size_t i = 1; i <= OneShotSources && holding < voices; ++i) {
        Voice& v = _voices[i];
        if (v.active || v.attachedClip || v.clip || !EnsureSource(v)) continue;
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
        v.attached = buffer;
        v.attachedClip = clip;
        ++holding;
    }
}

bool AudioSource::IsPlaying() const {
    if (_paused) return false;
    for (const Voice& v : _voices)
        if (Sounding(v)) return true;
    return false;
}

int AudioSource::PlayingOneShots() const {
    if (_paused) return 0;
    int count = 0;
    for (size_t i = 1; i <= OneShotSources; ++i) count += Sounding(_voices[i]) ? 1 : 0;
    return count;
}

const std::shared_ptr<AudioClip>& AudioSource::PlayingClip() const {
    static const std::shared_ptr<AudioClip> none;
    return Sounding(_voices[0]) ? _voices[0].clip : none;
}

float AudioSource::PlaybackSeconds() const {
    const Voice& v = _voices[0];
    if (!v.active || !v.clip) return 0.f;
    const double length = v.clip->Length();
    double at = 0.0;
    if (OnFrameClock(v)) {
        at = (_paused ? v.pausedAt : Now()) - v.startTime;
    } else if (v.stream) {
        ALint offset = 0;
        alGetSourcei(v.source, AL_SAMPLE_OFFSET, &offset);
        at = static_cast<double>(v.framesPlayed + offset) / v.clip->Frequency();
    } else {
        ALfloat seconds = 0.f;
        alGetSourcef(v.source, AL_SEC_OFFSET, &seconds);
        at = seconds;
    }
    if (length <= 0.0) return 0.f;
    at = v.loop ? std::fmod(at, length) : std::min(at, length);
    return static_cast<float>(at);
}

void AudioSource::Start() {
    if (PlayOnAwake && Clip) Play();
}

void AudioSource::Update() {
    Voice& main = _voices[0];
    // Another clip put on the player silences the old one; it waits for Play.
    if (main.active && main.clip != Clip) Halt(main);
    if (Loop != _appliedLoop) {
        _appliedLoop = Loop;
        main.loop = Loop;
        if (main.active && !OnFrameClock(main) && !main.stream)
            alSourcei(main.source, AL_LOOPING, Loop ? AL_TRUE : AL_FALSE);
    }
    if (Volume != _appliedVolume) {
        _appliedVolume = Volume;
        for (const Voice& v : _voices)
            if (v.active && !OnFrameClock(v)) alSourcef(v.source, AL_GAIN, Gain(v));
    }
    if (_paused) return;
    _jobs.Poll(JobsTakenPerFrame);
    for (Voice& v : _voices) {
        // A quiet voice lets go of a clip nobody else holds any more.
        if (!v.active && v.attachedClip && v.attachedClip.use_count() == 1) Detach(v);
        if (v.waiting && v.clip && !v.clip->Pending()) {
            // Its clip is here: it starts for real, keeping the fade Play gave it.
            const double fadeStart = v.fadeStart;
            const float fadeSeconds = v.fadeSeconds;
            const bool fadingOut = v.fadingOut;
            StartVoice(v, v.clip, v.loop, 0.f);
            v.fadeStart = fadeStart;
            v.fadeSeconds = fadeSeconds;
            v.fadingOut = fadingOut;
            SettleFades();
            if (HasSource(v)) alSourcef(v.source, AL_GAIN, Gain(v));
        }
        if (v.fadeSeconds > 0.f && v.active) {
            // A fade moves the gain on every frame; a finished fade-in plays on, a finished fade-out ends.
            const bool over = FadeOver(v);
            if (over && v.fadingOut) {
                Halt(v);
                continue;
            }
            if (!OnFrameClock(v)) alSourcef(v.source, AL_GAIN, Gain(v));
            if (over) v.fadeSeconds = 0.f;
        }
        UpdateVoice(v);
    }
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    ReleaseVoices();
}

}  // namespace eng
