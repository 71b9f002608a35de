#include <gtest/gtest.h>

#include <AL/al.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

using namespace eng;
using namespace audiotest;

namespace {

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);  // ctest sets it; a direct run gets the null device too
        _previous = Paths::DataFolder();
        Paths::SetDataFolder(TRW_FIXTURES_DIR);
        Time::Reset();
        tone = AudioClip::Load("audio/tone-mono16");  // 0.25 s
        chirp = AudioClip::Load("audio/chirp");       // 0.5 s, stereo
        music = AudioClip::Load("audio/music");       // 12 s, streamed
        ASSERT_TRUE(tone && chirp && music);
        node = scene.CreateNode("Audio");
        source = node->AddComponent<AudioSource>();
    }
    void TearDown() override {
        // A loopback device mixes only when asked: a later test in this process gets a device of its own again.
        if (_loopback) AudioDevice::Shutdown();
        AudioDevice::SetEnabled(true);
        AudioListener::SetVolume(1.f);
        Paths::SetDataFolder(_previous);
    }

    bool OpenLoopback();

    std::string _previous;
    bool _loopback = false;
    std::shared_ptr<AudioClip> tone, chirp, music;
    Scene scene;
    Node* node = nullptr;
    AudioSource* source = nullptr;
};

float ListenerGain() {
    ALfloat gain = -1.f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

}  // namespace

TEST_F(AudioSourceTest, TheNullDeviceOpensOnFirstUse) {
    source->Clip = tone;
    source->Play();
    ASSERT_TRUE(AudioDevice::Ready());
    EXPECT_NE(AudioDevice::Generation(), 0u);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(AudioSourceTest, PlayRunsUntilTheClipHasPlayedThrough) {
    EXPECT_FALSE(source->PlayOnAwake);
    scene.StepFrames(1);
    EXPECT_FALSE(source->IsPlaying());  // nothing starts by itself

    source->Clip = tone;
    const auto start = std::chrono::steady_clock::now();
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->PlayingClip(), tone);
    ASSERT_TRUE(FramesUntil(
        scene, [&] { return !source->IsPlaying(); }, 3.0));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, 0.2);  // the mixer really played the quarter second
    EXPECT_EQ(source->PlayingClip(), nullptr);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsTheClipOnTheFirstFrame) {
    auto* other = scene.CreateNode("Other")->AddComponent<AudioSource>();
    other->Clip = chirp;
    other->PlayOnAwake = true;
    EXPECT_FALSE(other->IsPlaying());
    scene.StepFrames(1);
    EXPECT_TRUE(other->IsPlaying());
}

TEST_F(AudioSourceTest, ALoopPlaysOnUntilStopped) {
    source->Clip = tone;
    source->Loop = true;
    source->Play();
    FramesFor(scene, 0.6);  // more than twice the clip
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_LT(source->PlaybackSeconds(), tone->Length());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    // Looping can be switched off while playing: the clip then ends.
    source->Play();
    source->Loop = false;
    EXPECT_TRUE(FramesUntil(
        scene, [&] { return !source->IsPlaying(); }, 3.0));
}

TEST_F(AudioSourceTest, OneShotsOverlapOnTheirOwnVoices) {
    source->Clip = chirp;
    source->Play();
    source->PlayOneShot(tone);
    source->PlayOneShot(tone, 0.5f);
    source->PlayOneShot(chirp);
    EXPECT_EQ(source->PlayingOneShots(), 3);
    EXPECT_EQ(source->PlayingClip(), chirp);  // the main voice was not cut off

    // More one-shots than voices: the oldest are taken over, nothing fails.
    for (int i = 0; i < AudioSource::OneShotVoices + 3; ++i) source->PlayOneShot(tone);
    EXPECT_EQ(source->PlayingOneShots(), AudioSource::OneShotVoices);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    // The short ones finish on their own; Stop ends the rest.
    ASSERT_TRUE(FramesUntil(
        scene, [&] { return source->PlayingOneShots() <= 1; }, 3.0));
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->PlayingOneShots(), 0);
}

