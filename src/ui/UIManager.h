#pragma once
// UIManager: the one owner of the game's screen widgets. The scene supplies them (panels, texts, buttons, two
// sliders, two banner groups); at creation UIManager finds by object name whatever the scene did not hand it,
// gives every text the game font, wires the buttons and sliders to the game and the audio, and from then on
// writes every label in the current language and switches between the title, play, pause and game-over screens.
// It also rewrites the HUD every frame and shows the banners and the miss flash (UIManagerBanners.cpp).
//
// Every widget may be missing: each use checks first, and the game goes on with less. Banner and flash timing runs
// on real time, so banners finish while the game is paused.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace eng {
class CanvasGroup;
class Font;
class Node;
class Slider;
class Text;
}  // namespace eng

namespace trw {

class GameManager;

class UIManager : public eng::Component {
public:
    // The font every text of the game is shown in (the layout names it too).
    static constexpr const char* FontAsset = "Fonts/CJKFont";

    // ---- widgets the scene sets (or found by name at creation) ----
    eng::Ref<eng::Node> HUD;
    eng::Ref<eng::Node> TitlePanel;
    eng::Ref<eng::Node> PausePanel;
    eng::Ref<eng::Node> GameOverPanel;
    eng::Ref<eng::Text> TitleText, MottoText, HowToText, TitleBestText, CreditText;
    eng::Ref<eng::Text> ScoreText, BestText, LivesText;
    eng::Ref<eng::Text> SloganText, ComboText;
    eng::Ref<eng::CanvasGroup> SloganGroup, ComboGroup;
    // The life-restored banner's own place ("LifeBanner" with "LifeText"): a life is won back by a cut, whose
    // slogan takes the slogan banner in the same frame, so the life banner needs a place of its own to be seen.
    // Without these widgets it falls back to the slogan banner.
    eng::Ref<eng::Text> LifeText;
    eng::Ref<eng::CanvasGroup> LifeGroup;
    eng::Ref<eng::Text> PausedText;
    eng::Ref<eng::Text> GameOverText, BombedText, FinalScoreText, FinalBestText, SlicedText, NewBestText;
    eng::Ref<eng::Text> TrackText, PTrackText;
    eng::Ref<eng::Text> PauseBtnLabel, MuteBtnLabel, StartBtnLabel, ResumeBtnLabel;
    eng::Ref<eng::Slider> VolSlider, PVolSlider;

    // While set, banners neither count down nor fade (the self-check freezes them to look at them).
    bool HoldBanners = false;

    // Colours of the banners and the miss flash.
    static constexpr glm::vec4 SloganColor{1.f, 0.85f, 0.35f, 1.f};
    static constexpr glm::vec4 RuvoColor{1.f, 0.95f, 0.6f, 1.f};
    static constexpr glm::vec4 MissColor{1.f, 0.f, 0.f, 1.f};
    static constexpr float SloganHold = 1.5f, RuvoHold = 2.2f, ComboHold = 1.1f;
    static constexpr float FadeRate = 2.5f, RuvoFadeRate = 2.f;
    static constexpr int RuvoExtraFontSize = 18;
    static constexpr float RuvoScale = 1.22f;
    static constexpr float MissFlashSeconds = 0.45f;
    // The game-over screen comes up at once but fades in (real time): after a bomb it waits first, so the
    // explosion reads for its first moments before the card and its dim cover it.
    static constexpr float GameOverBombDelay = 0.4f, GameOverFadeSeconds = 0.3f;
    // Where the sound button goes while a game is on screen: beside the pause button (to its left, tops level,
    // this gap between them), or from the top-right corner, under the lives line, when there is no pause button.
    static constexpr float SoundButtonGap = 24.f;
    static constexpr glm::vec2 SoundButtonInPlay{-44.f, -142.f};
    // Tint of a language button whose language is not the current one.
    static constexpr glm::vec4 OtherLanguageTint{0.6f, 0.64f, 0.78f, 1.f};

