// The UI manager in the running game with the game's own layout and font: every widget bound and every button
// working, the slider mirror, the screens' panel table, the game-over texts, the labels in three languages, the
// HUD lines, and the keyboard.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "audio/AudioManager.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"
#include "ui/Strings.h"
#include "ui/UiGameFixture.h"

using trw::GameManager;
using trw::Strings;
using State = trw::GameManager::State;

namespace {

// Runs the tests on the fixture's game with the log captured, and adds helpers that reach widgets
// by object name.
class UIManagerTest : public uitest::UiGameFixture {
protected:
    // The layout test expects zero binding complaints, which means something only if the capture
    // is in place before the manager binds its widgets.
    void Prepare() override { log = std::make_unique<eng::LogCapture>(); }
    void TearDown() override {
        // Goes before the base class takes the game down, so the capture does not stay open during
        // that step.
        log.reset();
        UiGameFixture::TearDown();
    }
    // Gives null both when no object of that name is found and when the object has no button.
    eng::Button* ButtonNamed(const char* name) {
        eng::Node* n = scene.Find(name);
        return n ? n->GetComponent<eng::Button>() : nullptr;
    }
    void Click(const char* name) {
        eng::Button* b = ButtonNamed(name);
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on with the button unpressed and later checks may fail as a result.
        ASSERT_NE(b, nullptr) << name << " is not on screen";
        b->Click();
    }
    // The text of a named object anywhere in the scene, hidden or not.
    std::string TextOf(const char* name) {
        // A function cannot be defined inside another, so the recursion lives in a local struct.
        // It goes depth first and takes the first node with the name, a parent before its
        // children.
        struct Search {
            static eng::Node* In(eng::Node* n, std::string_view name) {
                if (n->Name() == name) return n;
                for (eng::Node* c : n->Children())
                    if (eng::Node* hit = In(c, name)) return hit;
                return nullptr;
            }
        };
        for (eng::Node* root : scene.Roots())
            if (eng::Node* n = Search::In(root, name))
                if (auto* t = n->GetComponent<eng::Text>()) return t->GetText();
        return "<none>";
    }
    // Reads the node's own flag and not those of its parents; a reference that was never bound
    // counts as not shown.
    static bool Shown(const eng::Ref<eng::Node>& n) { return n && n->ActiveSelf(); }

    std::unique_ptr<eng::LogCapture> log;
};

}  // namespace

TEST_F(UIManagerTest, TheLayoutGivesEveryWidgetAndTheFont) {
    trw::UIManager* u = ui();
    ASSERT_NE(u->LoadedFont(), nullptr) << "the build cuts Fonts/CJKFont";
    EXPECT_EQ(u->LoadedFont()->Name(), "CJKFont");
    const eng::Ref<eng::Text>* texts[] = {
        &u->TitleText,  &u->MottoText,      &u->HowToText,     &u->TitleBestText, &u->CreditText,     &u->ScoreText,
        &u->BestText,   &u->LivesText,      &u->SloganText,    &u->ComboText,     &u->PausedText,     &u->GameOverText,
        &u->BombedText, &u->FinalScoreText, &u->FinalBestText, &u->SlicedText,    &u->NewBestText,    &u->TrackText,
        &u->PTrackText, &u->PauseBtnLabel,  &u->MuteBtnLabel,  &u->StartBtnLabel, &u->ResumeBtnLabel,
    };
    for (const auto* t : texts) {
        // Has to stop the test, since the next line goes through the reference.
        ASSERT_TRUE(*t);
        EXPECT_EQ((*t)->Font, u->LoadedFont()) << (*t)->GetNode()->Name();
    }
    EXPECT_TRUE(u->HUD && u->TitlePanel && u->PausePanel && u->GameOverPanel);
    EXPECT_TRUE(u->SloganGroup && u->ComboGroup && u->VolSlider && u->PVolSlider);
    // Also covers texts the manager holds no reference to, such as button captions that are found
    // by name.
    for (eng::Text* t : scene.FindAll<eng::Text>(true)) EXPECT_EQ(t->Font, u->LoadedFont()) << t->GetNode()->Name();
    // Count matches part of a line, so the text before the button's name is enough to catch a
    // complaint about any button.
    EXPECT_EQ(log->Count("TRW button missing"), 0);
    EXPECT_EQ(log->Count("TRW no Button on"), 0);
    EXPECT_EQ(log->Count("TRW CJK font not found"), 0);
    // Every glyph of every text of the table is in the font (the pictographs are stripped before showing).
    for (const std::string& key : Strings::AllKeys()) {
        for (int lang = 0; lang < Strings::LanguageCount; ++lang) {
            const std::string shown = Strings::StripEmoji(Strings::Get(lang, key));
            // Next moves pos past the character it decodes, which is why the loop has no step of
            // its own.
            for (size_t pos = 0; pos < shown.size();) {
                const uint32_t cp = eng::Utf8::Next(shown, pos);
                // A line break is laid out and not drawn, so the font needs no glyph for it.
                if (cp != '\n') {
                    EXPECT_TRUE(u->LoadedFont()->HasGlyph(cp)) << key << " U+" << std::hex << cp;
                }
            }
        }
    }
}