TEST_F(AudioSourceTest, OneClipSoundsAtMostItsCopiesAtOnce) {
    source->MaxSameClipOneShots = 2;
    for (int i = 0; i < 4; ++i) source->PlayOneShot(tone);
    EXPECT_EQ(source->PlayingOneShots(), 2) << "the third and fourth restart the oldest of the tone's";
    source->PlayOneShot(chirp);
    EXPECT_EQ(source->PlayingOneShots(), 3) << "other clips still overlap";
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(AudioSourceTest, ASourceHoldsItsClipOnlyWhilePlayingIt) {
    std::weak_ptr<AudioClip> watch = tone;
    source->PlayOneShot(tone);
    tone.reset();
    EXPECT_FALSE(watch.expired());  // still sounding: still held
    ASSERT_TRUE(FramesUntil(
        scene, [&] { return watch.expired(); }, 3.0));
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceAndUnPauseGoesOn) {
    source->Clip = tone;
    source->Play();
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->IsPaused());
    FramesFor(scene, 0.4);  // longer than the clip
    source->UnPause();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(FramesUntil(
        scene, [&] { return !source->IsPlaying(); }, 3.0));
}

TEST_F(AudioSourceTest, PuttingAnotherClipOnThePlayerStopsTheOldOne) {
    source->Clip = chirp;
    source->Loop = true;
    source->Play();
    source->Clip = tone;
    scene.StepFrames(1);
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    EXPECT_EQ(source->PlayingClip(), tone);
}

TEST_F(AudioSourceTest, NoClipPlaysNothingAndDoesNotFail) {
    source->Play();
    source->PlayOneShot(nullptr);
    scene.StepFrames(2);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, StreamedMusicIsToppedUpFrameByFrame) {
    ASSERT_TRUE(music->Streamed());
    source->Clip = music;
    source->Play();
    // The stream opens on the source's worker; from its first sound, play past what the first fill of the queue
    // holds: only refilled buffers keep it going.
    ASSERT_TRUE(FramesUntil(
        scene, [&] { return !source->Starting(); }, 10.0));
    FramesFor(scene, AudioSource::StreamQueueSeconds + 0.5);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_GT(source->PlaybackSeconds(), AudioSource::StreamQueueSeconds);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    // Two sources stream the same clip independently.
    auto* second = scene.CreateNode("Second")->AddComponent<AudioSource>();
    second->Clip = music;
    second->Play();
    FramesFor(scene, 0.2);
    EXPECT_TRUE(second->IsPlaying());
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_LT(second->PlaybackSeconds(), source->PlaybackSeconds());
}