    // ---- read-only properties ----
    // The game font, or null when its asset is missing.
    const std::shared_ptr<eng::Font>& LoadedFont() const { return _font; }
    // The special head's banner has been shown (never cleared).
    bool RuvoBannerShown() const { return _ruvoBannerShown; }
    // The slogan text's normal font size.
    int SloganFontSize() const { return _sloganFontSize; }

    // ---- screens ----
    void ShowTitle();
    void ShowGame();
    void ShowPause();
    void ShowGameOver(bool byBomb, bool newBest);
    // Writes every static label in the current language.
    void ApplyLanguage();
    // The mute button's caption from the audio manager's Muted.
    void RefreshSoundLabel();
    // The two music-track labels from the audio manager's track.
    void RefreshTrackLabel();
    // One line describing the HUD, for the diagnostics.
    std::string HudDebugInfo() const;

    // ---- banners and feedback ----
    void ShowSlogan(const std::string& text);
    void ShowRuvoBanner(const std::string& text);
    void ShowCombo(int count, int bonus);
    void ShowLifeRestore();
    void ShowBombBanner();
    void FlashMiss();

protected:
    void Awake() override;
    // The HUD lines, late in the frame: they show the score and lives after the frame's cuts and misses.
    void Update() override;
    eng::UpdatePhase Phase() const override { return eng::UpdatePhase::Late; }

private:
    GameManager* Game();
    int Lang();
    void FillByName();
    eng::Node* FindObj(std::string_view name) const;
    eng::Text* FindText(std::string_view name) const;
    void ApplyFontToAll();
    static std::string RectInfo(const eng::Text* t);
    void WireButtons();
    void Wire(std::string_view name, std::function<void()> act);
    void OnVolumeChanged(float v, eng::Slider* other);
    void RefreshButtonLabels(int lang);
    void SetButtonLabel(std::string_view objName, std::string_view key);
    void SetText(eng::Text* t, std::string_view key);
    static void SetActive(eng::Node* go, bool on);

    // Dims the language buttons of the languages not in use, so the current one stands out.
    void MarkLanguageButtons(int lang);
    void RefreshHud();
    void ResetBannerStyle();
    // Holds the group at full alpha for `hold` seconds of real time, then fades it out at `rate` per second.
    eng::Routine FadeBanner(eng::Ref<eng::CanvasGroup> g, float hold, float rate = FadeRate);
    eng::Routine FadeRuvoBanner(eng::Ref<eng::CanvasGroup> g, float hold);
    eng::Routine FlashMissCo();
    // Moves the sound button out of the launch zone while a game is on screen, back for the title screen. Done
    // again every frame of a game, as the pause button it sits beside moves when the window turns.
    void PlaceSoundButton(bool inPlay);
    // Fades the game-over panel's group in (when the panel has one).
    void FadeInGameOver(bool byBomb);
    eng::Routine FadeInGroup(eng::Ref<eng::CanvasGroup> g, float delay, float seconds);
    // "label: value" into a reused buffer, so the HUD allocates nothing once warm.
    const std::string& Line(const std::string& label, int value);

    std::shared_ptr<eng::Font> _font;
    static constexpr double GlyphSecondsPerFrame = 0.003;
    bool _firstFrameDone = false;
    bool _glyphsReady = false;
    eng::RoutineHandle _sloganCo, _comboCo, _lifeCo, _missCo, _gameOverCo;
    std::string _comboText;  // the combo banner's text, built in place
    bool _syncingSlider = false;
    std::array<glm::vec2, 4> _soundSpot{};  // the layout's anchors, pivot and position of the sound button
    bool _soundSpotSaved = false;
    bool _soundInPlay = false;
    std::vector<eng::Text*> _fontTexts;              // ApplyFontToAll's list, kept between calls
    std::string _trackLabel;                         // the track line, built in place
    eng::Ref<eng::Node> _soundButton, _pauseButton;  // found by name at the first placing
    eng::Ref<GameManager> _gm;
    int _sloganFontSize = 30;
    bool _ruvoBannerShown = false;
    // The lives line's colour from before the first of overlapping miss flashes, while one has not restored it.
    glm::vec4 _missRestoreColor{1.f};
    bool _missRestorePending = false;
    std::string _line;
};

}  // namespace trw
