#pragma once
// AudioManager: everything the game sounds. One looping music track out of six (chosen with next and previous,
// remembered across launches), a spoken voice for each cut head in the player's language, the cut and explosion
// sounds, a master volume (remembered) and a mute switch (not remembered).
//
// Three sources on its own object: music (looping), voices and effects (one-shots, so quick cuts overlap). A clip
// whose asset is missing leaves its slot empty, with an error line for music and voices, and that sound stays
// silent; everything else goes on.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/BackgroundJobs.h"
#include "engine/core/Component.h"

namespace eng {
class AudioClip;
class AudioSource;
}  // namespace eng

namespace trw {

class AudioManager : public eng::Component {
public:
    static constexpr int TrackTotal = 6;
    static constexpr std::array<const char*, TrackTotal> TrackNames = {"anthem", "battle1", "battle2",
                                                                       "court",  "sky",     "triumph"};
    static constexpr float DefaultVolume = 0.7f;
    // Voices and effects play this much louder than the music, up to full volume.
    static constexpr float VoiceBoost = 0.2f;
    // A change of track fades the old one out and the new one in over this long, so the switch does not click.
    static constexpr float TrackFadeSeconds = 0.05f;
    // How many times one head's shout may sound at once.
    static constexpr int VoiceCopies = 3;

    // ---- read-only properties ----
    int TrackIndex() const { return _trackIndex; }
    float Volume() const { return _volume; }
    bool Muted() const { return _muted; }
    // Tracks whose clip loaded, 0..6.
    int TrackCount() const;
    const char* CurrentTrackName() const;
    bool IsBgmPlaying() const;
    bool BgmClipAssigned() const;
    float BgmVolume() const;
    // The volume of the voice and effects players (the master volume plus the boost, clamped).
    float VoiceVolume() const;

    // ---- operations ----
    // Makes sure the current track is on the music player and playing; never restarts a playing track.
    void TryStartBgm();
    void NextTrack();
    void PrevTrack();
    // Clamps to 0..1, stores it and applies it.
    void SetVolume(float v);
    // Mutes or unmutes the whole game through the global output volume.
    void ToggleMute();
    void PlayVoice(const std::string& headId);
    void PlaySlice();
    void PlayExplosion();

    // The three players, for the diagnostics and tests (null before creation).
    eng::AudioSource* BgmSource() const { return _bgm; }
    eng::AudioSource* VoiceSource() const { return _voice; }
    eng::AudioSource* SfxSource() const { return _sfx; }
    // The voice clip stored under head id + "|zh" or "|en" (null when it did not load).
    std::shared_ptr<eng::AudioClip> VoiceClip(const std::string& headId, std::string_view suffix) const;

    // Clips taken in (their samples handed over, their OpenAL buffers made) in one frame, at most.
    static constexpr int ClipsTakenPerFrame = 2;
    // Asks for every voice and effect not read yet (natively decoded on a worker thread and taken in a few a
    // frame; on the web they arrive between frames), and whether all are here. The sounds of a cut are put on
    // their players once all are here: now, or in the frame they come in.
    void LoadClips();
    bool ClipsLoaded() const;
    // Takes in every voice and effect read from disk now, waiting for the worker (for a caller that cannot wait
    // for the frames: tests).
    void FinishClips();
    // The share of the voices and effects that are here, 0..1.
    float LoadedShare() const;

protected:
    void Awake() override;
    void Update() override;
    // The output gain is the audio device's, shared by the process: a muted manager hands it back unmuted.
    void OnDestroy() override;

private:
    void StepTrack(int by);
    // Asks for the clips in turn: natively each goes to the worker; a deferred one (the web's) is fetched one at a
    // time unless `all`.
    void RequestClips(bool all);
    void PrepareOneShots();
    void ApplyVolume();
    // The clip of an asset path, or null with no engine error line when the file is absent. The file is found
    // now and read when the clip is first played or its turn comes in Update.
    std::shared_ptr<eng::AudioClip> LoadClip(const std::string& path);

    int _trackIndex = 0;
    float _volume = DefaultVolume;
    bool _muted = false;
    eng::AudioSource* _bgm = nullptr;
    eng::AudioSource* _voice = nullptr;
    eng::AudioSource* _sfx = nullptr;
    std::array<std::shared_ptr<eng::AudioClip>, TrackTotal> _tracks;
    std::unordered_map<std::string, std::shared_ptr<eng::AudioClip>> _voices;
    std::shared_ptr<eng::AudioClip> _sliceClip;
    std::shared_ptr<eng::AudioClip> _explosionClip;
    bool _bgmStarted = false;
    // The voices and effects, asked for once the title is on screen, so none is read at start-up and a cut
    // seldom has to read its own. The music is read when a track is played.
    std::vector<std::shared_ptr<eng::AudioClip>> _unread;
    size_t _nextUnread = 0;
    bool _firstFrameDone = false;
    bool _prepareWhenLoaded = false;
    // Last, so it is gone (its running job waited for) before the clips its finishing steps fill.
    eng::BackgroundJobs _jobs;
};

}  // namespace trw
