// The audio manager in the running game scene, with a data folder made for each test from the audio fixtures:
// track stepping and storage, volume and mute, the voice of each language, music that is never restarted, and
// missing clips reported and left silent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "audio/AudioManager.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "game/GameFixture.h"
#include "ui/Strings.h"

namespace fs = std::filesystem;
using audiotest::Fixture;
using trw::AudioManager;

namespace {

class AudioManagerTest : public testsupport::GameFixture {
protected:
    void BeforeBuild() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        assets = std::make_unique<audiotest::TempAssets>();
        log = std::make_unique<eng::LogCapture>();
        // Four of the six tracks: "court" and "sky" are missing.
        Put("BGM/anthem.ogg", "music.ogg");
        Put("BGM/battle1.ogg", "chirp.ogg");
        Put("BGM/battle2.ogg", "music.ogg");
        Put("BGM/triumph.ogg", "chirp.ogg");
        // kesh speaks both languages, palik only Chinese, jelko only English.
        Put("SFX/kesh-shout.wav", "tone-mono16.wav");
        Put("SFX/kesh-shout-en.wav", "tone-stereo8.wav");
        Put("SFX/palik-shout.wav", "tone-mono16.wav");
        Put("SFX/jelko-shout-en.ogg", "chirp.ogg");
        Put("SFX/slice.wav", "tone-mono16.wav");
        Seed();
    }
    void TearDown() override {
        log.reset();
        GameFixture::TearDown();
        assets.reset();
    }
    // Settings to store before the scene is built.
    virtual void Seed() {}
    void Put(const std::string& asset, const std::string& fixture) {
        fs::create_directories((assets->Dir() / asset).parent_path());
        fs::copy_file(Fixture(fixture), assets->Dir() / asset, fs::copy_options::overwrite_existing);
    }
    // What the store holds on disk, not only in memory, once the write asked for is made (as the end of the frame
    // makes it; no frame is run here, so the game does not move on).
    int StoredInt(const char* key, int fallback) {
        eng::Settings::FlushPendingSave();
        eng::Settings::Open(settingsFile);
        return eng::Settings::GetInt(key, fallback);
    }
    float StoredFloat(const char* key, float fallback) {
        eng::Settings::FlushPendingSave();
        eng::Settings::Open(settingsFile);
        return eng::Settings::GetFloat(key, fallback);
    }

    AudioManager* audio() { return parts.Audio; }

    std::unique_ptr<audiotest::TempAssets> assets;
    std::unique_ptr<eng::LogCapture> log;
};

// The data folder above with one voice damaged (a file that starts like OGG and is not).
class DamagedVoiceTest : public AudioManagerTest {
protected:
    bool ClipsAtBuild() const override { return false; }
    void Seed() override {
        std::ofstream(assets->Dir() / "SFX/ruvo-shout.ogg", std::ios::binary) << "OggS, not really";
    }
};

}  // namespace

TEST_F(AudioManagerTest, LoadsWhatIsThereAndReportsWhatIsMissing) {
    EXPECT_EQ(audio()->TrackCount(), 4);
    EXPECT_EQ(log->Count("TRW missing BGM: court"), 1);
    EXPECT_EQ(log->Count("TRW missing BGM: sky"), 1);
    EXPECT_EQ(log->Count("TRW missing BGM: "), 2);
    EXPECT_EQ(log->Count("TRW missing voice: palik-shout-en"), 1);
    EXPECT_EQ(log->Count("TRW missing voice: jelko-shout"), 1);
    EXPECT_EQ(log->Count("TRW missing voice: kesh"), 0);
    // 18 heads x 2 languages, minus the four clips present.
    EXPECT_EQ(log->Count("TRW missing voice: "), 32);
    // Missing effects are no error, but a warning names each file.
    EXPECT_EQ(log->Count("TRW sound not found: SFX/explosion"), 1);
    EXPECT_EQ(audio()->TrackIndex(), 0);
    EXPECT_STREQ(audio()->CurrentTrackName(), "anthem");
    EXPECT_FLOAT_EQ(audio()->Volume(), 0.7f);
    EXPECT_FALSE(audio()->Muted());
}

