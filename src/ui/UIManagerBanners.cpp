// UIManager: the HUD rewritten every frame, the slogan, special, combo, life and bomb banners with their fades on
// real time, and the red flash of the lives line on a miss.
#include <charconv>
#include <cstdio>

#include "engine/ui/Font.h"
#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "ui/Strings.h"
#include "ui/UIManager.h"

namespace trw {

const std::string& UIManager::Line(const std::string& label, int value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    _line.assign(label);
    _line.append(": ");
    _line.append(digits, end);
    return _line;
}

void UIManager::Update() {
    RefreshHud();
    if (_soundInPlay) PlaceSoundButton(true);
    // Where the build baked no glyphs (the web page), the font's other glyphs are made a few a frame from the
    // second frame on, so no frame of play meets a new one. A few milliseconds a frame, the title's frames mostly.
    if (_font && _firstFrameDone && !_glyphsReady) _glyphsReady = _font->PrepareSome(GlyphSecondsPerFrame) == 0;
    _firstFrameDone = true;
}

void UIManager::RefreshHud() {
    const GameManager* gm = Game();
    if (!gm) return;
    const int lang = gm->Language;
    if (ScoreText) ScoreText->SetText(Line(Strings::Get(lang, "score"), gm->Score()));
    if (BestText) BestText->SetText(Line(Strings::Get(lang, "best"), gm->Best()));
    if (LivesText) {
        _line.assign(Strings::Get(lang, "lives"));
        _line.append(": ");
        if (gm->Lives() > 0) {
            _line.append(static_cast<size_t>(gm->Lives()), 'X');
        } else {
            _line.push_back('-');
        }
        LivesText->SetText(_line);
    }
    if (TitleBestText) TitleBestText->SetText(Line(Strings::Get(lang, "best"), gm->Best()));
}

// ---------------------------------------------------------------------------------------------------------------
// Banners

void UIManager::ResetBannerStyle() {
    if (!SloganText) return;
    SloganText->FontSize = _sloganFontSize;
    SloganText->GetNode()->LocalScale = {1.f, 1.f, 1.f};
}

void UIManager::ShowSlogan(const std::string& text) {
    if (!SloganText || !SloganGroup) return;
    ResetBannerStyle();
    SloganText->SetText(text);
    SloganText->Color = SloganColor;
    StopRoutine(_sloganCo);
    _sloganCo = StartRoutine(FadeBanner(SloganGroup, SloganHold));
}

void UIManager::ShowRuvoBanner(const std::string& text) {
    if (!SloganText || !SloganGroup) {
        ShowSlogan(text);
        return;
    }
    _ruvoBannerShown = true;
    SloganText->SetText(text);
    SloganText->FontSize = _sloganFontSize + RuvoExtraFontSize;
    SloganText->GetNode()->LocalScale = {RuvoScale, RuvoScale, 1.f};
    SloganText->Color = RuvoColor;
    StopRoutine(_sloganCo);
    _sloganCo = StartRoutine(FadeRuvoBanner(SloganGroup, RuvoHold));
}

void UIManager::ShowCombo(int count, int bonus) {
    if (!ComboText || !ComboGroup) return;
    // Built in a kept string with the numbers written in place, so a combo builds no new string.
    std::string& text = _comboText;
    text.assign(Strings::Get(Lang(), "combo"));
    char digits[16];
    const auto put = [&](std::string_view slot, int value) {
        const size_t at = text.find(slot);
        if (at == std::string::npos) return;
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
        text.replace(at, slot.size(), digits, ec == std::errc() ? static_cast<size_t>(end - digits) : 0);
    };
    put("{0}", count);
    put("{1}", bonus);
    ComboText->SetText(text);
    StopRoutine(_comboCo);
    _comboCo = StartRoutine(FadeBanner(ComboGroup, ComboHold));
}

void UIManager::ShowLifeRestore() {
    const std::string& text = Strings::Get(Lang(), "liferestore");
    if (!LifeText || !LifeGroup) {
        ShowSlogan(text);
        return;
    }
    // The slogan banner's style and timing, in the life banner's own place.
    LifeText->SetText(text);
    LifeText->FontSize = _sloganFontSize;
    LifeText->Color = SloganColor;
    StopRoutine(_lifeCo);
    _lifeCo = StartRoutine(FadeBanner(LifeGroup, SloganHold));
}

void UIManager::ShowBombBanner() {
    ShowSlogan(Strings::Get(Lang(), "bombed"));
}

eng::Routine UIManager::FadeBanner(eng::Ref<eng::CanvasGroup> g, float hold, float rate) {
    if (g) g->Alpha = 1.f;
    float t = 0.f;
    while (t < hold) {
        if (!HoldBanners) t += eng::Time::UnscaledDeltaTime();
        co_await eng::WaitFrames{1};
    }
    while (g && g->Alpha > 0.f) {
        if (!HoldBanners) g->Alpha -= eng::Time::UnscaledDeltaTime() * rate;
        co_await eng::WaitFrames{1};
    }
    if (g) g->Alpha = 0.f;
}

eng::Routine UIManager::FadeRuvoBanner(eng::Ref<eng::CanvasGroup> g, float hold) {
    co_await FadeBanner(g, hold, RuvoFadeRate);
    ResetBannerStyle();
}

// ---------------------------------------------------------------------------------------------------------------
// Miss flash

void UIManager::FlashMiss() {
    StopRoutine(_missCo);
    _missCo = StartRoutine(FlashMissCo());
}

eng::Routine UIManager::FlashMissCo() {
    if (!LivesText) co_return;
    // A flash stopped by this one before it restored the colour leaves its remembered colour: keep that one, so
    // overlapping flashes end on the colour from before the first.
    if (!_missRestorePending) _missRestoreColor = LivesText->Color;
    _missRestorePending = true;
    LivesText->Color = MissColor;
    co_await eng::WaitRealSeconds{MissFlashSeconds};
    if (LivesText) LivesText->Color = _missRestoreColor;
    _missRestorePending = false;
}

// ---------------------------------------------------------------------------------------------------------------
// Diagnostics

std::string UIManager::RectInfo(const eng::Text* t) {
    if (!t) return "rect=null";
    const eng::RectTransform* rt = eng::RectTransform::Of(t->GetNode());
    if (!rt) return "rect=nort";
    const glm::vec2 size = rt->Size();
    const auto corners = rt->WorldCorners();
    char buf[256];
    std::snprintf(
        buf, sizeof buf, "anchored=(%.2f, %.2f) size=(%.2f, %.2f) pivot=(%.2f, %.2f) corners=(%.0f,%.0f)-(%.0f,%.0f)",
        static_cast<double>(rt->AnchoredPosition.x), static_cast<double>(rt->AnchoredPosition.y),
        static_cast<double>(size.x), static_cast<double>(size.y), static_cast<double>(rt->Pivot.x),
        static_cast<double>(rt->Pivot.y), static_cast<double>(corners[0].x), static_cast<double>(corners[0].y),
        static_cast<double>(corners[2].x), static_cast<double>(corners[2].y));
    return buf;
}

std::string UIManager::HudDebugInfo() const {
    const auto text = [](const eng::Ref<eng::Text>& t) { return t ? t->GetText() : std::string("null"); };
    const bool active = HUD && HUD->ActiveInHierarchy();
    return std::string("HUD active=") + (active ? "True" : "False") + " scoreText='" + text(ScoreText) + "' " +
           RectInfo(ScoreText.Get()) + " | livesText='" + text(LivesText) + "' " + RectInfo(LivesText.Get()) +
           " | bestText='" + text(BestText) + "' " + RectInfo(BestText.Get()) +
           " screen=" + std::to_string(eng::Screen::Width()) + "x" + std::to_string(eng::Screen::Height());
}

}  // namespace trw
