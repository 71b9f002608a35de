// SelfTest: the layout check. It shows the four screens in turn (title, play, pause, game over) and reports, for
// each, where the HUD lines and every control a player can see lie on the page, the safe area and the smallest
// text, in CSS pixels from the top-left, so a browser test can hold them against the page's own insets.
#include <algorithm>
#include <string>

#include "diagnostics/Format.h"
#include "diagnostics/SelfTest.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "flying/Spawner.h"
#include "game/GameManager.h"
#include "stats/WebGLBridge.h"
#include "ui/UIManager.h"

namespace trw {

using namespace diag;

namespace {

// Shown: active, under the game's screen canvas, and not faded out by a group.
bool Shown(const eng::Node* n, const eng::Node* canvas) {
    if (!n->ActiveInHierarchy() || !n->IsDescendantOf(canvas)) return false;
    for (; n; n = n->Parent())
        if (const auto* g = n->GetComponent<eng::CanvasGroup>(); g && g->Alpha <= 0.f) return false;
    return true;
}

// "Name:left,top,right,bottom" in CSS pixels from the page's top-left corner.
std::string CssRect(const eng::Node* n, float ratio) {
    const eng::UiRect r = eng::RectTransform::Of(n)->ScreenRect();
    const float h = static_cast<float>(eng::Screen::Height());
    std::string out = n->Name();
    out += ':';
    out += Fixed(r.Min.x / ratio, 1);
    out += ',';
    out += Fixed((h - r.Max.y) / ratio, 1);
    out += ',';
    out += Fixed(r.Max.x / ratio, 1);
    out += ',';
    out += Fixed((h - r.Min.y) / ratio, 1);
    return out;
}

}  // namespace

void SelfTest::WriteLayout(const std::string& screen) {
    const UIManager* ui = _gm ? _gm->UI : nullptr;
    const eng::Node* root = ui ? ui->GetNode() : nullptr;
    const eng::Canvas* canvas = root ? root->GetComponent<eng::Canvas>() : nullptr;
    if (!canvas) {
        WebGLBridge::WriteMarker("TRWLAYOUT screen=" + screen + " canvas=none");
        return;
    }
    // CSS pixels per drawable pixel: the page's window size is in CSS pixels, the drawable in device pixels.
    const float ratio = eng::Screen::WindowWidth() > 0
                            ? static_cast<float>(eng::Screen::Width()) / static_cast<float>(eng::Screen::WindowWidth())
                            : 1.f;
    const eng::SafeInsets& in = eng::Screen::Insets();
    std::string hud, controls;
    // Items joined by ';'.
    const auto append = [ratio](std::string& list, const eng::Node* n) {
        if (!list.empty()) list += ';';
        list += CssRect(n, ratio);
    };
    for (const eng::Text* t : {ui->ScoreText.Get(), ui->BestText.Get(), ui->LivesText.Get()})
        if (t && Shown(t->GetNode(), root)) append(hud, t->GetNode());
    const auto addControl = [&](const eng::Node* n) {
        if (Shown(n, root) && eng::RectTransform::Of(n)) append(controls, n);
    };
    for (const eng::Button* b : GetScene()->FindAll<eng::Button>()) addControl(b->GetNode());
    for (const eng::Slider* s : GetScene()->FindAll<eng::Slider>()) addControl(s->GetNode());
    // The smallest text drawn, CSS pixels to the em.
    float smallest = 1e9f;
    const float factor = canvas->ScaleFactor();
    for (const eng::Text* t : GetScene()->FindAll<eng::Text>())
        if (Shown(t->GetNode(), root) && !t->GetText().empty())
            smallest =
                std::min(smallest, static_cast<float>(t->FontSize) * factor * t->GetNode()->LocalScale.y / ratio);
    WebGLBridge::WriteMarker("TRWLAYOUT screen=" + screen + " page=" + Int(eng::Screen::WindowWidth()) + "x" +
                             Int(eng::Screen::WindowHeight()) + " safe=" + Fixed(in.Left / ratio, 1) + "," +
                             Fixed(in.Top / ratio, 1) + "," + Fixed(in.Right / ratio, 1) + "," +
                             Fixed(in.Bottom / ratio, 1) + " landscape=" + Bool(canvas->InLandscape()) +
                             " minText=" + Fixed(smallest, 1) + " hud=" + (hud.empty() ? "-" : hud) +
                             " controls=" + (controls.empty() ? "-" : controls));
}

eng::Routine SelfTest::RunLayoutCheck() {
    co_await CommonStart();
    GameManager* gm = _gm;
    if (!gm) co_return;
    // Long enough for the page's safe area to be read (twice a second) and the layout to follow it.
    co_await WaitReal(0.6f);
    gm->QuitToTitle();
    co_await WaitFrames(3);
    WriteLayout("title");
    gm->StartGame();
    if (gm->Spawner) gm->Spawner->NaturalSpawningEnabled = false;
    // On the web the game begins only once its pictures have arrived (they come after the first frame): the HUD
    // shows then.
    for (int i = 0; i < 1200 && gm->CurrentState != GameManager::State::Playing; ++i) co_await WaitFrames(1);
    co_await WaitFrames(3);
    WriteLayout("play");
    gm->PauseToggle();
    co_await WaitFrames(3);
    WriteLayout("pause");
    gm->ResumeGame();
    gm->GameOver(false);
    co_await WaitReal(0.5f);  // the card fades in
    WriteLayout("over");
    gm->QuitToTitle();
    for (;;) {
        WebGLBridge::WriteMarker("TRWLAYOUT-DONE");
        co_await WaitReal(0.5f);
    }
}

}  // namespace trw