TEST_F(AudioManagerTest, TrackStepsWrapAndAreStoredAtOnce) {
    struct Case {
        int from;
        bool next;
        int to;
    } cases[] = {{5, true, 0}, {0, false, 5}, {2, true, 3}, {3, false, 2}};
    for (const Case& c : cases) {
        while (audio()->TrackIndex() != c.from) audio()->NextTrack();
        c.next ? audio()->NextTrack() : audio()->PrevTrack();
        EXPECT_EQ(audio()->TrackIndex(), c.to) << c.from << (c.next ? " next" : " prev");
        EXPECT_EQ(StoredInt("TRW_Track", -1), c.to);
        EXPECT_STREQ(audio()->CurrentTrackName(), AudioManager::TrackNames[static_cast<size_t>(c.to)]);
    }
}

TEST_F(AudioManagerTest, VolumeIsClampedStoredAndBoostedForVoices) {
    struct Case {
        float set, volume, voices;
    } cases[] = {{0.7f, 0.7f, 0.9f}, {1.7f, 1.f, 1.f}, {-0.3f, 0.f, 0.2f}, {0.85f, 0.85f, 1.f}, {0.f, 0.f, 0.2f}};
    for (const Case& c : cases) {
        audio()->SetVolume(c.set);
        EXPECT_FLOAT_EQ(audio()->Volume(), c.volume) << c.set;
        EXPECT_FLOAT_EQ(StoredFloat("TRW_Vol", -1.f), c.volume) << c.set;
        EXPECT_FLOAT_EQ(audio()->BgmVolume(), c.volume) << c.set;
        EXPECT_NEAR(audio()->VoiceSource()->Volume, c.voices, 1e-6f) << c.set;
        EXPECT_NEAR(audio()->SfxSource()->Volume, c.voices, 1e-6f) << c.set;
    }
}

TEST_F(AudioManagerTest, MuteSilencesEverythingAndLeavesTheVolume) {
    audio()->SetVolume(0.4f);
    audio()->ToggleMute();
    EXPECT_TRUE(audio()->Muted());
    EXPECT_FLOAT_EQ(eng::AudioListener::Volume(), 0.f);
    EXPECT_FLOAT_EQ(audio()->Volume(), 0.4f);
    audio()->ToggleMute();
    EXPECT_FALSE(audio()->Muted());
    EXPECT_FLOAT_EQ(eng::AudioListener::Volume(), 1.f);
    EXPECT_FLOAT_EQ(audio()->Volume(), 0.4f);
    EXPECT_FALSE(eng::Settings::HasKey("TRW_Mute"));
}

TEST_F(AudioManagerTest, VoicesFollowTheLanguageWithoutFallback) {
    struct Case {
        int lang;
        const char* head;
        bool speaks;
    } cases[] = {
        {trw::Strings::ZH, "kesh", true},   {trw::Strings::HANT, "kesh", true},   {trw::Strings::EN, "kesh", true},
        {trw::Strings::ZH, "palik", true},  {trw::Strings::HANT, "palik", true},  {trw::Strings::EN, "palik", false},
        {trw::Strings::ZH, "jelko", false}, {trw::Strings::HANT, "jelko", false}, {trw::Strings::EN, "jelko", true},
    };
    for (const Case& c : cases) {
        audio()->VoiceSource()->Stop();
        gm->Language = c.lang;
        audio()->PlayVoice(c.head);
        EXPECT_EQ(audio()->VoiceSource()->PlayingOneShots(), c.speaks ? 1 : 0) << c.head << " in " << c.lang;
    }
    EXPECT_EQ(audio()->VoiceClip("kesh", "zh")->Name(), "kesh-shout");
    EXPECT_EQ(audio()->VoiceClip("kesh", "en")->Name(), "kesh-shout-en");
}

TEST_F(AudioManagerTest, EffectsOverlapAndAMissingOneIsSilent) {
    audio()->PlaySlice();
    audio()->PlaySlice();
    EXPECT_EQ(audio()->SfxSource()->PlayingOneShots(), 2);
    audio()->PlayExplosion();  // no explosion clip in this data folder
    EXPECT_EQ(audio()->SfxSource()->PlayingOneShots(), 2);
}