// One long session in which each click depends on the state the clicks before it left: a button
// can be clicked only while its screen is up, so the game is started and paused again before the
// pause panel's buttons are tried.
TEST_F(UIManagerTest, EveryButtonDrivesTheGame) {
    Frames(1);  // title screen
    Click("StartBtn");
    EXPECT_EQ(gm->CurrentState, State::Playing);
    Click("PauseBtn");
    EXPECT_EQ(gm->CurrentState, State::Paused);
    EXPECT_EQ(eng::Time::TimeScale(), 0.f);
    Click("ResumeBtn");
    EXPECT_EQ(gm->CurrentState, State::Playing);
    EXPECT_EQ(eng::Time::TimeScale(), 1.f);
    Click("PauseBtn");
    Click("PauseRestartBtn");  // normal time again before the new game
    EXPECT_EQ(gm->CurrentState, State::Playing);
    EXPECT_EQ(eng::Time::TimeScale(), 1.f);
    Click("PauseBtn");
    Click("PauseTitleBtn");
    EXPECT_EQ(gm->CurrentState, State::Title);
    EXPECT_EQ(eng::Time::TimeScale(), 1.f);

    // Simplified Chinese comes last on purpose of the checks below, which expect the mute label in
    // that language.
    struct LangCase {
        const char* button;
        int lang;
    } langs[] = {{"LangEnBtn", Strings::EN}, {"LangHantBtn", Strings::HANT}, {"LangZhBtn", Strings::ZH}};
    for (const LangCase& c : langs) {
        Click(c.button);
        EXPECT_EQ(gm->Language, c.lang) << c.button;
    }
    Click("BgmNextBtn");
    EXPECT_EQ(parts.Audio->TrackIndex(), 1);
    // From track 1, two steps back pass 0 and wrap round to 5, the last of six.
    Click("BgmPrevBtn");
    Click("BgmPrevBtn");
    EXPECT_EQ(parts.Audio->TrackIndex(), 5);
    Click("MuteBtn");
    EXPECT_TRUE(parts.Audio->Muted());
    EXPECT_EQ(TextOf("MuteBtnLabel"), "声音：关");

    // The pause panel's set does the same.
    Click("StartBtn");
    Click("PauseBtn");
    Click("PLangEnBtn");
    EXPECT_EQ(gm->Language, Strings::EN);
    Click("PLangHantBtn");
    EXPECT_EQ(gm->Language, Strings::HANT);
    Click("PLangZhBtn");
    EXPECT_EQ(gm->Language, Strings::ZH);
    // Starts from track 5, so one step forward wraps to 0 and the step back wraps to 5 again: both
    // ends are crossed from this panel too.
    Click("PBgmNextBtn");
    EXPECT_EQ(parts.Audio->TrackIndex(), 0);
    Click("PBgmPrevBtn");
    EXPECT_EQ(parts.Audio->TrackIndex(), 5);
    // The label counts from 1, so index 5 reads 6/6. Both panels' labels must agree whichever one
    // is on screen, and TextOf reads hidden ones as well.
    EXPECT_EQ(TextOf("PTrackText"), "音乐: 曲目 6/6：triumph");
    EXPECT_EQ(TextOf("TrackText"), "音乐: 曲目 6/6：triumph");

    // Ends the game directly, because the buttons of the game-over screen can be reached only from
    // there.
    gm->TestForceGameOver();
    Click("OverRestartBtn");
    EXPECT_EQ(gm->CurrentState, State::Playing);
    gm->TestForceGameOver();
    Click("OverTitleBtn");
    EXPECT_EQ(gm->CurrentState, State::Title);
}

