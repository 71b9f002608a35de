#pragma once
// AudioSource: plays clips. The scene sets Clip, Volume, Loop and PlayOnAwake; Play starts Clip from its
// beginning on the source's main voice, PlayOneShot plays any clip once on one of a small pool of extra voices,
// so rapid one-shots overlap instead of cutting each other off (at most OneShotVoices sound at once, and one clip at
// most MaxSameClipOneShots times: when all are busy, the oldest stops for the new one).
//
// A one-shot voice keeps its clip's samples attached to its OpenAL source after the sound ends, since attaching
// them costs the mixer an allocation: the pool holds more voices (OneShotSources) than may sound at once, and a
// one-shot goes to a voice that already holds its clip when there is one. Once each clip has been played as many
// times at once as it will be, playing one-shots allocates nothing. A clip that nobody else holds any more is let
// go on the next Update after its sound ends.
//
// Volume and Loop changes reach the sound on the next Update (and at once on Play). Putting another clip in Clip
// while the main voice plays stops it on the next Update; the new clip waits for Play. Disabling the component
// stops it.
//
// Streamed clips (music) are decoded a chunk at a time: Update tops up the voice's queue of buffers once per
// frame, keeping about StreamQueueSeconds of sound ahead of the mixer.
//
// Play and PlayOneShot never read or decode much on the calling thread: a clip whose file has not been read yet
// is read and decoded on the source's worker thread (BackgroundJobs; a deferred file is fetched), and a streamed
// clip's decoder is opened and its first StreamQueueSeconds decoded there too. Meanwhile the voice counts as
// playing (on the frame clock, silent; Starting() tells) and its sound begins with the Update after the work is
// done, usually a frame or two later. With FadeSeconds, the sound it replaces plays on at full volume until the
// new one begins, and the two fades run from then.
//
// Without an audio device every call still works and the state still reads true: a voice counts as playing from
// Play until its clip would have ended (forever when looping), on the frame clock.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/BackgroundJobs.h"
#include "engine/core/Component.h"

namespace eng {

class AudioSource : public Component {
public:
    static constexpr int OneShotVoices = 6;    // one-shots sounding at once
    static constexpr int OneShotSources = 64;  // one-shot voices kept, each holding the last clip it played
    static constexpr int StreamBuffers = 6;
    static constexpr float StreamChunkSeconds = 0.1f;
    static constexpr float StreamQueueSeconds = StreamBuffers * StreamChunkSeconds;

    std::shared_ptr<AudioClip> Clip;
    float Volume = 1.f;  // 0..1
    bool Loop = false;
    bool PlayOnAwake = false;  // start Clip when the component first runs
    // Play while the main voice sounds: the old sound fades out and the new one fades in over this many seconds
    // of real time, instead of a cut (which clicks). 0: a cut.
    float FadeSeconds = 0.f;
    // One clip sounds on at most this many one-shot voices at once (the oldest of them stops for a new one).
    int MaxSameClipOneShots = OneShotVoices;

    AudioSource();
    ~AudioSource() override;

    // Playback state of one voice (internal; defined with the implementation).
    struct Voice;

    // Starts Clip from the beginning (again, if it was playing). Without a clip, stops the main voice.
    void Play();
    // Stops the main voice and every one-shot.
    void Stop();
    // Holds and resumes everything this source is playing, where it stands.
    void Pause();
    void UnPause();
    // Plays a clip once at Volume x volumeScale (0..1), alongside whatever else plays.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.f);

    // Attaches a clip's samples to `voices` one-shot voices (those that hold it already count; the others are
    // voices that have never played), ahead of its first PlayOneShot, so that playing it then (that many times at
    // once) allocates nothing. Fewer when too few voices are left unused; nothing without an audio device, or for
    // a clip still on its way or streamed.
    void PrepareOneShot(const std::shared_ptr<AudioClip>& clip, int voices = 1);

    // Something of this source is sounding (main voice or a one-shot); false while paused.
    bool IsPlaying() const;
    // The main voice was started and its sound has not begun yet: its clip's file or its stream is still being
    // made ready off the main thread (or a deferred file is on its way).
    bool Starting() const;
    bool IsPaused() const { return _paused; }
    // One-shots sounding now.
    int PlayingOneShots() const;
    // The clip on the main voice while it plays (null when idle).
    const std::shared_ptr<AudioClip>& PlayingClip() const;
    // Position of the main voice in its clip, seconds (0 when idle).
    float PlaybackSeconds() const;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct PreparedStream;
    // Finishing steps of the worker's jobs taken in by one Update, at most.
    static constexpr int JobsTakenPerFrame = 2;

    void StartVoice(Voice& v, std::shared_ptr<AudioClip> clip, bool loop, float gain);
    void PrepareStream(Voice& v);
    void StreamReady(uint32_t serial, PreparedStream& prepared);
    // Begins the fades that wait for the main voice's new sound, once it sounds (or turned out silent).
    void SettleFades();
    float Gain(const Voice& v) const;
    // The slot where a replaced main voice fades out.
    Voice& Outgoing();
    void ReleaseVoices();

    // [0] the main voice, then the OneShotSources one-shot voices, then the main voice fading out.
    std::vector<Voice> _voices;
    float _appliedVolume = -1.f;
    bool _appliedLoop = false;
    bool _paused = false;
    uint32_t _serials = 0;
    // Last, so it is gone (its running job waited for) before the voices its finishing steps fill.
    BackgroundJobs _jobs;
};

}  // namespace eng
