#pragma once
// GameManager: the game's central controller. It holds the game state, score, lives, best score and language, the
// per-game counters read by the game-over screen, the statistics record and the diagnostics, and the references
// to the other main components. It runs the transitions between title, play, pause and game over, the rules of
// cutting, scoring, lives and combos, the camera fit, and owns what it builds at start-up: the head assets
// (game/HeadAssets.h) and the scene dressing (game/SceneDressing.h), each in a header of its own so that an edit
// to one rebuilds only the code that uses it.
#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "game/GameState.h"
#include "game/StrokeTally.h"

namespace eng {
class HttpRequest;
}

namespace trw {

class Spawner;
class AudioManager;
class UIManager;
class BladeController;
class SliceEffects;
class Sliceable;
class HeadAssets;
class SceneDressing;

class GameManager : public eng::Component {
public:
    using State = GameState;

    GameManager();
    ~GameManager() override;

    static GameManager* Instance() { return _instance.Get(); }

    // ---- constants ----
    static constexpr float HeadScale = 1.5f;
    static constexpr float BombScale = 1.95f;
    static constexpr float BaseOrthoSize = 5.f;
    static constexpr float MinHalfWidth = 4.5f;
    static constexpr float MaxOrthoSize = 12.f;
    static constexpr float Gravity = 9.8f;
    static constexpr float HeadRadius = 0.78f;
    static constexpr const char* StatsEndpointDefault = TRW_STATS_ENDPOINT;
    static constexpr const char* StatsBuild = "v2";

    // ---- fields the scene sets ----
    State CurrentState = State::Title;
    int32_t Language = 0;
    std::string StatsEndpointOverride;
    // The scene sets these four before it switches the controller on, and they are required: the controller
    // checks them once, when it is created. One that lacks any of them writes one error line naming what is
    // missing, switches itself off and is never published in Instance, so whoever reaches the controller through
    // Instance may use all four without asking. (The controller itself never uses Blade; the diagnostics drive
    // the blade through it.)
    trw::Spawner* Spawner = nullptr;
    AudioManager* Audio = nullptr;
    UIManager* UI = nullptr;
    BladeController* Blade = nullptr;
    // Taken from the controller's own object at creation, and optional: every use asks for it.
    SliceEffects* Effects = nullptr;
    // The four required references were set when the controller was created (false: it switched itself off).
    bool Bound() const { return _bound; }

    // ---- read-only properties ----
    int32_t Score() const { return _score; }
    int32_t Lives() const { return _lives; }
    int32_t Best() const { return _best; }
    int32_t SlicedCount() const { return _slicedCount; }
    float GameElapsed() const { return _gameElapsed; }
    bool ExplosionShown() const { return _explosionShown; }
    bool ComboShown() const { return _comboShown; }
    int32_t LastComboCount() const { return _lastComboCount; }
    int32_t LastComboBonus() const { return _lastComboBonus; }
    bool LifeRestoreShown() const { return _lifeRestoreShown; }
    int32_t MaxCombo() const { return _maxCombo; }
    int32_t StatsPostCount() const { return _statsPostCount; }
    const std::string& LastStatsPayload() const { return _lastStatsPayload; }
    const std::string& LastStatsEndReason() const { return _lastStatsEndReason; }
    int32_t MaxSimultaneous() const { return _maxSimultaneous; }
    float MaxEmptyGap() const { return _maxEmptyGap; }
    bool RuvoEffectShown() const { return _ruvoEffectShown; }
    bool BombEffectShown() const { return _bombEffectShown; }

    // ---- state machine ----
    void StartGame();
    void PauseToggle();
    void ResumeGame();
    void QuitToTitle();
    void GameOver(bool byBomb);
    void SetLanguage(int lang);
    void TestForceGameOver() { GameOver(false); }
    void TestSetScore(int s) { _score = s; }
    void TestSetLives(int l) { _lives = l; }
    void TestResetStats();