TEST_F(UIManagerTest, TheVolumeSlidersMirrorEachOther) {
    Frames(1);
    // One change has to arrive in three places: the audio volume, the other slider and the stored
    // setting. The default of -1 in the settings check is no possible volume, so a value that was
    // never stored cannot pass.
    ui()->VolSlider->SetValue(0.3f);
    EXPECT_FLOAT_EQ(parts.Audio->Volume(), 0.3f);
    EXPECT_FLOAT_EQ(ui()->PVolSlider->Value(), 0.3f);
    EXPECT_FLOAT_EQ(eng::Settings::GetFloat("TRW_Vol", -1.f), 0.3f);
    // The other direction uses a new value, so a slider still standing at 0.3 would be noticed.
    ui()->PVolSlider->SetValue(0.55f);
    EXPECT_FLOAT_EQ(parts.Audio->Volume(), 0.55f);
    EXPECT_FLOAT_EQ(ui()->VolSlider->Value(), 0.55f);
    // Showing a screen puts the stored volume back on both without sending it again.
    parts.Audio->SetVolume(0.9f);
    ui()->ShowTitle();
    EXPECT_FLOAT_EQ(ui()->VolSlider->Value(), 0.9f);
    EXPECT_FLOAT_EQ(ui()->PVolSlider->Value(), 0.9f);
}

TEST_F(UIManagerTest, EachScreenSetsItsPanels) {
    // Same marks a panel the screen must leave as it was.
    enum P { Hidden, ShownP, Same };
    struct Case {
        const char* name;
        void (*show)(trw::UIManager*);
        P hud, title, pause, over;
    } cases[] = {
        {"title", [](trw::UIManager* u) { u->ShowTitle(); }, Hidden, ShownP, Hidden, Hidden},
        {"game", [](trw::UIManager* u) { u->ShowGame(); }, ShownP, Hidden, Hidden, Hidden},
        {"pause", [](trw::UIManager* u) { u->ShowPause(); }, ShownP, Same, ShownP, Same},
        {"over", [](trw::UIManager* u) { u->ShowGameOver(false, false); }, ShownP, Hidden, Hidden, ShownP},
    };
    trw::UIManager* u = ui();
    // The order must match that of the wanted values built inside the loop, since both are read
    // with one index.
    const eng::Ref<eng::Node>* panels[] = {&u->HUD, &u->TitlePanel, &u->PausePanel, &u->GameOverPanel};
    for (const Case& c : cases) {
        // Starting from all hidden and from all shown proves that a screen really sets its panels.
        // Pause, for example, must leave the title panel hidden in the first round and visible in
        // the second.
        for (bool before : {false, true}) {
            for (const auto* p : panels) (*p)->SetActive(before);
            c.show(u);
            const P want[] = {c.hud, c.title, c.pause, c.over};
            for (int i = 0; i < 4; ++i) {
                const bool expected = want[i] == Same ? before : want[i] == ShownP;
                EXPECT_EQ(Shown(*panels[i]), expected) << c.name << " panel " << i << " from " << before;
            }
        }
    }
}

TEST_F(UIManagerTest, GameOverTextsFollowTheGame) {
    Frames(1);
    gm->StartGame();
    gm->TestSetScore(7);
    // Called directly, this only draws the screen: the score of 7 is shown but the best stays 0,
    // because the game itself has not ended. The two flags show the bomb text and keep the
    // new-best text hidden.
    ui()->ShowGameOver(true, false);
    EXPECT_TRUE(ui()->BombedText->GetNode()->ActiveSelf());
    EXPECT_FALSE(ui()->NewBestText->GetNode()->ActiveSelf());
    EXPECT_EQ(ui()->FinalScoreText->GetText(), "分数: 7");
    EXPECT_EQ(ui()->FinalBestText->GetText(), "最高分: 0");
    EXPECT_EQ(ui()->SlicedText->GetText(), "已切: 0");
    EXPECT_EQ(ui()->GameOverText->GetText(), "游戏结束");

    gm->SetLanguage(Strings::EN);
    gm->TestSetScore(12);
    // Here the game records the result before the screen is drawn: 12 beats the stored 0, so the
    // best line already reads 12 and the new-best text appears.
    gm->GameOver(false);  // the real path: a new best
    EXPECT_FALSE(ui()->BombedText->GetNode()->ActiveSelf());
    EXPECT_TRUE(ui()->NewBestText->GetNode()->ActiveSelf());
    EXPECT_EQ(ui()->FinalScoreText->GetText(), "Score: 12");
    EXPECT_EQ(ui()->FinalBestText->GetText(), "Best: 12");
    EXPECT_EQ(ui()->NewBestText->GetText(), "New Best!");
}

