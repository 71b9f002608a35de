#pragma once
// GameManager: the game's central controller. It holds the game state, score, lives, best score and language, the
// per-game counters read by the game-over screen, the statistics record and the diagnostics, and the references
// to the other main components. It runs the transitions between title, play, pause and game over, the rules of
// cutting, scoring, lives and combos, the camera fit, and owns the scene dressing built at start-up.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace eng {
class Material;
class ParticleSystem;
class Sprite;
class Texture;
// the backdrop's background lines
class Canvas;
class Font;
class Text;
}  // namespace eng

namespace trw {

class Spawner;
class AudioManager;
class UIManager;
class BladeController;
class SliceEffects;
class Sliceable;

class GameManager : public eng::Component {
public:
    enum class State : int32_t { Title = 0, Playing = 1, Paused = 2, Over = 3 };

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
    trw::Spawner* Spawner = nullptr;
    AudioManager* Audio = nullptr;
    UIManager* UI = nullptr;
    BladeController* Blade = nullptr;
    SliceEffects* Effects = nullptr;  // taken from the controller's own object at creation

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
    float BackgroundCoverHeight() const;
    void TestSetAspectOverride(float aspect);
    void TestClearAspectOverride();
    void TestRestoreBaseCamera();

    // ---- scene dressing: lights (GameManagerLights.cpp) ----
    void EnsureLights();

    // ---- scene dressing: head pictures, materials, juice colours, particle bursts, halves
    //      (GameManagerAssets.cpp) ----
    static constexpr glm::vec4 DefaultJuiceColor{0.85f, 0.08f, 0.1f, 1.f};
    // Each head picture becomes a flat sprite, a juice colour and a lit sphere material; the bomb picture becomes a
    // sprite and the bomb's four materials. A missing picture is logged and skipped. The title screen shows none of
    // them, so they are not loaded before the first frame: from the second frame on, one picture a frame, and all
    // that are left at once the moment anything asks for what they make (a head thrown, a game started, a count
    // read). LoadSprites asks for every picture not yet asked for; on the web a picture that is still on its way
    // arrives between frames, and PicturesLoaded tells when all have.
    void LoadSprites();
    bool PicturesLoaded() const { return _picturesRequested == PictureCount && _picturesPending == 0; }
    // A game started while pictures are still on their way (the web page) begins once they are all here, with the
    // platform's loading bar shown meanwhile.
    bool WaitingForPictures() const { return _startWhenLoaded; }
    // Start-up: the two particle systems that stand in for the effects component when it is missing.
    void BuildParticles();
    // Replaces a cut head by two hemispheres closed by cut faces in its darkened juice colour.
    void SpawnHalves(Sliceable* s);
    // The head's juice colour, or DefaultJuiceColor when its picture did not load.
    glm::vec4 JuiceColor(const std::string& id) const;
    bool HasJuiceColor(const std::string& id) const;
    int JuiceColorCount() const {
        EnsurePictures();
        return static_cast<int>(_juiceColors.size());
    }
    // The last juice burst of the effects (transparent black and "" without an effects component).
    glm::vec4 LastJuiceColor() const;
    const std::string& LastJuiceHeadId() const;
    // The lit sphere material of a head (null when its picture is missing), and the bomb's materials (null when
    // the bomb picture is missing).
    std::shared_ptr<eng::Material> HeadMaterial(const std::string& id) const;
    int HeadMaterialCount() const {
        EnsurePictures();
        return static_cast<int>(_headMaterials.size());
    }
    std::shared_ptr<eng::Material> BombMaterial() const {
        EnsurePictures();
        return _bombMaterial;
    }
    std::shared_ptr<eng::Material> MedallionMaterial() const {
        EnsurePictures();
        return _medallionMaterial;
    }
    std::shared_ptr<eng::Material> FuseMaterial() const {
        EnsurePictures();
        return _fuseMaterial;
    }
    std::shared_ptr<eng::Material> SparkMaterial() const {
        EnsurePictures();
        return _sparkMaterial;
    }
    // Flat sprites of the pictures (nothing draws them; the diagnostics count them). There are no half pictures.
    std::shared_ptr<eng::Sprite> HeadSprite(const std::string& id) const;
    std::shared_ptr<eng::Sprite> BombSprite() const {
        EnsurePictures();
        return _bombSprite;
    }
    int HeadSpriteCount() const {
        EnsurePictures();
        return static_cast<int>(_headSprites.size());
    }
    std::shared_ptr<eng::Sprite> HalfSprites(const std::string&) const { return nullptr; }
    // Every head of the catalogue and the bomb have their materials.
    bool HeadsAre3D() const;
    // Vertices of the shared sphere (building it if needed): 375.
    int SphereVertexCount() const;
    // A juice burst by the effects, or (without them) by the stand-in particle system.
    void BurstJuice(glm::vec3 pos, glm::vec4 color, const std::string& headId, int count);
    void BurstJuice(glm::vec3 pos, int count);
    // Notes that an explosion was shown; the visible one is the effects' BombExplosion.
    void BurstExplosion(glm::vec3 pos);
    // (end of head assets)