TEST_F(AudioManagerTest, TheFirstFrameStartsTheMusicAndItIsNeverRestarted) {
    EXPECT_FALSE(audio()->IsBgmPlaying());
    Frames(1);  // the controller's first frame
    ASSERT_TRUE(audio()->IsBgmPlaying());
    EXPECT_EQ(audio()->BgmSource()->PlayingClip()->Name(), "anthem");
    // The track is read on the source's worker (slow on a loaded machine); it is heard from its first sound.
    ASSERT_TRUE(audiotest::FramesUntil(
        scene, [&] { return !audio()->BgmSource()->Starting(); }, 10.0));
    audiotest::FramesFor(scene, 0.3);
    const float before = audio()->BgmSource()->PlaybackSeconds();
    ASSERT_GT(before, 0.1f);
    audio()->TryStartBgm();
    gm->StartGame();  // a game start asks for the music too
    EXPECT_GE(audio()->BgmSource()->PlaybackSeconds(), before);
    EXPECT_TRUE(audio()->IsBgmPlaying());
}

TEST_F(AudioManagerTest, NextTrackBeforeTheMusicStartedOnlyChoosesIt) {
    audio()->NextTrack();
    EXPECT_EQ(StoredInt("TRW_Track", -1), 1);
    EXPECT_FALSE(audio()->IsBgmPlaying());
    audio()->TryStartBgm();
    ASSERT_TRUE(audio()->IsBgmPlaying());
    EXPECT_EQ(audio()->BgmSource()->PlayingClip()->Name(), "battle1");
    // Once the music has run, a step plays the new track from its start.
    audio()->NextTrack();
    EXPECT_TRUE(audio()->IsBgmPlaying());
    EXPECT_EQ(audio()->BgmSource()->PlayingClip()->Name(), "battle2");
}

TEST_F(AudioManagerTest, AMissingTrackIsSilentAndStepsStillCount) {
    audio()->TryStartBgm();
    while (audio()->TrackIndex() != 3) audio()->NextTrack();  // "court" is missing
    EXPECT_FALSE(audio()->BgmClipAssigned());
    EXPECT_FALSE(audio()->IsBgmPlaying());
    audio()->TryStartBgm();
    EXPECT_FALSE(audio()->IsBgmPlaying());
    audio()->NextTrack();  // "sky" is missing too
    audio()->NextTrack();  // "triumph" is there and plays, the music having run before
    EXPECT_EQ(audio()->TrackIndex(), 5);
    EXPECT_TRUE(audio()->IsBgmPlaying());
}

// The track buttons pressed faster than a track is read: the last press is what plays, the setting holds it, and
// no read happens in the press's own frame. A damaged track is named once and is silent; the next one plays.
namespace {
// The data folder above with "court" there but damaged.
class DamagedTrackTest : public AudioManagerTest {
protected:
    void Seed() override { std::ofstream(assets->Dir() / "BGM/court.ogg", std::ios::binary) << "OggS, not really"; }
};
}  // namespace

TEST_F(DamagedTrackTest, TracksChangedFasterThanTheyAreReadPlayTheLastAndADamagedOneIsSilent) {
    EXPECT_EQ(audio()->TrackCount(), 5) << "found, so counted; it is read when played";
    Frames(1);  // the controller's first frame starts "anthem"
    ASSERT_TRUE(audiotest::FramesUntil(
        scene, [&] { return !audio()->BgmSource()->Starting(); }, 10.0));
    audio()->NextTrack();  // battle1
    audio()->NextTrack();  // battle2, battle1 still on its way
    EXPECT_TRUE(audio()->BgmSource()->Starting());
    EXPECT_TRUE(audio()->BgmSource()->Clip->Pending()) << "the press does not read the track";
    EXPECT_TRUE(audio()->IsBgmPlaying());
    ASSERT_TRUE(audiotest::FramesUntil(
        scene, [&] { return !audio()->BgmSource()->Starting(); }, 10.0));
    EXPECT_EQ(audio()->BgmSource()->PlayingClip()->Name(), "battle2");
    EXPECT_EQ(StoredInt("TRW_Track", -1), 2);

    audio()->NextTrack();  // court: there, but damaged
    ASSERT_TRUE(audiotest::FramesUntil(
        scene, [&] { return !audio()->BgmSource()->Starting(); }, 10.0));
    Frames(2);
    EXPECT_EQ(log->Count("audio clip is damaged: "), 1);
    EXPECT_EQ(log->Count("court.ogg"), 1);
    EXPECT_EQ(audio()->BgmSource()->PlaybackSeconds(), 0.f) << "nothing of it sounds";
    audio()->NextTrack();  // sky is missing
    audio()->NextTrack();  // triumph
    ASSERT_TRUE(audiotest::FramesUntil(
        scene, [&] { return !audio()->BgmSource()->Starting(); }, 10.0));
    EXPECT_EQ(audio()->BgmSource()->PlayingClip()->Name(), "triumph");
    EXPECT_EQ(StoredInt("TRW_Track", -1), 5);
}