// The game-over screen is up at once (the state and the panel change with the cut), but its card and dim fade in
// on real time: after a bomb they wait first, so the explosion is seen; after the last miss they come up quickly.
TEST_F(UIManagerTest, TheGameOverCardFadesInAndLetsTheExplosionBeSeenFirst) {
    Frames(1);
    StartQuietGame();
    Frames(1);
    // The bomb rests at the origin, so the swipe from x = -2 to x = 2 is sure to cross it.
    spawner->SpawnBomb({0.f, 0.f}, {0.f, 0.f});
    Frames(1);
    gm->TrySliceSegment({-2.f, 0.f}, {2.f, 0.f}, 5);
    const eng::CanvasGroup* card = ui()->GameOverPanel->GetComponent<eng::CanvasGroup>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(gm->CurrentState, State::Over);
    EXPECT_TRUE(Shown(ui()->GameOverPanel));
    // The panel is already active at this point; only its alpha hides it.
    EXPECT_EQ(card->Alpha, 0.f);
    Frames(21);  // 0.35 s
    EXPECT_EQ(card->Alpha, 0.f) << "the explosion is not dimmed yet";
    // The frames add up to 33 and then 45 at 60 per second. The strict bounds at 33 catch the fade
    // half way, so a card that simply jumps to full alpha would fail.
    Frames(12);  // 0.55 s
    EXPECT_GT(card->Alpha, 0.f);
    EXPECT_LT(card->Alpha, 1.f);
    Frames(12);  // 0.75 s
    EXPECT_EQ(card->Alpha, 1.f);

    // The card is still at full alpha from the first round, so this round also shows that a second
    // game over starts the fade afresh.
    StartQuietGame();
    Frames(1);
    // With one life left, the single miss below ends the game.
    gm->TestSetLives(1);
    gm->OnMiss(HeadAt("wardu", {0.f, 0.f}));
    EXPECT_EQ(gm->CurrentState, State::Over);
    EXPECT_TRUE(Shown(ui()->GameOverPanel));
    // Ten frames are about 0.17 s and twenty about 0.33 s, so this card is fully up within the
    // time in which the bomb's card was still at zero.
    Frames(10);
    EXPECT_GT(card->Alpha, 0.2f) << "no wait after a miss";
    Frames(10);
    EXPECT_EQ(card->Alpha, 1.f);
}

TEST_F(UIManagerTest, LabelsInEachLanguage) {
    Frames(1);
    struct Case {
        int lang;
        const char* start;
        const char* soundOn;
        const char* soundOff;
        const char* track;
        const char* restart;
        const char* toTitle;
        const char* pause;
    } cases[] = {
        {Strings::ZH, "开始游戏", "声音：开", "声音：关", "音乐: 曲目 1/6：anthem", "重新开始", "回到标题", "暂停"},
        {Strings::HANT, "開始遊戲", "聲音：開", "聲音：關", "音樂: 曲目 1/6：anthem", "重新開始", "回到標題", "暫停"},
        {Strings::EN, "Start Game", "Sound: On", "Sound: Off", "Music: Track 1/6: anthem", "Restart", "Back to Title",
         "Pause"},
    };
    // Each round must end as it began, on the title screen with the sound on, because the next
    // language checks the sound-on label first.
    for (const Case& c : cases) {
        gm->SetLanguage(c.lang);
        EXPECT_EQ(ui()->StartBtnLabel->GetText(), c.start);
        EXPECT_EQ(ui()->MuteBtnLabel->GetText(), c.soundOn);
        EXPECT_EQ(ui()->TrackText->GetText(), c.track);
        EXPECT_EQ(ui()->PTrackText->GetText(), c.track);
        EXPECT_EQ(ui()->PauseBtnLabel->GetText(), c.pause);
        EXPECT_EQ(ui()->TitleText->GetText(), Strings::Get(c.lang, "title"));
        EXPECT_EQ(ui()->HowToText->GetText(), Strings::Get(c.lang, "howto"));
        // Captions inside a hidden panel are found by name once their panel is shown, which re-labels it.
        ui()->ShowPause();
        EXPECT_EQ(TextOf("PauseRestartBtnLabel"), c.restart);
        EXPECT_EQ(TextOf("PauseTitleBtnLabel"), c.toTitle);
        EXPECT_EQ(ui()->ResumeBtnLabel->GetText(), Strings::Get(c.lang, "resume"));
        EXPECT_EQ(ui()->PausedText->GetText(), Strings::Get(c.lang, "paused"));
        ui()->ShowGameOver(false, false);
        EXPECT_EQ(TextOf("OverRestartBtnLabel"), c.restart);
        EXPECT_EQ(TextOf("OverTitleBtnLabel"), c.toTitle);
        ui()->ShowTitle();
        // The switch is made on the audio side and not through the button, so the label has to
        // follow the audio state and not the click.
        parts.Audio->ToggleMute();
        EXPECT_EQ(ui()->MuteBtnLabel->GetText(), c.soundOff);
        parts.Audio->ToggleMute();
        EXPECT_EQ(ui()->MuteBtnLabel->GetText(), c.soundOn);
    }
}

