// Banners and the miss flash on real time: holds and fades (also while the game is paused at time scale 0), a
// new slogan restarting the hold, the special banner's style and its reset, HoldBanners freezing both phases, the
// combo banner beside the slogan, and overlapping miss flashes ending on the colour from before the first.
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "ui/Strings.h"
#include "ui/UiGameFixture.h"

namespace {

class BannerTest : public uitest::UiGameFixture {
protected:
    void SetUp() override {
        UiGameFixture::SetUp();
        Frames(1);
        gm->StartGame();
        gm->PauseToggle();  // time scale 0: banners must run on real time
        ASSERT_EQ(eng::Time::TimeScale(), 0.f);
    }
    // Runs frames of 1/60 s for a stretch of real time.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.f + 0.5f)); }
    float SloganAlpha() { return ui()->SloganGroup->Alpha; }
    float ComboAlpha() { return ui()->ComboGroup->Alpha; }
    eng::Text* Slogan() { return ui()->SloganText.Get(); }
};

}  // namespace

TEST_F(BannerTest, TheSceneStartsThemHidden) {
    EXPECT_EQ(SloganAlpha(), 0.f);
    EXPECT_EQ(ComboAlpha(), 0.f);
}

TEST_F(BannerTest, ASloganHoldsThenFadesOnRealTime) {
    ui()->ShowSlogan("Baker Hobrun \u2014 Flour power!");
    EXPECT_EQ(Slogan()->GetText(), "Baker Hobrun \u2014 Flour power!");
    EXPECT_EQ(Slogan()->Color, trw::UIManager::SloganColor);
    EXPECT_EQ(SloganAlpha(), 1.f);
    Seconds(1.45f);
    EXPECT_EQ(SloganAlpha(), 1.f);
    Seconds(0.2f);
    EXPECT_GT(SloganAlpha(), 0.f);
    EXPECT_LT(SloganAlpha(), 1.f);
    Seconds(0.3f);
    EXPECT_EQ(SloganAlpha(), 0.f);
    EXPECT_EQ(eng::Time::TimeScale(), 0.f);
}

TEST_F(BannerTest, ANewSloganShowsAtOnceAndHoldsAfresh) {
    ui()->ShowSlogan("first");
    Seconds(1.f);
    ui()->ShowSlogan("second");
    EXPECT_EQ(SloganAlpha(), 1.f);
    EXPECT_EQ(Slogan()->GetText(), "second");
    Seconds(1.45f);  // 2.45 s after the first: the first alone would have gone
    EXPECT_EQ(SloganAlpha(), 1.f);
    Seconds(0.55f);
    EXPECT_EQ(SloganAlpha(), 0.f);
}

TEST_F(BannerTest, TheSpecialBannerIsBiggerLongerAndResetsAfter) {
    const int normal = ui()->SloganFontSize();
    ui()->ShowRuvoBanner("Bow to the King!");
    EXPECT_TRUE(ui()->RuvoBannerShown());
    EXPECT_EQ(Slogan()->FontSize, normal + 18);
    EXPECT_FLOAT_EQ(Slogan()->GetNode()->LocalScale.x, 1.22f);
    EXPECT_FLOAT_EQ(Slogan()->GetNode()->LocalScale.y, 1.22f);
    EXPECT_EQ(Slogan()->Color, trw::UIManager::RuvoColor);
    Seconds(2.15f);
    EXPECT_EQ(SloganAlpha(), 1.f);
    Seconds(0.3f);
    EXPECT_GT(SloganAlpha(), 0.f);
    EXPECT_EQ(Slogan()->FontSize, normal + 18);  // still the special style while it fades
    Seconds(0.35f);
    EXPECT_EQ(SloganAlpha(), 0.f);
    EXPECT_EQ(Slogan()->FontSize, normal);
    EXPECT_FLOAT_EQ(Slogan()->GetNode()->LocalScale.x, 1.f);
    EXPECT_TRUE(ui()->RuvoBannerShown());
}

