// The four screens as a player sees them, rendered headless over the running game in Chinese and English on a
// 9:20 phone, a 9:16 phone, a 16:9 desktop window and a phone with a notch and a home bar held upright and
// sideways. For every picture it checks what makes a screen usable: every visible text keeps all its lines, stays
// inside the safe area and inside its button, is big enough to read, every control is big enough for a finger,
// and no two controls overlap. Each picture is also written (screen-*.png in the folder the tests run in) for a
// person to look at.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "support/GlTestContext.h"
#include "ui/Strings.h"
#include "ui/UiGameFixture.h"

using testsupport::GlTestContext;

namespace {

struct Window {
    const char* name;
    int width, height;
    float pixelsPerCss;  // the phone's CSS pixels: the portrait test windows stand for a 390-pixel-wide phone
    bool touch;          // a finger's targets are checked
    eng::SafeInsets insets;
};
constexpr float Phone390 = 540.f / 390.f;
// The notched phone's safe area, upright and sideways, in CSS pixels (as such a phone reports it).
constexpr Window Windows[] = {
    {"9x20", 540, 1200, Phone390, true, {}},
    {"9x16", 540, 960, Phone390, true, {}},
    {"16x9", 1280, 720, 1.f, false, {}},
    {"notch-390x844", 390, 844, 1.f, true, {0.f, 47.f, 0.f, 34.f}},
    {"notch-844x390", 844, 390, 1.f, true, {47.f, 0.f, 47.f, 21.f}},
};
constexpr float MinTextPixels = 12.f;    // the smallest glyph size (CSS pixels to the em) a text may be drawn at
constexpr float MinTargetPixels = 44.f;  // the smallest control a finger can be sure to hit, CSS pixels each way

class ScreensLookTest : public uitest::UiGameFixture {
protected:
    void TearDown() override {
        parts.Camera->TargetTexture = nullptr;
        eng::Screen::SetSize(540, 960, 540, 960);
        eng::Screen::SetInsets({});
        UiGameFixture::TearDown();
    }

    // The alpha of the groups above a node (1 when none).
    static float GroupAlpha(const eng::Node* n) {
        float a = 1.f;
        for (; n; n = n->Parent())
            if (const auto* g = n->GetComponent<eng::CanvasGroup>()) a *= g->Alpha;
        return a;
    }
    // Shown on the game's screen canvas (the world canvas of the background lines is not part of the screens).
    bool Visible(const eng::Node* n) {
        return n->IsDescendantOf(parts.UI->GetNode()) && n->ActiveInHierarchy() && GroupAlpha(n) > 0.f;
    }
    static std::string PathOf(const eng::Node* n) {
        std::string p = n->Name();
        for (n = n->Parent(); n; n = n->Parent()) p = n->Name() + "/" + p;
        return p;
    }
    static bool Overlap(const eng::UiRect& a, const eng::UiRect& b) {
        return a.Min.x < b.Max.x && b.Min.x < a.Max.x && a.Min.y < b.Max.y && b.Min.y < a.Max.y;
    }

    // Checks every visible text and control of the current screen for the window.
    void CheckLayout(const std::string& shot, const Window& win) {
        const float factor = parts.UI->GetNode()->GetComponent<eng::Canvas>()->ScaleFactor();
        // The safe area, in pixels (origin bottom-left).
        const eng::SafeInsets& in = eng::Screen::Insets();
        const eng::UiRect window{
            {in.Left - 0.5f, in.Bottom - 0.5f},
            {static_cast<float>(win.width) - in.Right + 0.5f, static_cast<float>(win.height) - in.Top + 0.5f}};
        for (eng::Text* t : scene.FindAll<eng::Text>()) {
            if (!Visible(t->GetNode()) || t->GetText().empty()) continue;
            const std::string where = shot + " " + PathOf(t->GetNode()) + " '" + t->GetText() + "'";
            const eng::RectTransform* rt = eng::RectTransform::Of(t->GetNode());
            ASSERT_NE(rt, nullptr) << where;
            const eng::TextLayout& layout = t->Layout();
            EXPECT_EQ(static_cast<int>(layout.Lines().size()), layout.TotalLineCount()) << where << ": lines cut off";
            EXPECT_GE(static_cast<float>(t->FontSize) * factor * t->GetNode()->LocalScale.y / win.pixelsPerCss,
                      MinTextPixels)
                << where;
            // The ink: every glyph quad, in pixels.
            const glm::mat4 m = rt->WorldMatrix();
            eng::UiRect ink{{1e9f, 1e9f}, {-1e9f, -1e9f}};
            for (const eng::GlyphQuad& q : layout.Quads())
                for (const glm::vec2 c : {q.Min, q.Max}) {
                    const glm::vec2 p(m * glm::vec4(c, 0.f, 1.f));
                    ink.Min = glm::min(ink.Min, p);
                    ink.Max = glm::max(ink.Max, p);
                }
            if (layout.Quads().empty()) continue;
            EXPECT_TRUE(window.Contains(ink.Min) && window.Contains(ink.Max)) << where << ": outside the safe area";
            // A caption stays inside its button (padding of the distance field aside).
            for (const eng::Node* n = t->GetNode(); n; n = n->Parent()) {
                if (!n->GetComponent<eng::Button>()) continue;
                const eng::UiRect face = eng::RectTransform::Of(n)->ScreenRect();
                const float pad = 6.f * factor * static_cast<float>(t->FontSize) / 48.f + 1.f;
                EXPECT_GE(ink.Min.x, face.Min.x - pad) << where << ": wider than its button";
                EXPECT_LE(ink.Max.x, face.Max.x + pad) << where << ": wider than its button";
                break;
            }
        }
        // Controls: inside the window, none on top of another, and a press at the middle of each reaches it
        // (no panel, banner or label lies over it).
        std::vector<std::pair<std::string, eng::UiRect>> controls;
        // The HUD's pause button lies under the dimmed pause and game-over screens on purpose: it must not be
        // pressed through them.
        const bool panelOverHud = parts.UI->PausePanel->ActiveSelf() || parts.UI->GameOverPanel->ActiveSelf();
        const auto add = [&](eng::UiComponent* control) {
            if (!Visible(control->GetNode())) return;
            const eng::UiRect r = eng::RectTransform::Of(control->GetNode())->ScreenRect();
            const eng::UiComponent* reached = eng::EventSystem::RaycastAt(scene, r.Center()).Control;
            if (panelOverHud && control->GetNode()->IsDescendantOf(parts.UI->HUD.Get())) {
                EXPECT_EQ(reached, nullptr) << shot << " " << PathOf(control->GetNode()) << ": pressed through a panel";
                return;
            }
            controls.emplace_back(PathOf(control->GetNode()), r);
            EXPECT_EQ(reached, control) << shot << " " << controls.back().first << ": a press does not reach it";
            // A finger's target: at least 44 CSS pixels each way.
            if (win.touch) {
                const float least = MinTargetPixels * win.pixelsPerCss;
                EXPECT_GE(r.Size().x, least) << shot << " " << controls.back().first << ": too narrow to touch";
                EXPECT_GE(r.Size().y, least) << shot << " " << controls.back().first << ": too low to touch";
            }
        };
        for (eng::Button* b : scene.FindAll<eng::Button>()) add(b);
        for (eng::Slider* sl : scene.FindAll<eng::Slider>()) add(sl);
        for (size_t i = 0; i < controls.size(); ++i) {
            const auto& [name, r] = controls[i];
            EXPECT_TRUE(window.Contains(r.Min) && window.Contains(r.Max))
                << shot << " " << name << ": outside the safe area";
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(Overlap(r, controls[j].second))
                    << shot << " " << name << " overlaps " << controls[j].first;
        }
    }

