#include "audio/AudioManager.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/HostEvents.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Settings.h"
#include "flying/HeadDefs.h"
#include "game/GameManager.h"
#include "ui/Strings.h"
#include "ui/UIManager.h"

namespace trw {

namespace {
int ClampTrack(int i) {
    return std::clamp(i, 0, AudioManager::TrackTotal - 1);
}
float Clamp01(float v) {
    return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f);
}
}  // namespace

std::shared_ptr<eng::AudioClip> AudioManager::LoadClip(const std::string& path) {
    // An absent file is the expected case while content is missing: only the caller's own line is written. A file
    // that is there but damaged still gets the engine's line naming it.
    if (eng::Assets::Resolve(path, {".ogg", ".wav"}).empty()) return nullptr;
    return eng::AudioClip::LoadLater(path);
}

void AudioManager::Awake() {
    _bgm = GetNode()->AddComponent<eng::AudioSource>();
    _bgm->Loop = true;
    _bgm->PlayOnAwake = false;
    _bgm->FadeSeconds = TrackFadeSeconds;
    _voice = GetNode()->AddComponent<eng::AudioSource>();
    _voice->PlayOnAwake = false;
    // The same shout three times at once is as many as can be told apart; a fourth restarts the oldest.
    _voice->MaxSameClipOneShots = VoiceCopies;
    _sfx = GetNode()->AddComponent<eng::AudioSource>();
    _sfx->PlayOnAwake = false;

    for (int i = 0; i < TrackTotal; ++i) {
        _tracks[static_cast<size_t>(i)] = LoadClip(std::string("BGM/") + TrackNames[static_cast<size_t>(i)]);
        if (!_tracks[static_cast<size_t>(i)])
            eng::Log::Error(std::string("TRW missing BGM: ") + TrackNames[static_cast<size_t>(i)]);
    }
    for (const HeadDefs::Def& def : HeadDefs::All()) {
        const std::string zh = def.Id + "-shout";
        const std::string en = def.Id + "-shout-en";
        if (auto clip = LoadClip("SFX/" + zh)) {
            _unread.push_back(clip);
            _voices[def.Id + "|zh"] = std::move(clip);
        } else {
            eng::Log::Error("TRW missing voice: " + zh);
        }
        if (auto clip = LoadClip("SFX/" + en)) {
            _unread.push_back(clip);
            _voices[def.Id + "|en"] = std::move(clip);
        } else {
            eng::Log::Error("TRW missing voice: " + en);
        }
    }
    // The two effects are no error when missing, only silent; a warning still names the file.
    for (auto [slot, path] : {std::pair{&_sliceClip, "SFX/slice"}, std::pair{&_explosionClip, "SFX/explosion"}}) {
        *slot = LoadClip(path);
        if (!*slot && eng::Assets::Resolve(path, {".ogg", ".wav"}).empty())
            eng::Log::Warning(std::string("TRW sound not found: ") + path + " (.ogg or .wav); it stays silent");
    }
    // The sounds of a cut come first: they are the likeliest to be wanted soon.
    for (const auto& clip : {_explosionClip, _sliceClip})
        if (clip) _unread.insert(_unread.begin(), clip);

    // A stored volume outside 0..1 (a hand-edited or damaged store) is brought back into range.
    _volume = Clamp01(eng::Settings::GetFloat("TRW_Vol", DefaultVolume));
    _trackIndex = ClampTrack(eng::Settings::GetInt("TRW_Track", 0));
    ApplyVolume();
}

void AudioManager::Update() {
    _jobs.Poll(ClipsTakenPerFrame);
    // From the second frame on the clips are asked for (on the web, one fetch at a time: the next waits for the
    // last).
    if (_firstFrameDone) RequestClips(false);
    _firstFrameDone = true;
    if (_prepareWhenLoaded && ClipsLoaded()) PrepareOneShots();
}

void AudioManager::RequestClips(bool all) {
    while (_nextUnread < _unread.size()) {
        eng::AudioClip& clip = *_unread[_nextUnread];
        if (auto job = clip.DecodeJob()) {
            _jobs.Post(std::move(job));
        } else if (clip.Pending()) {
            clip.Request();
            if (!all) return;
        }
        ++_nextUnread;
    }
}

void AudioManager::LoadClips() {
    RequestClips(true);
    _prepareWhenLoaded = true;
    if (ClipsLoaded()) PrepareOneShots();
}

void AudioManager::FinishClips() {
    RequestClips(true);
    _jobs.FinishAll();
    if (_prepareWhenLoaded && ClipsLoaded()) PrepareOneShots();
}