TEST_F(BannerTest, ANormalSloganInterruptsTheSpecialOneAtNormalSize) {
    const int normal = ui()->SloganFontSize();
    ui()->ShowRuvoBanner("King");
    Seconds(0.5f);
    ui()->ShowLifeRestore();
    EXPECT_EQ(Slogan()->GetText(), trw::Strings::Get(gm->Language, "liferestore"));
    EXPECT_EQ(Slogan()->FontSize, normal);
    EXPECT_FLOAT_EQ(Slogan()->GetNode()->LocalScale.x, 1.f);
    EXPECT_EQ(Slogan()->Color, trw::UIManager::SloganColor);
    Seconds(2.f);
    EXPECT_EQ(SloganAlpha(), 0.f);
    ui()->ShowBombBanner();
    EXPECT_EQ(Slogan()->GetText(), "切到炸弹！");
}

TEST_F(BannerTest, HoldBannersFreezesTheHoldAndTheFade) {
    ui()->HoldBanners = true;
    ui()->ShowSlogan("held");
    Seconds(5.f);
    EXPECT_EQ(SloganAlpha(), 1.f);
    ui()->HoldBanners = false;
    Seconds(1.55f);  // the hold goes on from where it stood
    const float fading = SloganAlpha();
    ASSERT_GT(fading, 0.f);
    ASSERT_LT(fading, 1.f);
    ui()->HoldBanners = true;
    Seconds(3.f);
    EXPECT_FLOAT_EQ(SloganAlpha(), fading);
    ui()->HoldBanners = false;
    Seconds(0.5f);
    EXPECT_EQ(SloganAlpha(), 0.f);
}

TEST_F(BannerTest, TheComboBannerRunsBesideTheSlogan) {
    gm->SetLanguage(trw::Strings::HANT);
    ui()->ShowCombo(4, 4);
    EXPECT_EQ(ui()->ComboText->GetText(), "連擊 x4 +4");
    EXPECT_EQ(ComboAlpha(), 1.f);
    Seconds(0.3f);
    ui()->ShowSlogan("slogan");  // leaves the combo's clock alone
    Seconds(0.75f);
    EXPECT_EQ(ComboAlpha(), 1.f);
    EXPECT_EQ(SloganAlpha(), 1.f);
    Seconds(0.5f);  // 1.55 s after the combo
    EXPECT_EQ(ComboAlpha(), 0.f);
    EXPECT_EQ(SloganAlpha(), 1.f);  // the slogan holds 1.5 s on its own clock
    gm->SetLanguage(trw::Strings::EN);
    ui()->ShowCombo(3, 3);
    EXPECT_EQ(ui()->ComboText->GetText(), "COMBO x3 +3");
}

TEST_F(BannerTest, OverlappingMissFlashesRestoreTheColourFromBeforeTheFirst) {
    eng::Text* lives = ui()->LivesText.Get();
    const glm::vec4 original = lives->Color;
    ASSERT_NE(original, trw::UIManager::MissColor);
    ui()->FlashMiss();
    EXPECT_EQ(lives->Color, trw::UIManager::MissColor);
    Seconds(0.2f);
    ui()->FlashMiss();
    Seconds(0.4f);  // 0.6 s after the first: still red, 0.45 s after the second has not passed
    EXPECT_EQ(lives->Color, trw::UIManager::MissColor);
    Seconds(0.1f);
    EXPECT_EQ(lives->Color, original);
    // A later flash on its own remembers the colour it finds.
    lives->Color = {0.f, 1.f, 0.f, 1.f};
    ui()->FlashMiss();
    Seconds(0.5f);
    EXPECT_EQ(lives->Color, glm::vec4(0.f, 1.f, 0.f, 1.f));
}

TEST_F(BannerTest, ARealMissFlashesTheLivesLine) {
    gm->PauseToggle();  // back to play
    spawner->NaturalSpawningEnabled = false;
    HeadAt("kesh", {0.f, gm->MissY() + 0.1f}, {0.f, -5.f});
    Frames(3);
    EXPECT_EQ(gm->Lives(), 2);
    EXPECT_EQ(ui()->LivesText->Color, trw::UIManager::MissColor);
    Frames(30);
    EXPECT_EQ(ui()->LivesText->GetText(), "生命: XX");
    EXPECT_NE(ui()->LivesText->Color, trw::UIManager::MissColor);
}