namespace {
// Stored track (and the volume 0.25) before start-up; the expected track after clamping.
class StoredAudioTest : public AudioManagerTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void Seed() override {
        eng::Settings::SetInt("TRW_Track", GetParam().first);
        eng::Settings::SetFloat("TRW_Vol", 0.25f);
        eng::Settings::Save();
    }
};
}  // namespace

TEST_P(StoredAudioTest, StoredTrackIsClampedAndVolumeRestored) {
    EXPECT_EQ(audio()->TrackIndex(), GetParam().second);
    EXPECT_FLOAT_EQ(audio()->Volume(), 0.25f);
    EXPECT_FLOAT_EQ(audio()->BgmVolume(), 0.25f);
    EXPECT_FLOAT_EQ(audio()->VoiceSource()->Volume, 0.45f);
}

INSTANTIATE_TEST_SUITE_P(Tracks, StoredAudioTest,
                         ::testing::Values(std::pair{9, 5}, std::pair{-3, 0}, std::pair{4, 4}));

// After the title's first frame the voices and effects are decoded away from the main thread and taken in a few a
// frame: a game started before they are all in waits for them (no frame decodes them all), then begins with every
// clip ready to sound. The damaged one is reported once, as reading it in the frame would, and stays silent.
TEST_F(DamagedVoiceTest, AGameStartedBeforeTheClipsAreInWaitsForThemAndBeginsWithThem) {
    Frames(1);
    EXPECT_FALSE(audio()->ClipsLoaded()) << "none is read before the title's first frame";
    gm->StartGame();
    EXPECT_FALSE(audio()->ClipsLoaded()) << "the Start does not decode them itself";
    EXPECT_TRUE(gm->WaitingForPictures());
    EXPECT_NE(gm->CurrentState, trw::GameManager::State::Playing);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (gm->CurrentState != trw::GameManager::State::Playing && std::chrono::steady_clock::now() < deadline) {
        const float share = audio()->LoadedShare();
        Frames(1);
        EXPECT_LE(audio()->LoadedShare() - share, static_cast<float>(AudioManager::ClipsTakenPerFrame) / 6.f + 1e-5f)
            << "six clips, at most two taken in a frame";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(gm->CurrentState, trw::GameManager::State::Playing);
    EXPECT_TRUE(audio()->ClipsLoaded());
    EXPECT_FALSE(gm->WaitingForPictures());
    EXPECT_EQ(log->Count("audio clip is damaged: "), 1);
    EXPECT_EQ(log->Count("ruvo-shout.ogg"), 1);
    EXPECT_EQ(log->Count("TRW missing voice: ruvo-shout"), 1) << "only the English one, which is absent";
    gm->Language = trw::Strings::ZH;
    audio()->PlayVoice("kesh");
    audio()->PlaySlice();
    EXPECT_EQ(audio()->VoiceSource()->PlayingOneShots(), 1);
    EXPECT_EQ(audio()->SfxSource()->PlayingOneShots(), 1);
    audio()->VoiceSource()->Stop();
    audio()->PlayVoice("ruvo");
    EXPECT_EQ(audio()->VoiceSource()->PlayingOneShots(), 0) << "a damaged voice stays silent";
}