void AudioManager::PrepareOneShots() {
    _prepareWhenLoaded = false;
    // The sounds a cut plays, in the language of the game, go onto their players ahead of the first cut, as many
    // times as each may sound at once (the cut sound on every voice, each shout VoiceCopies times): a clip's play
    // then allocates nothing (the voices of the other language wait for their first play).
    const GameManager* gm = GameManager::Instance();
    const std::string_view suffix = gm && gm->Language == Strings::EN ? "|en" : "|zh";
    if (_sfx) {
        _sfx->PrepareOneShot(_sliceClip, eng::AudioSource::OneShotVoices);
        // Two: a player who starts again at once can cut the next game's bomb while the last one still sounds.
        _sfx->PrepareOneShot(_explosionClip, 2);
    }
    if (_voice)
        for (const auto& [key, clip] : _voices)
            if (std::string_view(key).ends_with(suffix)) _voice->PrepareOneShot(clip, VoiceCopies);
}

bool AudioManager::ClipsLoaded() const {
    return std::none_of(_unread.begin(), _unread.end(), [](const auto& c) { return c->Pending(); });
}

float AudioManager::LoadedShare() const {
    if (_unread.empty()) return 1.f;
    const auto here = std::count_if(_unread.begin(), _unread.end(), [](const auto& c) { return !c->Pending(); });
    return static_cast<float>(here) / static_cast<float>(_unread.size());
}

int AudioManager::TrackCount() const {
    return static_cast<int>(std::count_if(_tracks.begin(), _tracks.end(), [](const auto& c) { return c != nullptr; }));
}

const char* AudioManager::CurrentTrackName() const {
    return TrackNames[static_cast<size_t>(ClampTrack(_trackIndex))];
}

bool AudioManager::IsBgmPlaying() const {
    return _bgm && _bgm->IsPlaying();
}

bool AudioManager::BgmClipAssigned() const {
    return _bgm && _bgm->Clip != nullptr;
}

float AudioManager::BgmVolume() const {
    return _bgm ? _bgm->Volume : 0.f;
}

float AudioManager::VoiceVolume() const {
    return Clamp01(_volume + VoiceBoost);
}

void AudioManager::ApplyVolume() {
    if (_bgm) _bgm->Volume = _volume;
    const float boosted = VoiceVolume();
    if (_voice) _voice->Volume = boosted;
    if (_sfx) _sfx->Volume = boosted;
}

void AudioManager::TryStartBgm() {
    if (!_bgm) return;
    const auto& clip = _tracks[static_cast<size_t>(ClampTrack(_trackIndex))];
    const bool changed = _bgm->Clip != clip;
    if (changed) _bgm->Clip = clip;
    // A clip that was just put on the player starts now: the old one it replaces would only stop next frame.
    if ((changed || !_bgm->IsPlaying()) && _bgm->Clip) {
        _bgm->Play();
        _bgmStarted = true;
    }
}

void AudioManager::NextTrack() {
    StepTrack(1);
}

void AudioManager::PrevTrack() {
    StepTrack(TrackTotal - 1);
}

void AudioManager::StepTrack(int by) {
    _trackIndex = (_trackIndex + by) % TrackTotal;
    eng::Settings::SetInt("TRW_Track", _trackIndex);
    eng::Settings::RequestSave();
    if (_bgm) {
        const bool wasPlaying = _bgm->IsPlaying();
        _bgm->Clip = _tracks[static_cast<size_t>(_trackIndex)];
        // The new track plays from its beginning once the music has ever run; before that it waits for
        // TryStartBgm. A missing track leaves the player silent (Play without a clip stops it).
        if (_bgmStarted || wasPlaying) _bgm->Play();
    }
    if (GameManager* gm = GameManager::Instance()) gm->UI->RefreshTrackLabel();
}

void AudioManager::OnDestroy() {
    if (_muted) eng::AudioListener::SetVolume(1.f);
}

void AudioManager::SetVolume(float v) {
    _volume = Clamp01(v);
    eng::Settings::SetFloat("TRW_Vol", _volume);
    eng::Settings::RequestSave();
    ApplyVolume();
}

void AudioManager::ToggleMute() {
    _muted = !_muted;
    eng::AudioListener::SetVolume(_muted ? 0.f : 1.f);
    if (GameManager* gm = GameManager::Instance()) gm->UI->RefreshSoundLabel();
    eng::HostEvents::Send("mute", _muted ? "{\"muted\":true}" : "{\"muted\":false}");
}

std::shared_ptr<eng::AudioClip> AudioManager::VoiceClip(const std::string& headId, std::string_view suffix) const {
    std::string key = headId;
    key += '|';
    key += suffix;
    auto it = _voices.find(key);
    return it == _voices.end() ? nullptr : it->second;
}

void AudioManager::PlayVoice(const std::string& headId) {
    const GameManager* gm = GameManager::Instance();
    const char* suffix = gm && gm->Language == Strings::EN ? "en" : "zh";
    if (auto clip = VoiceClip(headId, suffix); clip && _voice) _voice->PlayOneShot(std::move(clip));
}

void AudioManager::PlaySlice() {
    if (_sliceClip && _sfx) _sfx->PlayOneShot(_sliceClip);
}

void AudioManager::PlayExplosion() {
    if (_explosionClip && _sfx) _sfx->PlayOneShot(_explosionClip);
}

}  // namespace trw