TEST_F(UIManagerTest, HudLinesAreRewrittenEveryFrame) {
    Frames(1);
    gm->StartGame();
    Frames(1);
    EXPECT_EQ(ui()->ScoreText->GetText(), "分数: 0");
    EXPECT_EQ(ui()->LivesText->GetText(), "生命: XXX");
    EXPECT_EQ(ui()->BestText->GetText(), "最高分: 0");
    struct Case {
        int lang, score, lives;
        const char *scoreLine, *livesLine;
    } cases[] = {
        {Strings::ZH, 0, 0, "分数: 0", "生命: -"},
        {Strings::EN, 123, 2, "Score: 123", "Lives: XX"},
        {Strings::HANT, 45, 1, "分數: 45", "生命: X"},
        {Strings::EN, 1000000, 3, "Score: 1000000", "Lives: XXX"},
    };
    for (const Case& c : cases) {
        // Sets the field and not SetLanguage, which leaves the per-frame rewrite as the means by
        // which the lines can change language.
        gm->Language = c.lang;
        gm->TestSetScore(c.score);
        gm->TestSetLives(c.lives);
        Frames(1);
        EXPECT_EQ(ui()->ScoreText->GetText(), c.scoreLine);
        // Lives are drawn as one X each, and zero lives as a dash so that the line is not left
        // blank.
        EXPECT_EQ(ui()->LivesText->GetText(), c.livesLine);
    }
    // The running score reached a million, yet the best is still 0: it does not change while a
    // game is being played.
    EXPECT_EQ(ui()->TitleBestText->GetText(), "Best: 0");
    const std::string info = ui()->HudDebugInfo();
    // Matches only at the start of the line. The coordinates are left out of these checks, so
    // moving a widget does not break them, while the pivot and the screen size are fixed.
    EXPECT_EQ(info.rfind("HUD active=True scoreText='Score: 1000000' anchored=(", 0), 0u) << info;
    EXPECT_NE(info.find(" | livesText='Lives: XXX' anchored="), std::string::npos) << info;
    EXPECT_NE(info.find(" pivot=(0.00, 1.00) corners=("), std::string::npos) << info;
    EXPECT_NE(info.find(" screen=540x960"), std::string::npos) << info;
}

TEST_F(UIManagerTest, KeysPauseResumeAndMute) {
    Frames(1);
    gm->StartGame();
    // A press is one frame with the key down and one with it up. Without the release, the second
    // Escape would not count as a new press.
    const auto press = [this](eng::Key k) {
        eng::Input::BeginFrame();
        eng::Input::SetKey(k, true);
        scene.StepFrames(1);
        eng::Input::BeginFrame();
        eng::Input::SetKey(k, false);
        scene.StepFrames(1);
    };
    press(eng::Key::Escape);
    EXPECT_EQ(gm->CurrentState, State::Paused);
    // The pause stops game time, so this also shows that keys are still read while the time scale
    // is 0.
    press(eng::Key::Escape);
    EXPECT_EQ(gm->CurrentState, State::Playing);
    press(eng::Key::M);
    EXPECT_TRUE(parts.Audio->Muted());
    EXPECT_FLOAT_EQ(eng::AudioListener::Volume(), 0.f);
    EXPECT_EQ(ui()->MuteBtnLabel->GetText(), "声音：关");
    press(eng::Key::M);
    EXPECT_FALSE(parts.Audio->Muted());
}
