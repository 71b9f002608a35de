// GameManager: creation, first frame, the per-frame step and the state machine.
#include "game/GameManager.h"

#include <cstdio>
#include <string>

#include "audio/AudioManager.h"
#include "diagnostics/SelfTest.h"
#include "effects/SliceEffects.h"
#include "engine/core/Assert.h"
#include "engine/core/HostEvents.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "flying/Spawner.h"
#include "game/HeadAssets.h"
#include "game/SceneDressing.h"
#include "stats/StatsRecord.h"
#include "ui/UIManager.h"

namespace trw {

GameManager::GameManager()
    : _assets(std::make_unique<HeadAssets>(*this)), _dressing(std::make_unique<SceneDressing>(*this)) {}

GameManager::~GameManager() = default;

bool GameManager::BindReferences() {
    std::string missing;
    if (!Spawner) missing += " Spawner";
    if (!Audio) missing += " Audio";
    if (!UI) missing += " UI";
    if (!Blade) missing += " Blade";
    _bound = missing.empty();
    if (!_bound) eng::Log::Error("TRW GameManager lacks" + missing + " (set in the scene); the controller is off");
    return _bound;
}

void GameManager::Awake() {
    if (!BindReferences()) {
        SetEnabled(false);  // no OnEnable, Start or Update; nobody finds it through Instance
        return;
    }
    _instance = this;
    eng::Log::Info("TRW GameManager instance set");

    eng::Time::SetTargetFrameRate(60);  // the platform opens its GL context with 2-sample anti-aliasing
    char line[160];
    std::snprintf(line, sizeof line, "TRW display native=%dx%d screen=%dx%d dpi=%g aa=2", eng::Screen::DisplayWidth(),
                  eng::Screen::DisplayHeight(), eng::Screen::Width(), eng::Screen::Height(),
                  static_cast<double>(eng::Screen::Dpi()));
    eng::Log::Info(line);

    _best = eng::Settings::GetInt("TRW_Best", 0);
    Language = eng::Settings::GetInt("TRW_Lang", 0);
    Effects = GetComponent<SliceEffects>();

    EnsureLights();
    AdaptCamera();
    _dressing->BuildBackground();
    _dressing->BuildBackgroundLines();
    _assets->BuildParticles();

    _lastScreenW = eng::Screen::Width();
    _lastScreenH = eng::Screen::Height();
}

void GameManager::OnEnable() {
    if (!_bound) {  // switched on again after it found a reference missing: it stays off
        SetEnabled(false);
        return;
    }
    _instance = this;
}

void GameManager::Start() {
    _instance = this;
    AdaptCamera();
    UI->ApplyLanguage();
    UI->ShowTitle();
    Audio->TryStartBgm();
    if (auto* selfTest = GetComponent<SelfTest>()) selfTest->MaybeStart();
}

void GameManager::OnDestroy() {
    if (_instance.Is(this)) _instance.Reset();
}

void GameManager::Update() {
    if (eng::Screen::Width() != _lastScreenW || eng::Screen::Height() != _lastScreenH) {
        _lastScreenW = eng::Screen::Width();
        _lastScreenH = eng::Screen::Height();
        AdaptCamera();
    }
    _dressing->DriftMist();
    _assets->StreamPictures();
    if (_statsPost && _statsPost->Done()) _statsPost.reset();
    if (_startWhenLoaded) {
        if (_assets->PicturesLoaded() && Audio->ClipsLoaded()) {
            StartGame();
        } else {
            eng::ShowLoading(LoadedShare());
        }
    }
    if (CurrentState != State::Playing) return;

    const float dt = eng::Time::DeltaTime();
    _gameElapsed += dt;
    const int n = Spawner->ActiveCount();
    if (n > _maxSimultaneous) _maxSimultaneous = n;
    // A head launched and cut between two of these steps was in flight too, though the count never showed it:
    // the automatic games, which swipe at every head at once, would otherwise report a stall while a wave came
    // every 0.8 s.
    const int spawns = Spawner->TotalSpawns();
    const bool launched = spawns != _spawnsSeen;
    _spawnsSeen = spawns;
    if (n > 0 || launched) {
        _emptyTimer = 0.f;
    } else {
        _emptyTimer += dt;
        if (_emptyTimer > _maxEmptyGap) _maxEmptyGap = _emptyTimer;
    }
}

float GameManager::LoadedShare() const {
    return (_assets->LoadedShare() + Audio->LoadedShare()) / 2.f;
}

void GameManager::StartGame() {
    // What the title had no time to read is read now, so that no cut has to read its own voice (on the web the
    // voices arrive between frames; a cut before its voice is here plays it late).
    _assets->LoadSprites();
    Audio->LoadClips();
    if (!_assets->PicturesLoaded() || !Audio->ClipsLoaded()) {  // still on their way: the game begins when
        _startWhenLoaded = true;                                // they are here (Update)
        eng::ShowLoading(LoadedShare());
        return;
    }
    if (_startWhenLoaded) {
        _startWhenLoaded = false;
        eng::HideLoading();
    }
    _slicedCount = 0;
    _gameElapsed = 0.f;
    _score = 0;
    _lives = 3;
    _strokeCount.Clear();
    _strokeBonusAwarded.Clear();
    _explosionShown = _comboShown = _ruvoEffectShown = _bombEffectShown = _lifeRestoreShown = false;
    _maxCombo = 0;
    _statsReported = false;
    if (Effects) Effects->ClearAll();
    _newBestThisGame = false;
    _maxEmptyGap = 0.f;
    _emptyTimer = 0.f;
    _spawnsSeen = Spawner->TotalSpawns();
    _maxSimultaneous = 0;
    Spawner->ClearAll();
    CurrentState = State::Playing;
    UI->ShowGame();
    Audio->TryStartBgm();
    eng::HostEvents::Send("gamestart");
}

void GameManager::PauseToggle() {
    if (CurrentState == State::Paused) {
        ResumeGame();
    } else if (CurrentState == State::Playing) {
        CurrentState = State::Paused;
        eng::Time::SetTimeScale(0.f);
        UI->ShowPause();
        eng::HostEvents::Send("pause");
    }
}

void GameManager::ResumeGame() {
    if (CurrentState != State::Paused) return;
    CurrentState = State::Playing;
    eng::Time::SetTimeScale(1.f);
    UI->ShowGame();
    eng::HostEvents::Send("resume");
}

void GameManager::QuitToTitle() {
    eng::Time::SetTimeScale(1.f);
    Spawner->ClearAll();
    CurrentState = State::Title;
    UI->ShowTitle();
}

void GameManager::GameOver(bool byBomb) {
    if (CurrentState == State::Over) return;
    CurrentState = State::Over;
    Spawner->ClearAll();
    ENG_ASSERT(Spawner->ActiveCount() == 0, "a game that is over has nothing in flight");
    if (_score > _best) {
        _best = _score;
        eng::Settings::SetInt("TRW_Best", _best);
        eng::Settings::RequestSave();
        _newBestThisGame = true;
    }
    UI->ShowGameOver(byBomb, _newBestThisGame);
    ReportStats(byBomb);
}

void GameManager::SetLanguage(int lang) {
    if (lang < 0) lang = 0;
    if (lang > 2) lang = 2;
    Language = lang;
    eng::Settings::SetInt("TRW_Lang", lang);
    eng::Settings::RequestSave();
    _dressing->UpdateBackgroundLines();
    UI->ApplyLanguage();
    eng::HostEvents::Send("language", std::string("{\"lang\":\"") + StatsRecord::LanguageTag(lang) + "\"}");
}

void GameManager::TestResetStats() {
    _maxEmptyGap = 0.f;
    _emptyTimer = 0.f;
    _spawnsSeen = Spawner->TotalSpawns();
    _maxSimultaneous = 0;
}

}  // namespace trw