    // ---- scene dressing: backdrop, mist and background text lines (GameManagerBackdrop.cpp) ----
    void BuildBackground();
    void BuildBackgroundLines();
    void DriftMist();
    void UpdateBackgroundLines();
    void ResizeBackground();
    void UpdateBackgroundLinePositions();
    void BuildMistLayers();
    // One background line under parent (see scene/BackgroundLines).
    eng::Text* MakeBgLine(eng::Node* parent, const std::string& name);
    static float Hash01(int x, int y);
    static glm::vec4 BlendOver(glm::vec4 dst, glm::vec4 src, float a);
    bool RichBackgroundBuilt() const { return _richBackgroundBuilt; }
    int32_t BackgroundTexturePixels() const { return _backgroundTexturePixels; }
    int32_t MistLayerCount() const { return static_cast<int32_t>(_mistLayers.size()); }
    bool BackgroundLinesBuilt() const;
    std::string BackgroundLine1Text() const;
    std::string BackgroundLine2Text() const;
    int32_t BackgroundLineSortingOrder() const;
    // The backdrop's scene object and the mist layers (null when gone), for tests and the diagnostics.
    eng::Node* BackgroundNode() const;
    eng::Node* MistLayer(int i) const;
    eng::Canvas* BackgroundLinesCanvas() const;
    // 0: the upper line, 1: the lower one.
    eng::Text* BackgroundLine(int i) const;
    // (end of backdrop)

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SliceOne(Sliceable* s, int strokeId);
    float EffectiveAspect() const;
    void ReportStats(bool byBomb);

    static inline eng::Ref<GameManager> _instance;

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
    bool _statsReported = false;
    bool _statsUnsentNoted = false;  // the log has said once that records are not sent
    int32_t _maxSimultaneous = 0;
    float _maxEmptyGap = 0.f;
    float _emptyTimer = 0.f;
    int _spawnsSeen = 0;  // the spawner's TotalSpawns at the last per-frame step
    bool _ruvoEffectShown = false;
    bool _bombEffectShown = false;
    std::unordered_map<int32_t, int32_t> _strokeCount;
    std::unordered_map<int32_t, int32_t> _strokeBonusAwarded;
    bool _newBestThisGame = false;
    float _aspectOverride = -1.f;
    int32_t _lastScreenW = 0;
    int32_t _lastScreenH = 0;

    // ---- state of the head assets (GameManagerAssets.cpp) ----
    friend struct HeadAssetsTestAccess;
    // The dominant saturated hue of a picture, made vivid; a colour hashed from the id when none qualifies.
    static glm::vec4 SampleJuiceColor(const eng::Texture& tex, const std::string& id);
    static glm::vec4 FallbackJuiceColor(const std::string& id);
    eng::ParticleSystem* MakeParticles(const char* name, int max, float life, float speed, float size, glm::vec4 color,
                                       int order);
    // The pictures: the heads in catalogue order, then the bomb.
    static constexpr int PictureCount = 19;
    void RequestNextPicture();
    void TakeHeadPicture(const std::string& id, std::shared_ptr<eng::Texture> picture);
    void TakeBombPicture(std::shared_ptr<eng::Texture> bomb);
    // Asks for every picture left (the queries below are const, but what they read is only made later).
    void EnsurePictures() const {
        if (_picturesRequested < PictureCount) const_cast<GameManager*>(this)->LoadSprites();
    }
    int _picturesRequested = 0;
    int _picturesPending = 0;  // asked for, not yet arrived
    bool _firstFrameDone = false;
    bool _startWhenLoaded = false;

    std::unordered_map<std::string, std::shared_ptr<eng::Sprite>> _headSprites;
    std::unordered_map<std::string, std::shared_ptr<eng::Material>> _headMaterials;
    std::unordered_map<std::string, glm::vec4> _juiceColors;
    std::shared_ptr<eng::Sprite> _bombSprite;
    std::shared_ptr<eng::Material> _bombMaterial;
    std::shared_ptr<eng::Material> _medallionMaterial;
    std::shared_ptr<eng::Material> _fuseMaterial;
    std::shared_ptr<eng::Material> _sparkMaterial;
    eng::Ref<eng::ParticleSystem> _juice;
    eng::Ref<eng::ParticleSystem> _explosion;
    // (end of head assets state)

    // ---- state of the backdrop and background lines (GameManagerBackdrop.cpp) ----
    eng::Ref<eng::Node> _bgTransform;
    bool _richBackgroundBuilt = false;
    int32_t _backgroundTexturePixels = 0;
    std::vector<eng::Ref<eng::Node>> _mistLayers;
    std::vector<float> _mistSpeeds;
    eng::Ref<eng::Text> _bgText1;
    eng::Ref<eng::Text> _bgText2;
    eng::Ref<eng::Canvas> _bgCanvas;
    std::shared_ptr<eng::Font> _bgFont;
    eng::Ref<eng::Node> _bgMoon;  // the round moon over the stretched sky's
    void PlaceMoon();
    // (end of backdrop state)
};

}  // namespace trw