    // ---- rules ----
    int TrySliceSegment(glm::vec2 a, glm::vec2 b, int strokeId);
    static bool SegmentHitsCircle(glm::vec2 a, glm::vec2 b, glm::vec2 c, float r);
    void AddScore(int points);
    void OnMiss(Sliceable* s);

    // ---- playfield and camera ----
    float CurrentOrthoSize() const;
    float CurrentAspect() const { return EffectiveAspect(); }
    float HalfWidth() const { return CurrentOrthoSize() * EffectiveAspect(); }
    float CurrentHalfWidth() const { return HalfWidth(); }
    float SpawnY() const { return -(CurrentOrthoSize() + 1.2f); }
    float MissY() const { return -(CurrentOrthoSize() + 1.2f); }
    float DespawnY() const { return -(CurrentOrthoSize() + 4.f); }
    static float TargetOrthoSize(float aspect);
    void AdaptCamera();
    void TestSetAspectOverride(float aspect);
    void TestClearAspectOverride();
    void TestRestoreBaseCamera();

    // ---- what the controller builds at start-up ----
    // The key light, the rim light and the ambient light (GameManagerLights.cpp).
    void EnsureLights();
    // The head pictures and what is made of them: materials, sprites, juice colours, bursts, halves. Declared in
    // game/HeadAssets.h, which only the code that uses them includes.
    HeadAssets& Assets() const { return *_assets; }
    // The backdrop, the mist and the background text lines (game/SceneDressing.h).
    SceneDressing& Dressing() const { return *_dressing; }
    // A game started while pictures, voices or effects are still on their way begins once they are all here, with
    // the platform's loading bar shown meanwhile.
    bool WaitingForPictures() const { return _startWhenLoaded; }
    // Notes that an explosion was shown; the visible one is the effects' BombExplosion.
    void BurstExplosion(glm::vec3 pos);

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SliceOne(Sliceable* s, int strokeId);
    float EffectiveAspect() const;
    // The share of the pictures, voices and effects that are here, 0..1 (the loading bar's).
    float LoadedShare() const;
    void ReportStats(bool byBomb);
    // Checks the required references once; false (after one error line) when any is missing.
    bool BindReferences();

    static inline eng::Ref<GameManager> _instance;

    bool _bound = false;

    int32_t _score = 0;
    int32_t _lives = 3;
    int32_t _best = 0;
    int32_t _slicedCount = 0;
    float _gameElapsed = 0.f;
    bool _explosionShown = false;
    bool _comboShown = false;
    int32_t _lastComboCount = 0;
    int32_t _lastComboBonus = 0;
    bool _lifeRestoreShown = false;
    int32_t _maxCombo = 0;
    int32_t _statsPostCount = 0;
    std::string _lastStatsPayload;
    std::string _lastStatsEndReason;
    std::string _statsLogLine;                     // the record's log line, its storage kept from game to game
    std::shared_ptr<eng::HttpRequest> _statsPost;  // the last record's post, polled each frame until it ends
    bool _statsReported = false;
    bool _statsUnsentNoted = false;  // the log has said once that records are not sent
    int32_t _maxSimultaneous = 0;
    float _maxEmptyGap = 0.f;
    float _emptyTimer = 0.f;
    int _spawnsSeen = 0;  // the spawner's TotalSpawns at the last per-frame step
    bool _ruvoEffectShown = false;
    bool _bombEffectShown = false;
    StrokeTally _strokeCount;         // stroke id to the heads it has cut
    std::string _bannerText;          // the cut head's slogan as its banner shows it, kept so a cut builds no string
    StrokeTally _strokeBonusAwarded;  // stroke id to the combo bonus already added for it
    bool _newBestThisGame = false;
    float _aspectOverride = -1.f;
    int32_t _lastScreenW = 0;
    int32_t _lastScreenH = 0;

    bool _startWhenLoaded = false;
    std::unique_ptr<HeadAssets> _assets;
    std::unique_ptr<SceneDressing> _dressing;
};

}  // namespace trw
