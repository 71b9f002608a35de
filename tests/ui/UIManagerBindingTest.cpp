// Binding by name in small hand-made scenes: which objects are found (hidden ones only directly under the root),
// references the scene set are kept, the two log lines of buttons that cannot be wired, and the banners skipped
// without their widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ui/UIManager.h"

namespace {

class UIManagerBindingTest : public ::testing::Test {
protected:
    eng::Node* Add(const std::string& name, eng::Node* parent, bool active = true) {
        eng::Node* n = scene.CreateNode(name, parent);
        n->AddComponent<eng::RectTransform>();
        n->SetActive(active);
        return n;
    }
    eng::Text* AddText(const std::string& name, eng::Node* parent, bool active = true) {
        return Add(name, parent, active)->AddComponent<eng::Text>();
    }
    eng::Button* AddButton(const std::string& name, eng::Node* parent) {
        return Add(name, parent)->AddComponent<eng::Button>();
    }
    // Adds the UI manager to the root, which runs its creation steps.
    trw::UIManager* Create() { return root->AddComponent<trw::UIManager>(); }

    eng::Scene scene;
    eng::Node* root = scene.CreateNode("Canvas");
};

}  // namespace

TEST_F(UIManagerBindingTest, HiddenObjectsAreFoundOnlyDirectlyUnderTheRoot) {
    eng::Node* title = Add("TitlePanel", root, false);  // hidden, direct child: found
    eng::Node* group = Add("Panels", root);
    eng::Node* pause = Add("PausePanel", group, false);    // hidden and deeper: not found
    eng::Node* over = Add("GameOverPanel", group);         // active and deeper: found
    eng::Text* hiddenDeep = AddText("BombedText", pause);  // under a hidden panel: not found
    eng::Text* score = AddText("ScoreText", group);
    eng::Text* paused = AddText("PausedText", root, false);  // hidden, direct child: found
    eng::Node* banner = Add("SloganBanner", group);
    auto* bannerGroup = banner->AddComponent<eng::CanvasGroup>();
    auto* slider = Add("VolSlider", group)->AddComponent<eng::Slider>();
    eng::Node* elsewhere = scene.CreateNode("HUD");  // another root, active: found by the scene search
    (void)hiddenDeep;

    trw::UIManager* ui = Create();
    EXPECT_EQ(ui->TitlePanel.Get(), title);
    EXPECT_EQ(ui->PausePanel.Get(), nullptr);
    EXPECT_EQ(ui->GameOverPanel.Get(), over);
    EXPECT_EQ(ui->HUD.Get(), elsewhere);
    EXPECT_EQ(ui->BombedText.Get(), nullptr);
    EXPECT_EQ(ui->ScoreText.Get(), score);
    EXPECT_EQ(ui->PausedText.Get(), paused);
    EXPECT_EQ(ui->SloganGroup.Get(), bannerGroup);
    EXPECT_EQ(ui->VolSlider.Get(), slider);
    EXPECT_EQ(ui->PVolSlider.Get(), nullptr);

    // The screens skip what is missing.
    ui->ShowPause();
    ui->ShowGameOver(true, true);
    EXPECT_FALSE(pause->ActiveSelf());
    EXPECT_TRUE(over->ActiveSelf());
}

TEST_F(UIManagerBindingTest, ReferencesSetByTheSceneAreKept) {
    AddText("ScoreText", root);
    eng::Node* deep = Add("Deep", root);
    eng::Node* hiddenPanel = Add("SomePanel", deep, false);
    eng::Text* chosen = AddText("Other", root);
    eng::Node* owner = scene.CreateNode("UI");
    owner->SetActive(false);
    auto* ui = owner->AddComponent<trw::UIManager>();
    ui->ScoreText = chosen;
    ui->PausePanel = hiddenPanel;  // a hidden panel the name search could never reach
    owner->SetActive(true);
    EXPECT_EQ(ui->ScoreText.Get(), chosen);
    EXPECT_EQ(ui->PausePanel.Get(), hiddenPanel);
    ui->ShowPause();
    EXPECT_TRUE(hiddenPanel->ActiveSelf());
}

TEST_F(UIManagerBindingTest, ButtonsThatCannotBeWiredAreReportedOnce) {
    const std::vector<const char*> names = {
        "StartBtn",      "OverRestartBtn", "ResumeBtn",   "PauseBtn",    "OverTitleBtn", "PauseRestartBtn",
        "PauseTitleBtn", "LangZhBtn",      "LangHantBtn", "LangEnBtn",   "PLangZhBtn",   "PLangHantBtn",
        "PLangEnBtn",    "BgmPrevBtn",     "BgmNextBtn",  "PBgmPrevBtn", "PBgmNextBtn"};
    struct Case {
        bool objectThere;
        const char* line;
    } cases[] = {{false, "TRW button missing: MuteBtn"}, {true, "TRW no Button on: MuteBtn"}};
    for (const Case& c : cases) {
        eng::Scene local;
        eng::Node* r = local.CreateNode("Canvas");
        std::vector<eng::Button*> buttons;
        for (const char* n : names) {
            eng::Node* b = local.CreateNode(n, r);
            buttons.push_back(b->AddComponent<eng::Button>());
        }
        if (c.objectThere) local.CreateNode("MuteBtn", r);
        eng::LogCapture log;
        r->AddComponent<trw::UIManager>();
        EXPECT_EQ(log.Count(c.line), 1) << c.line;
        EXPECT_EQ(log.Count("TRW button missing: "), c.objectThere ? 0 : 1);
        EXPECT_EQ(log.Count("TRW no Button on: "), c.objectThere ? 1 : 0);
        for (size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->OnClick.ListenerCount(), 1u) << names[i];
    }
}

TEST_F(UIManagerBindingTest, WithoutAFontTheErrorIsLoggedAndTextsKeepTheirs) {
    eng::Text* t = AddText("TitleText", root);
    eng::Font::ClearCache();  // a font another test loaded from the game's assets is not this data folder's
    eng::LogCapture log;
    trw::UIManager* ui = Create();  // the test's data folder has no font
    EXPECT_EQ(log.Count("TRW CJK font not found in Resources/Fonts/CJKFont"), 1);
    EXPECT_EQ(ui->LoadedFont(), nullptr);
    EXPECT_EQ(t->Font, nullptr);
    // No controller yet: the labels are written in simplified Chinese.
    ui->ApplyLanguage();
    EXPECT_EQ(t->GetText(), "《塔洛维克：头头是刀》");
}

TEST_F(UIManagerBindingTest, BannersWithoutTheirWidgetsDoNothing) {
    eng::Text* slogan = AddText("SloganText", root);  // the text without its group
    trw::UIManager* ui = Create();
    ui->ShowRuvoBanner("King");
    EXPECT_FALSE(ui->RuvoBannerShown());
    ui->ShowSlogan("x");
    ui->ShowCombo(3, 3);
    ui->FlashMiss();
    EXPECT_EQ(slogan->GetText(), "");
    EXPECT_EQ(scene.RunningRoutineCount(), 0);
}

TEST_F(UIManagerBindingTest, SloganFontSizeComesFromTheScene) {
    AddText("SloganText", root)->FontSize = 44;
    EXPECT_EQ(Create()->SloganFontSize(), 44);
    eng::Scene bare;
    EXPECT_EQ(bare.CreateNode("Canvas")->AddComponent<trw::UIManager>()->SloganFontSize(), 30);
}
