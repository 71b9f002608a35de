// The four screens as a player sees them, rendered headless over the running game in Chinese and English on a
// 9:20 phone, a 9:16 phone and a 16:9 desktop window. For every picture it checks what makes a screen usable:
// every visible text keeps all its lines, stays inside the window and inside its button, is big enough to read,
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
};
constexpr Window Windows[] = {{"9x20", 540, 1200}, {"9x16", 540, 960}, {"16x9", 1280, 720}};
constexpr float MinTextPixels = 12.f;  // the smallest glyph size (pixels to the em) a text may be drawn at

class ScreensLookTest : public uitest::UiGameFixture {
protected:
    void TearDown() override {
        parts.Camera->TargetTexture = nullptr;
        eng::Screen::SetSize(540, 960, 540, 960);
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

    // Checks every visible text and control of the current screen for the window w x h.
    void CheckLayout(const std::string& shot, int w, int h) {
        const float factor = parts.UI->GetNode()->GetComponent<eng::Canvas>()->ScaleFactor();
        const eng::UiRect window{{-0.5f, -0.5f}, {static_cast<float>(w) + 0.5f, static_cast<float>(h) + 0.5f}};
        for (eng::Text* t : scene.FindAll<eng::Text>()) {
            if (!Visible(t->GetNode()) || t->GetText().empty()) continue;
            const std::string where = shot + " " + PathOf(t->GetNode()) + " '" + t->GetText() + "'";
            const eng::RectTransform* rt = eng::RectTransform::Of(t->GetNode());
            ASSERT_NE(rt, nullptr) << where;
            const eng::TextLayout& layout = t->Layout();
            EXPECT_EQ(static_cast<int>(layout.Lines().size()), layout.TotalLineCount()) << where << ": lines cut off";
            EXPECT_GE(static_cast<float>(t->FontSize) * factor * t->GetNode()->LocalScale.y, MinTextPixels) << where;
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
            EXPECT_TRUE(window.Contains(ink.Min) && window.Contains(ink.Max)) << where << ": off screen";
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
            // A finger's target: at least 44 CSS pixels each way on a 390-pixel-wide phone of this shape.
            if (h > w) {
                const float least = 44.f * static_cast<float>(w) / 390.f;
                EXPECT_GE(r.Size().x, least) << shot << " " << controls.back().first << ": too narrow to touch";
                EXPECT_GE(r.Size().y, least) << shot << " " << controls.back().first << ": too low to touch";
            }
        };
        for (eng::Button* b : scene.FindAll<eng::Button>()) add(b);
        for (eng::Slider* sl : scene.FindAll<eng::Slider>()) add(sl);
        for (size_t i = 0; i < controls.size(); ++i) {
            const auto& [name, r] = controls[i];
            EXPECT_TRUE(window.Contains(r.Min) && window.Contains(r.Max)) << shot << " " << name << ": off screen";
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(Overlap(r, controls[j].second))
                    << shot << " " << name << " overlaps " << controls[j].first;
        }
    }

    void Shoot(eng::Renderer& renderer, eng::RenderTarget& rt, const std::string& shot) {
        renderer.Render(scene);
        ASSERT_TRUE(rt.BindForDrawing());
        glViewport(0, 0, rt.Width(), rt.Height());
        eng::CanvasRenderer().DrawScreenCanvases(scene, renderer);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        std::vector<eng::Color32> pixels = rt.ReadPixels();
        for (auto& c : pixels) c.a = 255;
        const std::string file = (std::filesystem::path(TRW_TEST_SHOTS_DIR) / ("screen-" + shot + ".png")).string();
        eng::Screenshot::WritePng(file, rt.Width(), rt.Height(), pixels);
        CheckLayout(shot, rt.Width(), rt.Height());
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
        eng::RenderTarget rt(win.width, win.height);
        parts.Camera->TargetTexture = &rt;
        for (int lang : {trw::Strings::ZH, trw::Strings::EN}) {
            const std::string tag = std::string(lang == trw::Strings::EN ? "en" : "zh") + "-" + win.name;
            gm->SetLanguage(lang);
            gm->QuitToTitle();
            Frames(240);  // the camera follows the window; banners of the last round fade away
            Shoot(renderer, rt, "title-" + tag);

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
            Shoot(renderer, rt, "hud-" + tag);
            // During play the sound button keeps out of the bottom, where the heads are thrown up from.
            const eng::UiRect sound = eng::RectTransform::Of(scene.Find("MuteBtn"))->ScreenRect();
            EXPECT_GT(sound.Min.y, 0.6f * static_cast<float>(win.height)) << tag;

            gm->PauseToggle();
            Frames(1);
            Shoot(renderer, rt, "pause-" + tag);
            gm->ResumeGame();

            gm->TestSetScore(999990 + ++round);
            gm->GameOver(true);  // a new best, by a bomb: every line of the panel shows
            ui()->ShowBombBanner();
            Frames(45);  // the card fades in after the explosion's first moments
            Shoot(renderer, rt, "over-" + tag);
            ui()->ShowRuvoBanner(trw::Strings::StripEmoji(trw::Strings::Get(lang, "boom_ruvo")));
            Frames(1);
            Shoot(renderer, rt, "ruvo-" + tag);
        }
        parts.Camera->TargetTexture = nullptr;
    }
}
