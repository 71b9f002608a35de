// UIManager: binding the widgets by name, the font, the buttons and sliders, the labels and the four screens.
#include "ui/UIManager.h"

#include <algorithm>
#include <cstdio>

#include <utility>
#include <vector>

#include "audio/AudioManager.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "ui/Strings.h"

namespace trw {

namespace {

// Fills a field only while it is empty, so a widget the scene set keeps priority over one found by
// name. A null find leaves the field empty, and the code that uses it then skips that widget.
template <class T>
void FillField(eng::Ref<T>& field, T* found) {
    if (!field && found) field = found;
}

}  // namespace

// The controller is cached, but an empty reference is looked up again on each call, so this also
// works if the controller appears after Awake. The result can still be null, and callers must
// check it.
GameManager* UIManager::Game() {
    if (!_gm) _gm = GameManager::Instance();
    return _gm.Get();
}

// Without a controller the language is simplified Chinese (0), which is a valid index for
// Strings::Get.
int UIManager::Lang() {
    const GameManager* gm = Game();
    return gm ? gm->Language : Strings::ZH;
}

// The order matters: the fields must be filled before the slogan size is read and before
// WireButtons attaches to the slider fields, and the font must be loaded before ApplyFontToAll
// hands it out.
void UIManager::Awake() {
    _gm = GameManager::Instance();
    FillByName();
    _font = eng::Font::Load(FontAsset);
    if (!_font) eng::Log::Error("TRW CJK font not found in Resources/Fonts/CJKFont");
    // Taken before any banner changes the size. The special banner adds 18 to it, so 30 becomes
    // 48, and ResetBannerStyle returns to this number. Without a slogan text the default of 30
    // stays.
    if (SloganText) _sloganFontSize = SloganText->FontSize;
    ApplyFontToAll();
    WireButtons();
}

// ---------------------------------------------------------------------------------------------------------------
// Binding by name

eng::Node* UIManager::FindObj(std::string_view name) const {
    // A direct child of this object's root is found even while hidden; anything else only while active.
    eng::Node* root = GetNode();
    while (root && root->Parent()) root = root->Parent();
    // The climb to the topmost node lets this component sit at any depth. Children waiting to be
    // destroyed are passed over, so a dying widget is not bound here in place of a live one with
    // the same name.
    if (root)
        for (eng::Node* child : root->Children())
            if (!child->DestroyPending() && child->Name() == name) return child;
    eng::Scene* scene = GetScene();
    return scene ? scene->Find(name) : nullptr;
}

eng::Text* UIManager::FindText(std::string_view name) const {
    eng::Node* n = FindObj(name);
    return n ? n->GetComponent<eng::Text>() : nullptr;
}

// Widgets nested inside a panel are found only while active, so a panel whose contents the scene
// did not hand over must be active when this runs. The same holds for the buttons that WireButtons
// looks up.
void UIManager::FillByName() {
    FillField(HUD, FindObj("HUD"));
    FillField(TitlePanel, FindObj("TitlePanel"));
    FillField(PausePanel, FindObj("PausePanel"));
    FillField(GameOverPanel, FindObj("GameOverPanel"));
    const std::pair<eng::Ref<eng::Text>*, const char*> texts[] = {
        {&TitleText, "TitleText"},         {&MottoText, "MottoText"},           {&HowToText, "HowToText"},
        {&TitleBestText, "TitleBestText"}, {&CreditText, "CreditText"},         {&ScoreText, "ScoreText"},
        {&BestText, "BestText"},           {&LivesText, "LivesText"},           {&SloganText, "SloganText"},
        {&ComboText, "ComboText"},         {&PausedText, "PausedText"},         {&GameOverText, "GameOverText"},
        {&BombedText, "BombedText"},       {&FinalScoreText, "FinalScoreText"}, {&FinalBestText, "FinalBestText"},
        {&SlicedText, "SlicedText"},       {&NewBestText, "NewBestText"},       {&TrackText, "TrackText"},
        {&PTrackText, "PTrackText"},       {&PauseBtnLabel, "PauseBtnLabel"},   {&MuteBtnLabel, "MuteBtnLabel"},
        {&StartBtnLabel, "StartBtnLabel"}, {&ResumeBtnLabel, "ResumeBtnLabel"}, {&LifeText, "LifeText"},
    };
    // The search runs only for fields that are still empty, and a failed search leaves null.
    for (const auto& [field, name] : texts)
        if (!*field) *field = FindText(name);
    // Gives null both when the object is missing and when it has no CanvasGroup; the banner code
    // treats the two alike.
    const auto group = [this](const char* name) -> eng::CanvasGroup* {
        eng::Node* n = FindObj(name);
        return n ? n->GetComponent<eng::CanvasGroup>() : nullptr;
    };
    FillField(SloganGroup, group("SloganBanner"));
    FillField(ComboGroup, group("ComboBanner"));
    FillField(LifeGroup, group("LifeBanner"));
    const auto slider = [this](const char* name) -> eng::Slider* {
        eng::Node* n = FindObj(name);
        return n ? n->GetComponent<eng::Slider>() : nullptr;
    };
    FillField(VolSlider, slider("VolSlider"));
    FillField(PVolSlider, slider("PVolSlider"));
}

void UIManager::ApplyFontToAll() {
    if (!_font) return;
    // Texts under this object first, then every text of the scene; hidden ones too, so a panel shown later
    // already has the font.
    // The lists are kept between calls: every screen change comes here, and allocates nothing once they are
    // large enough.
    struct Collect {
        // Depth first, parent before children. One list serves the whole walk, so it depends on
        // GetComponents adding to the list and not replacing its contents.
        static void Walk(eng::Node* n, std::vector<eng::Text*>& out) {
            n->GetComponents(out);
            for (eng::Node* child : n->Children()) Walk(child, out);
        }
    };
    _fontTexts.clear();
    if (GetNode()) Collect::Walk(GetNode(), _fontTexts);
    for (eng::Text* t : _fontTexts) t->Font = _font;
    if (eng::Scene* scene = GetScene()) {
        scene->FindAllInto(_fontTexts, true);
        for (eng::Text* t : _fontTexts) t->Font = _font;
    }
    // Drops the raw pointers, which could dangle once a text is destroyed, while the vector keeps
    // its capacity for the next call.
    _fontTexts.clear();
}

// ---------------------------------------------------------------------------------------------------------------
// Buttons and sliders

void UIManager::Wire(std::string_view name, std::function<void()> act) {
    eng::Node* n = FindObj(name);
    // A missing object or button is logged and skipped, so the remaining buttons are still wired.
    if (!n) {
        eng::Log::Error("TRW button missing: " + std::string(name));
        return;
    }
    auto* button = n->GetComponent<eng::Button>();
    if (!button) {
        eng::Log::Error("TRW no Button on: " + std::string(name));
        return;
    }
    // This adds a listener and does not replace earlier ones, so wiring must happen once: a second
    // pass would make one click on the mute button toggle twice and change nothing.
    button->OnClick.AddListener(std::move(act));
}

void UIManager::WireButtons() {
    // Each action reaches the controller (or its audio manager) as it is at the time of the click.
    const auto game = [](auto&& f) {
        // The action is captured by value, because the listener runs long after WireButtons has
        // returned. A click while there is no controller does nothing.
        return [f]() {
            if (GameManager* gm = GameManager::Instance()) f(*gm);
        };
    };
    const auto audio = [](auto&& f) {
        return [f]() {
            if (GameManager* gm = GameManager::Instance()) f(*gm->Audio);
        };
    };
    Wire("StartBtn", game([](GameManager& gm) { gm.StartGame(); }));
    Wire("OverRestartBtn", game([](GameManager& gm) { gm.StartGame(); }));
    Wire("ResumeBtn", game([](GameManager& gm) { gm.ResumeGame(); }));
    Wire("PauseBtn", game([](GameManager& gm) { gm.PauseToggle(); }));
    Wire("MuteBtn", audio([](AudioManager& a) { a.ToggleMute(); }));
    Wire("OverTitleBtn", game([](GameManager& gm) { gm.QuitToTitle(); }));
    // Normal time speed is restored before the new game starts, so the game does not inherit
    // whatever time scale was in force on the pause screen.
    Wire("PauseRestartBtn", game([](GameManager& gm) {
             eng::Time::SetTimeScale(1.f);
             gm.StartGame();
         }));
    Wire("PauseTitleBtn", game([](GameManager& gm) { gm.QuitToTitle(); }));
    Wire("LangZhBtn", game([](GameManager& gm) { gm.SetLanguage(Strings::ZH); }));
    Wire("LangHantBtn", game([](GameManager& gm) { gm.SetLanguage(Strings::HANT); }));
    Wire("LangEnBtn", game([](GameManager& gm) { gm.SetLanguage(Strings::EN); }));
    Wire("PLangZhBtn", game([](GameManager& gm) { gm.SetLanguage(Strings::ZH); }));
    Wire("PLangHantBtn", game([](GameManager& gm) { gm.SetLanguage(Strings::HANT); }));
    Wire("PLangEnBtn", game([](GameManager& gm) { gm.SetLanguage(Strings::EN); }));
    Wire("BgmPrevBtn", audio([](AudioManager& a) { a.PrevTrack(); }));
    Wire("BgmNextBtn", audio([](AudioManager& a) { a.NextTrack(); }));
    Wire("PBgmPrevBtn", audio([](AudioManager& a) { a.PrevTrack(); }));
    Wire("PBgmNextBtn", audio([](AudioManager& a) { a.NextTrack(); }));

    // The sliders are the fields (from the scene or found by name), each mirroring the other.
    if (VolSlider) {
        // The listener belongs to the slider, a separate object, so it holds a checked reference
        // and not a bare this. The other slider is read from its field at each change, not
        // captured now.
        eng::Ref<UIManager> self(this);
        VolSlider->OnValueChanged.AddListener([self](float v) {
            if (UIManager* ui = self.Get()) ui->OnVolumeChanged(v, ui->PVolSlider.Get());
        });
    }
    if (PVolSlider) {
        eng::Ref<UIManager> self(this);
        PVolSlider->OnValueChanged.AddListener([self](float v) {
            if (UIManager* ui = self.Get()) ui->OnVolumeChanged(v, ui->VolSlider.Get());
        });
    }
}

// Dragging one slider to 0.4 sets the volume to 0.4, then writes 0.4 to the other slider. That
// write triggers the other slider's listener, which comes back here and stops at the flag; without
// it the two sliders would keep answering each other.
void UIManager::OnVolumeChanged(float v, eng::Slider* other) {
    if (_syncingSlider) return;  // the echo of the mirroring below
    GameManager* gm = Game();
    if (!gm) return;
    gm->Audio->SetVolume(v);
    if (other) {
        _syncingSlider = true;
        other->SetValue(v);
        _syncingSlider = false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Labels

void UIManager::SetText(eng::Text* t, std::string_view key) {
    // The language is read at each call, so repeating the call after a language change is enough
    // to update the label. A key absent from the table shows up on screen in square brackets.
    if (t) t->SetText(Strings::Get(Lang(), key));
}

// These labels have no field and are searched for on each call. One inside a hidden panel is not
// found and keeps its old text, which is why the Show methods activate their panels before they
// call ApplyLanguage.
void UIManager::SetButtonLabel(std::string_view objName, std::string_view key) {
    if (eng::Text* t = FindText(objName)) t->SetText(Strings::Get(Lang(), key));
}

void UIManager::RefreshButtonLabels(int /*lang*/) {
    SetButtonLabel("RestartBtnLabel", "restart");
    SetButtonLabel("OverRestartBtnLabel", "restart");
    SetButtonLabel("ToTitleBtnLabel", "totitle");
    SetButtonLabel("OverTitleBtnLabel", "totitle");
    SetButtonLabel("PauseRestartBtnLabel", "restart");
    SetButtonLabel("PauseTitleBtnLabel", "totitle");
}

void UIManager::MarkLanguageButtons(int lang) {
    struct Entry {
        const char* name;
        int lang;
    };
    static constexpr Entry Buttons[] = {{"LangZhBtn", Strings::ZH},      {"LangHantBtn", Strings::HANT},
                                        {"LangEnBtn", Strings::EN},      {"PLangZhBtn", Strings::ZH},
                                        {"PLangHantBtn", Strings::HANT}, {"PLangEnBtn", Strings::EN}};
    // With lang 2, LangEnBtn and PLangEnBtn become plain white and the other four take the tint.
    // Buttons inside a hidden panel are not reached, and are marked when that panel is next shown.
    for (const Entry& e : Buttons) {
        eng::Node* n = FindObj(e.name);
        if (auto* b = n ? n->GetComponent<eng::Button>() : nullptr)
            b->NormalColor = e.lang == lang ? glm::vec4(1.f) : OtherLanguageTint;
    }
}

void UIManager::RefreshSoundLabel() {
    GameManager* gm = Game();
    if (!gm || !MuteBtnLabel) return;
    // The caption names the present state, not what a click would do: muted gives "soundoff".
    MuteBtnLabel->SetText(Strings::Get(gm->Language, gm->Audio->Muted() ? "soundoff" : "soundon"));
}

void UIManager::RefreshTrackLabel() {
    GameManager* gm = Game();
    if (!gm) return;
    // Built in a string kept between calls (every screen change comes here).
    char number[16];
    // The index counts from 0 and the label from 1. Sixteen bytes hold any int with its sign and
    // terminator.
    std::snprintf(number, sizeof number, "%d", gm->Audio->TrackIndex() + 1);
    std::string& label = _trackLabel;
    label.assign(Strings::Get(gm->Language, "track"));
    label += ": ";
    // Marks where the format begins, so the placeholder searches never touch the label before it.
    // With a label "Track", at is 7, and index 2 turns a format "{0} {1}" into "Track: 3 "
    // followed by the track name.
    const size_t at = label.size();
    label += Strings::Get(gm->Language, "trackfmt");
    std::string_view format(label);
    format.remove_prefix(at);
    if (const size_t p = format.find("{0}"); p != std::string_view::npos) label.replace(at + p, 3, number);
    // The view is taken again because the replacement may have moved or resized the string,
    // leaving the old view invalid. The name goes in last, so braces inside it are not taken for a
    // placeholder.
    format = std::string_view(label).substr(at);
    if (const size_t p = format.find("{1}"); p != std::string_view::npos)
        label.replace(at + p, 3, gm->Audio->CurrentTrackName());
    if (TrackText) TrackText->SetText(label);
    if (PTrackText) PTrackText->SetText(label);
}

void UIManager::ApplyLanguage() {
    Game();
    SetText(TitleText.Get(), "title");
    SetText(MottoText.Get(), "motto");
    SetText(HowToText.Get(), "howto");
    SetText(CreditText.Get(), "credit");
    SetText(PausedText.Get(), "paused");
    SetText(GameOverText.Get(), "gameover");
    SetText(BombedText.Get(), "bombed");
    SetText(NewBestText.Get(), "newbest");
    SetText(StartBtnLabel.Get(), "start");
    SetText(ResumeBtnLabel.Get(), "resume");
    SetText(PauseBtnLabel.Get(), "pause");
    RefreshSoundLabel();
    RefreshTrackLabel();
    RefreshButtonLabels(Lang());
    MarkLanguageButtons(Lang());
    GameManager* gm = Game();
    for (eng::Slider* s : {VolSlider.Get(), PVolSlider.Get()}) {
        if (!s || !gm) continue;
        // The sliders are only being shown the current volume; without the flag each write would
        // count as a user change and be sent back to the audio manager.
        _syncingSlider = true;
        s->SetValue(gm->Audio->Volume());
        _syncingSlider = false;
    }
    // Repeated at each call so that texts added to the scene since the last one get the font too.
    ApplyFontToAll();
}

// ---------------------------------------------------------------------------------------------------------------
// Screens

void UIManager::SetActive(eng::Node* go, bool on) {
    if (go) go->SetActive(on);
}

void UIManager::PlaceSoundButton(bool inPlay) {
    // On the title screen the sound button sits where the layout puts it; while a game is on screen (play, pause,
    // game over) the bottom of the screen is where the heads are thrown up from, so it moves to the top, beside
    // the pause button.
    _soundInPlay = inPlay;
    // Until a sound button has been found, every call searches again. Once its spot is saved the
    // searches stop, which keeps the per-frame calls from Update cheap.
    if (!_soundSpotSaved) {
        _soundButton = FindObj("MuteBtn");
        _pauseButton = FindObj("PauseBtn");
    }
    eng::RectTransform* rt = eng::RectTransform::Of(_soundButton.Get());
    if (!rt) return;
    // Must come before any of the writes below: the first call may already be for play, and the
    // layout's own values would be lost.
    if (!_soundSpotSaved) {
        _soundSpot = {rt->AnchorMin, rt->AnchorMax, rt->Pivot, rt->AnchoredPosition};
        _soundSpotSaved = true;
    }
    const eng::Canvas* canvas = rt->GetCanvas();
    const bool landscape = canvas && canvas->InLandscape();
    if (!inPlay) {
        // The layout's geometry for the current orientation is preferred, since the window may
        // have turned since the spot was saved. The saved spot serves only when the layout has
        // none. Without a canvas the orientation counts as portrait.
        if (rt->LayoutGeometry(landscape)) {
            rt->ApplyLayoutGeometry(landscape);
        } else {
            rt->AnchorMin = _soundSpot[0];
            rt->AnchorMax = _soundSpot[1];
            rt->Pivot = _soundSpot[2];
            rt->AnchoredPosition = _soundSpot[3];
        }
        return;
    }
    // With anchors and pivot all at the top-right corner, the position is simply the offset of the
    // button's own top-right corner from its parent's: 44 left and 142 down by default.
    rt->AnchorMin = rt->AnchorMax = rt->Pivot = {1.f, 1.f};
    rt->AnchoredPosition = SoundButtonInPlay;
    const eng::RectTransform* p = eng::RectTransform::Of(_pauseButton.Get());
    // The pause button's numbers can be reused only if it hangs from the same corner and both
    // buttons treat the safe area alike; otherwise the default spot stays. Equal anchors also mean
    // that SizeDelta is its real size.
    if (p && p->AnchorMin == p->AnchorMax && p->AnchorMin == glm::vec2(1.f) && p->SafeArea == rt->SafeArea) {
        // Finds the pause button's top-right corner whatever its pivot. Position (-60, -60), pivot
        // (0.5, 0.5) and size 80 by 80 give (-20, -20), so the sound button goes to x = -20 - 80 -
        // 24 = -124, y = -20.
        const glm::vec2 topRight = p->AnchoredPosition + (glm::vec2(1.f) - p->Pivot) * p->SizeDelta;
        rt->AnchoredPosition = {topRight.x - p->SizeDelta.x - SoundButtonGap, topRight.y};
    }
}

// Passing false also stops Update from placing the sound button again each frame.
void UIManager::ShowTitle() {
    PlaceSoundButton(false);
    SetActive(HUD.Get(), false);
    SetActive(TitlePanel.Get(), true);
    SetActive(PausePanel.Get(), false);
    SetActive(GameOverPanel.Get(), false);
    ApplyLanguage();
}

// ApplyLanguage is not called here: RefreshHud writes the score, best and lives lines every frame,
// and the fixed labels keep their last text.
void UIManager::ShowGame() {
    PlaceSoundButton(true);
    SetActive(HUD.Get(), true);
    SetActive(TitlePanel.Get(), false);
    SetActive(PausePanel.Get(), false);
    SetActive(GameOverPanel.Get(), false);
}

// Leaves the title and game-over panels as they are, so it expects the play screen to be showing.
void UIManager::ShowPause() {
    PlaceSoundButton(true);
    SetActive(HUD.Get(), true);
    SetActive(PausePanel.Get(), true);
    ApplyLanguage();
}

void UIManager::FadeInGameOver(bool byBomb) {
    eng::CanvasGroup* group = GameOverPanel ? GameOverPanel->GetComponent<eng::CanvasGroup>() : nullptr;
    // An earlier fade is stopped first, so two routines never write the same alpha. A panel
    // without a group simply appears at full strength.
    StopRoutine(_gameOverCo);
    if (!group) return;
    // Set at once, so the panel is not visible at full strength before the routine takes over.
    group->Alpha = 0.f;
    _gameOverCo = byBomb ? StartRoutine(FadeInGroup(group, GameOverBombDelay, GameOverFadeSeconds))
                         : StartRoutine(FadeInGroup(group, 0.f, GameOverFadeSeconds));
}

eng::Routine UIManager::FadeInGroup(eng::Ref<eng::CanvasGroup> g, float delay, float seconds) {
    float t = 0.f;
    // After a bomb the delay is 0.4 and the fade 0.3: at t = 0.2 the clamp holds alpha at 0, at
    // 0.55 it is 0.5, and the loop ends from 0.7 on. The group is tested again after each wait
    // because it may be gone by then.
    while (g && t < delay + seconds) {
        g->Alpha = std::clamp((t - delay) / seconds, 0.f, 1.f);
        co_await eng::WaitFrames{1};
        t += eng::Time::UnscaledDeltaTime();
    }
    // The last pass of the loop usually stops a little short of 1.
    if (g) g->Alpha = 1.f;
}

void UIManager::ShowGameOver(bool byBomb, bool newBest) {
    PlaceSoundButton(true);
    SetActive(HUD.Get(), true);
    SetActive(TitlePanel.Get(), false);
    SetActive(PausePanel.Get(), false);
    SetActive(GameOverPanel.Get(), true);
    FadeInGameOver(byBomb);
    const int lang = Lang();
    const GameManager* gm = Game();
    if (BombedText) SetActive(BombedText->GetNode(), byBomb);
    // These three lines are written once per call, unlike the HUD, so the score, best and sliced
    // count must be final before this screen is shown.
    if (gm) {
        if (FinalScoreText) FinalScoreText->SetText(Strings::Get(lang, "score") + ": " + std::to_string(gm->Score()));
        if (FinalBestText) FinalBestText->SetText(Strings::Get(lang, "best") + ": " + std::to_string(gm->Best()));
        if (SlicedText) SlicedText->SetText(Strings::Get(lang, "sliced") + ": " + std::to_string(gm->SlicedCount()));
    }
    if (NewBestText) SetActive(NewBestText->GetNode(), newBest);
    ApplyLanguage();
}

}  // namespace trw