// Play reads a clip's file and opens a stream on the source's worker, not on the calling thread: the voice counts as
// playing at once and sounds a frame or two later. A Play while the last is still on its way wins; a Stop drops
// what was on its way; a damaged file is named once and stays silent.
TEST_F(AudioSourceTest, AStartIsMadeReadyOffTheCallingThreadAndTheLastPlayWins) {
    TempAssets assets;
    for (const char* name : {"first.ogg", "second.ogg"}) WriteFile(assets.Dir() / name, ReadFile(Fixture("music.ogg")));
    WriteFile(assets.Dir() / "broken.ogg", "OggS, but not really");
    auto first = AudioClip::LoadLater("first");
    auto second = AudioClip::LoadLater("second");
    auto broken = AudioClip::LoadLater("broken");
    ASSERT_TRUE(first && second && broken);
    source->Loop = true;
    source->FadeSeconds = 0.05f;
    source->Clip = first;
    source->Play();
    EXPECT_TRUE(first->Pending()) << "Play does not read the file itself";
    EXPECT_TRUE(source->Starting());
    EXPECT_TRUE(source->IsPlaying());
    source->Clip = second;
    source->Play();  // the first is still on its way
    ASSERT_TRUE(FramesUntil(
        scene, [&] { return !source->Starting(); }, 10.0));
    EXPECT_FALSE(second->Pending());
    EXPECT_TRUE(second->Streamed());
    EXPECT_EQ(source->PlayingClip(), second);
    const float at = source->PlaybackSeconds();
    FramesFor(scene, 0.2);
    EXPECT_GT(source->PlaybackSeconds(), at) << "the second plays for real";
    EXPECT_EQ(source->PlayingClip(), second);

    // A stream on its way when the source stops is dropped when it is ready.
    source->Clip = first;
    source->Play();
    source->Stop();
    FramesFor(scene, 0.2);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(source->Starting());

    LogCapture log;
    source->Clip = broken;
    source->Play();
    ASSERT_TRUE(FramesUntil(
        scene, [&] { return !source->Starting(); }, 10.0));
    FramesFor(scene, 0.1);
    EXPECT_EQ(log.Count("audio clip is damaged: "), 1);
    EXPECT_EQ(log.Count("broken.ogg"), 1);
    EXPECT_EQ(broken->Length(), 0.f);
    source->Clip = first;  // and the player goes on with a sound clip
    source->Play();
    ASSERT_TRUE(FramesUntil(
        scene, [&] { return !source->Starting(); }, 10.0));
    EXPECT_EQ(source->PlayingClip(), first);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(AudioSourceTest, DestroyingAPlayingSourceIsSafe) {
    source->Clip = music;
    source->Loop = true;
    source->Play();
    source->PlayOneShot(tone);
    std::weak_ptr<AudioClip> watch = music;
    music.reset();
    scene.Destroy(node);
    scene.StepFrames(1);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(AudioSourceTest, ListenerGainIsTheGlobalVolume) {
    source->Clip = tone;
    source->Play();
    struct Case {
        float set;
        float expected;
    };
    for (const Case& c : {Case{0.25f, 0.25f}, Case{0.f, 0.f}, Case{1.7f, 1.f}, Case{-0.3f, 0.f},
                          Case{std::nanf(""), 0.f}, Case{1.f, 1.f}}) {
        SCOPED_TRACE(c.set);
        AudioListener::SetVolume(c.set);
        EXPECT_EQ(AudioListener::Volume(), c.expected);
        EXPECT_FLOAT_EQ(ListenerGain(), c.expected);
    }
    // Set while no device is open, it is applied when one opens.
    AudioDevice::Shutdown();
    AudioListener::SetVolume(0.4f);
    ASSERT_TRUE(AudioDevice::Ready());
    EXPECT_FLOAT_EQ(ListenerGain(), 0.4f);
}

// The start-up opens the device on a thread of its own before the window exists; the first use takes it, with
// the one log line and the listener's settings an open in place gives. Closed or switched off before its first
// use, the device opened ahead is dropped, and audio goes on as it would have.
TEST_F(AudioSourceTest, ADeviceOpenedAheadIsTakenByTheFirstUse) {
    AudioDevice::Shutdown();
    const uint32_t before = AudioDevice::Generation();
    EXPECT_EQ(before, 0u);
    {
        LogCapture log;
        AudioListener::SetVolume(0.6f);
        AudioDevice::OpenAhead();
        EXPECT_TRUE(log.Lines().empty()) << "its line waits for the first use";
        EXPECT_EQ(AudioDevice::Generation(), 0u);
        source->Clip = tone;
        source->Play();
        ASSERT_TRUE(AudioDevice::Ready());
        EXPECT_EQ(log.Count("audio device: "), 1);
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_FLOAT_EQ(ListenerGain(), 0.6f);
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        AudioDevice::OpenAhead();  // a device is open: nothing more is opened
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    for (const bool switchOff : {false, true}) {
        SCOPED_TRACE(switchOff ? "switched off" : "closed");
        AudioDevice::Shutdown();
        AudioDevice::OpenAhead();
        if (switchOff) {
            AudioDevice::SetEnabled(false);
            EXPECT_FALSE(AudioDevice::Ready());
            AudioDevice::SetEnabled(true);
        } else {
            AudioDevice::Shutdown();
        }
        LogCapture log;
        ASSERT_TRUE(AudioDevice::Ready());
        EXPECT_EQ(log.Count("audio device: "), 1);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
    }
    AudioListener::SetVolume(1.f);
    // Off, nothing is begun.
    AudioDevice::SetEnabled(false);
    AudioDevice::OpenAhead();
    AudioDevice::SetEnabled(true);
    EXPECT_TRUE(AudioDevice::Ready());
}

TEST_F(AudioSourceTest, ADeviceClosedUnderPlayingSourcesIsSurvived) {
    source->Clip = chirp;
    source->Loop = true;
    source->Play();
    source->PlayOneShot(tone);
    AudioDevice::Shutdown();
    EXPECT_TRUE(source->IsPlaying());  // carries on on the frame clock
    scene.StepFrames(3);
    source->Play();  // a new device opens; the clip is uploaded to it again
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// Without any device: silent, but the state reads as if it played, on the frame clock.
TEST_F(AudioSourceTest, WithoutADeviceSourcesKeepTheirStateOnTheFrameClock) {
    AudioDevice::SetEnabled(false);
    LogCapture log;
    source->Clip = tone;  // 0.25 s
    source->Play();
    EXPECT_FALSE(AudioDevice::Ready());
    EXPECT_TRUE(source->IsPlaying());
    scene.StepFrames(12);  // 0.2 s
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->PlaybackSeconds(), 0.2f, 1e-3f);
    scene.StepFrames(6);  // 0.3 s
    EXPECT_FALSE(source->IsPlaying());

    source->PlayOneShot(tone);
    source->PlayOneShot(chirp);
    EXPECT_EQ(source->PlayingOneShots(), 2);
    scene.StepFrames(18);
    EXPECT_EQ(source->PlayingOneShots(), 1);  // the chirp is longer
    scene.StepFrames(18);
    EXPECT_EQ(source->PlayingOneShots(), 0);

    // Paused time does not count.
    source->Play();
    source->Pause();
    scene.StepFrames(60);
    source->UnPause();
    EXPECT_TRUE(source->IsPlaying());

    source->Clip = music;
    source->Loop = true;
    source->Play();
    scene.StepFrames(60 * 13);  // longer than the track: it loops
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());

    AudioListener::SetVolume(0.5f);
    EXPECT_EQ(AudioListener::Volume(), 0.5f);
    EXPECT_FALSE(log.Contains("error"));
}

// What the sources actually put out, mixed on a loopback device: volume, listener gain, overlapping one-shots,
// a volume change reaching a playing sound, pause.
namespace {

constexpr int LoopRate = 22050;

// RMS of the left channel over `frames` rendered frames, after a short settle so gain ramps have finished.
double RenderedLevel(int frames = 4096) {
    std::vector<int16_t> mix(static_cast<size_t>(frames * 2));
    EXPECT_TRUE(AudioDevice::RenderLoopback(mix.data(), 1024));  // settle
    EXPECT_TRUE(AudioDevice::RenderLoopback(mix.data(), frames));
    double sum = 0.0;
    for (int i = 0; i < frames; ++i)
        sum += static_cast<double>(mix[static_cast<size_t>(i * 2)]) * mix[static_cast<size_t>(i * 2)];
    return std::sqrt(sum / frames);
}

std::shared_ptr<AudioClip> Sine(float seconds, int amplitude) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * LoopRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(amplitude * std::sin(2.0 * 3.14159265358979 * 441.0 * i / LoopRate));
    return AudioClip::FromSamples(std::move(samples), 1, LoopRate, "sine");
}

}  // namespace

bool AudioSourceTest::OpenLoopback() {
    _loopback = AudioDevice::OpenLoopback(LoopRate);
    return _loopback;
}

TEST_F(AudioSourceTest, TheMixHearsVolumeListenerGainAndOverlappingOneShots) {
    if (!OpenLoopback()) GTEST_SKIP() << "OpenAL without the loopback extension";
    auto sine = Sine(2.f, 4000);
    EXPECT_LT(RenderedLevel(), 1.0);  // silence before anything plays

    source->Clip = sine;
    source->Loop = true;
    source->Play();
    const double full = RenderedLevel();
    EXPECT_GT(full, 1000.0);

    source->Volume = 0.5f;
    scene.StepFrames(1);  // a changed volume reaches the playing sound on the next update
    EXPECT_NEAR(RenderedLevel() / full, 0.5, 0.03);

    source->Volume = 1.f;
    AudioListener::SetVolume(0.25f);
    scene.StepFrames(1);
    EXPECT_NEAR(RenderedLevel() / full, 0.25, 0.03);
    AudioListener::SetVolume(1.f);

    source->Pause();
    EXPECT_LT(RenderedLevel(), 1.0);
    source->Stop();

    // Two one-shots of the same clip started together add up; a scaled one adds its share.
    source->PlayOneShot(sine);
    source->PlayOneShot(sine);
    EXPECT_NEAR(RenderedLevel() / full, 2.0, 0.06);
    source->Stop();
    source->PlayOneShot(sine, 0.5f);
    EXPECT_NEAR(RenderedLevel() / full, 0.5, 0.03);
    source->Stop();
    EXPECT_LT(RenderedLevel(), 1.0);
}

// Six loud one-shots at once sum to six times full scale: the device's output limiter brings the mix down to full
// scale, which a waveform's crest may touch for a sample or two, with no flat tops (clipped, the sum would sit on
// the rails for most of every cycle and crackle).
TEST_F(AudioSourceTest, ALoudMixIsLimitedInsteadOfClipped) {
    if (!OpenLoopback()) GTEST_SKIP() << "OpenAL without the loopback extension";
    EXPECT_TRUE(AudioDevice::Limited());
    auto loud = Sine(2.f, 30000);
    for (int i = 0; i < AudioSource::OneShotVoices; ++i) source->PlayOneShot(loud);
    std::vector<int16_t> mix(static_cast<size_t>(LoopRate * 2));  // half a second, stereo
    ASSERT_TRUE(AudioDevice::RenderLoopback(mix.data(), LoopRate / 2));
    int clipped = 0, longestRun = 0, run = 0, peak = 0;
    for (size_t i = 0; i < mix.size(); i += 2) {
        const int v = std::abs(static_cast<int>(mix[i]));
        peak = std::max(peak, v);
        run = v >= 32767 ? run + 1 : 0;
        clipped += v >= 32767;
        longestRun = std::max(longestRun, run);
    }
    EXPECT_GT(peak, 16000) << "the mix is loud";
    EXPECT_LE(longestRun, 2) << "flat tops";
    EXPECT_LT(clipped, static_cast<int>(mix.size() / 2) / 50) << "samples on the rails";
    source->Stop();
}

// With FadeSeconds, Play on a sounding player fades the old sound out and the new one in: the mixed output runs on
// without a jump (a cut would leave a step of up to the waveform's height: a click), and once the fade is over
// only the new sound plays.
TEST_F(AudioSourceTest, PlayOverASoundingVoiceFadesInsteadOfCutting) {
    if (!OpenLoopback()) GTEST_SKIP() << "OpenAL without the loopback extension";
    std::vector<int16_t> a(static_cast<size_t>(LoopRate)), b(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<int16_t>(12000 * std::sin(2.0 * 3.14159265358979 * 441.0 * (i + 0.25 * LoopRate / 441.0) /
                                                     LoopRate));  // starts at its crest
        b[i] = static_cast<int16_t>(12000 * std::cos(2.0 * 3.14159265358979 * 220.5 * i / LoopRate));
    }
    auto first = AudioClip::FromSamples(std::move(a), 1, LoopRate, "first");
    auto second = AudioClip::FromSamples(std::move(b), 1, LoopRate, "second");
    source->FadeSeconds = 0.05f;
    source->Loop = true;
    source->Clip = first;
    source->Play();
    std::vector<int16_t> mix(2048 * 2), out;
    ASSERT_TRUE(AudioDevice::RenderLoopback(mix.data(), 2048));
    const auto keep = [&](int frames) {
        for (int i = 0; i < frames; ++i) out.push_back(mix[static_cast<size_t>(i * 2)]);
    };
    scene.StepFrames(6);  // the first sound's own fade-in is long over
    ASSERT_TRUE(AudioDevice::RenderLoopback(mix.data(), 2048));
    ASSERT_TRUE(AudioDevice::RenderLoopback(mix.data(), 1024));
    keep(1024);
    const auto level = [&](int frames) {
        double sum = 0;
        for (int i = 0; i < frames; ++i)
            sum += static_cast<double>(mix[static_cast<size_t>(i * 2)]) * mix[static_cast<size_t>(i * 2)];
        return std::sqrt(sum / frames);
    };
    const double before = level(1024);
    source->Clip = second;
    source->Play();
    const int perFrame = LoopRate / 60;
    for (int f = 0; f < 8; ++f) {
        ASSERT_TRUE(AudioDevice::RenderLoopback(mix.data(), perFrame));
        keep(perFrame);
        scene.StepFrames(1);
    }
    int step = 0;
    for (size_t i = 1; i < out.size(); ++i) step = std::max(step, std::abs(out[i] - out[i - 1]));
    // A 441 Hz sine of height 12000 steps at most 1508 from one sample to the next at this rate.
    EXPECT_LT(step, 2500) << "a jump in the output at the switch";
    EXPECT_EQ(source->PlayingClip(), second);
    EXPECT_EQ(source->PlayingOneShots(), 0);
    // After the fade only the new sound plays, as loud as the old one did (both have the same height).
    ASSERT_TRUE(AudioDevice::RenderLoopback(mix.data(), 2048));
    EXPECT_NEAR(level(2048) / before, 1.0, 0.05);
    source->Stop();
}