    void Shoot(eng::Renderer& renderer, eng::RenderTarget& rt, const std::string& shot, const Window& win) {
        renderer.Render(scene);
        ASSERT_TRUE(rt.BindForDrawing());
        glViewport(0, 0, rt.Width(), rt.Height());
        eng::CanvasRenderer().DrawScreenCanvases(scene, renderer);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        std::vector<eng::Color32> pixels = rt.ReadPixels();
        for (auto& c : pixels) c.a = 255;
        const std::string file = (std::filesystem::path(TRW_TEST_SHOTS_DIR) / ("screen-" + shot + ".png")).string();
        eng::Screenshot::WritePng(file, rt.Width(), rt.Height(), pixels);
        CheckLayout(shot, win);
    }
};

}  // namespace

TEST_F(ScreensLookTest, EveryScreenInEveryLanguageAndShape) {
    ASSERT_NE(GlTestContext::Get(), nullptr);
    ASSERT_NE(ui()->LoadedFont(), nullptr);
    eng::Renderer renderer;
    int round = 0;
    for (const Window& win : Windows) {
        eng::Screen::SetSize(win.width, win.height, win.width, win.height);
        eng::Screen::SetInsets(win.insets);
        eng::RenderTarget rt(win.width, win.height);
        parts.Camera->TargetTexture = &rt;
        for (int lang : {trw::Strings::ZH, trw::Strings::EN}) {
            const std::string tag = std::string(lang == trw::Strings::EN ? "en" : "zh") + "-" + win.name;
            gm->SetLanguage(lang);
            gm->QuitToTitle();
            Frames(240);  // the camera follows the window; banners of the last round fade away
            Shoot(renderer, rt, "title-" + tag, win);

            gm->StartGame();
            spawner->NaturalSpawningEnabled = false;
            HeadAt("kesh", {-2.f, 1.f});
            HeadAt("palik", {1.5f, -1.f});
            HeadAt("jelko", {0.5f, 2.5f});
            gm->TestSetScore(1280);
            gm->TestSetLives(2);
            ui()->ShowSlogan(trw::Strings::Get(lang, "shout_nebrosk"));
            ui()->ShowCombo(4, 4);
            Frames(2);
            Shoot(renderer, rt, "hud-" + tag, win);
            // During play the sound button keeps out of the bottom, where the heads are thrown up from.
            const eng::UiRect sound = eng::RectTransform::Of(scene.Find("MuteBtn"))->ScreenRect();
            EXPECT_GT(sound.Min.y, 0.6f * static_cast<float>(win.height)) << tag;

            gm->PauseToggle();
            Frames(1);
            Shoot(renderer, rt, "pause-" + tag, win);
            gm->ResumeGame();

            gm->TestSetScore(999990 + ++round);
            gm->GameOver(true);  // a new best, by a bomb: every line of the panel shows
            ui()->ShowBombBanner();
            Frames(45);  // the card fades in after the explosion's first moments
            Shoot(renderer, rt, "over-" + tag, win);
            ui()->ShowRuvoBanner(trw::Strings::StripEmoji(trw::Strings::Get(lang, "boom_ruvo")));
            Frames(1);
            Shoot(renderer, rt, "ruvo-" + tag, win);
        }
        parts.Camera->TargetTexture = nullptr;
    }
}
