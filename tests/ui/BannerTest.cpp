// Banners and the miss flash on real time: holds and fades (also while the game is paused at time scale 0), a
// new slogan restarting the hold, the special banner's style and its reset, HoldBanners freezing both phases, the
// combo banner beside the slogan, the life banner seen on screen together with the slogan of the cut that won the
// life back, and overlapping miss flashes ending on the colour from before the first.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "ui/Strings.h"
#include "support/GlTestContext.h"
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

    // Renders the frame as the window shows it (scene, then the screen UI) and counts the pixels inside a banner's
    // rectangle that carry the banners' text colour.
    int BannerInkPixels(eng::Renderer& renderer, eng::RenderTarget& rt, eng::Node* banner,
                        const std::string& shot = "") {
        renderer.Render(scene);
        if (!rt.BindForDrawing()) return -1;
        glViewport(0, 0, rt.Width(), rt.Height());
        eng::CanvasRenderer().DrawScreenCanvases(scene, renderer);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        std::vector<eng::Color32> pixels = rt.ReadPixels();
        if (!shot.empty()) {
            std::vector<eng::Color32> opaque = pixels;
            for (auto& c : opaque) c.a = 255;
            eng::Screenshot::WritePng((std::filesystem::path(TRW_TEST_SHOTS_DIR) / shot).string(), rt.Width(),
                                      rt.Height(), opaque);
        }
        const eng::UiRect r = eng::RectTransform::Of(banner)->ScreenRect();
        const glm::vec4 ink = trw::UIManager::SloganColor * 255.f;
        int count = 0;
        for (int y = std::max(0, static_cast<int>(r.Min.y)); y < std::min(rt.Height(), static_cast<int>(r.Max.y)); ++y)
            for (int x = std::max(0, static_cast<int>(r.Min.x)); x < std::min(rt.Width(), static_cast<int>(r.Max.x));
                 ++x) {
                const eng::Color32 c = pixels[static_cast<size_t>(y) * rt.Width() + x];
                if (std::abs(c.r - ink.r) < 24 && std::abs(c.g - ink.g) < 24 && std::abs(c.b - ink.b) < 40) ++count;
            }
        return count;
    }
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
    ui()->ShowSlogan("Baker");
    EXPECT_EQ(Slogan()->GetText(), "Baker");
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

TEST_F(BannerTest, ALifeWonBackByACutIsSeenTogetherWithItsSlogan) {
    ASSERT_NE(testsupport::GlTestContext::Get(), nullptr);
    ASSERT_TRUE(ui()->LifeGroup);
    gm->PauseToggle();  // back to play
    spawner->NaturalSpawningEnabled = false;
    gm->TestSetScore(99);
    gm->TestSetLives(2);
    HeadAt("jelko", {0.f, 0.f});
    eng::RenderTarget rt(540, 960);
    parts.Camera->TargetTexture = &rt;
    eng::Renderer renderer;
    eng::Node* lifeBanner = ui()->LifeGroup->GetNode();
    eng::Node* sloganBanner = ui()->SloganGroup->GetNode();
    EXPECT_EQ(BannerInkPixels(renderer, rt, lifeBanner), 0) << "no life banner before the cut";

    gm->TrySliceSegment({-2.f, 0.f}, {2.f, 0.f}, 7);
    Frames(1);
    ASSERT_EQ(gm->Score(), 100);
    ASSERT_EQ(gm->Lives(), 3);
    // Both texts stand, each at full alpha in its own place, and both are drawn.
    EXPECT_EQ(ui()->LifeText->GetText(), trw::Strings::Get(gm->Language, "liferestore"));
    EXPECT_EQ(Slogan()->GetText(), trw::Strings::StripEmoji(trw::Strings::Get(gm->Language, "shout_jelko")));
    EXPECT_EQ(ui()->LifeGroup->Alpha, 1.f);
    EXPECT_EQ(SloganAlpha(), 1.f);
    const eng::UiRect life = eng::RectTransform::Of(lifeBanner)->ScreenRect();
    const eng::UiRect slogan = eng::RectTransform::Of(sloganBanner)->ScreenRect();
    EXPECT_TRUE(life.Max.y <= slogan.Min.y || slogan.Max.y <= life.Min.y) << "the two banners do not overlap";
    EXPECT_GT(BannerInkPixels(renderer, rt, lifeBanner, "banner-life-and-slogan.png"), 150)
        << "the life banner's text is drawn";
    EXPECT_GT(BannerInkPixels(renderer, rt, sloganBanner), 150) << "the slogan's text is drawn";

    // It holds and fades on the slogan banner's clock: 1.5 s, then 0.4 s.
    Seconds(1.45f);
    EXPECT_EQ(ui()->LifeGroup->Alpha, 1.f);
    Seconds(0.5f);
    EXPECT_EQ(ui()->LifeGroup->Alpha, 0.f);
    EXPECT_EQ(BannerInkPixels(renderer, rt, lifeBanner), 0);
    parts.Camera->TargetTexture = nullptr;
}
