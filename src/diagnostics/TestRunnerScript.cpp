// TestRunner: the 77 scripted checks, phase by phase.
#include <algorithm>
#include <cmath>
#include <string>

#include "audio/AudioManager.h"
#include "blade/BladeController.h"
#include "diagnostics/Format.h"
#include "diagnostics/TestRunner.h"
#include "effects/SliceEffects.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "flying/HalfPiece.h"
#include "flying/HeadDefs.h"
#include "flying/Sliceable.h"
#include "flying/Spawner.h"
#include "game/GameManager.h"
#include "game/HeadAssets.h"
#include "game/SceneDressing.h"
#include "ui/Strings.h"
#include "ui/UIManager.h"

namespace trw {

using namespace diag;
using State = GameManager::State;

namespace {
struct Hsv {
    float h, s, v;
};
// The largest channel picks the sixth of the colour circle and the other two place the hue within
// it. For (1, 0.5, 0), red is largest and d is 1, so h is 0.5, then 0.5 / 6 = 0.083, or 30
// degrees. A grey has d = 0 and keeps hue 0.
Hsv ToHsv(glm::vec4 c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const float d = mx - mn;
    float h = 0.f;
    if (d > 0.f) {
        if (mx == c.r)
            h = std::fmod((c.g - c.b) / d, 6.f);
        else if (mx == c.g)
            h = (c.b - c.r) / d + 2.f;
        else
            h = (c.r - c.g) / d + 4.f;
        h /= 6.f;
        // fmod keeps the sign, so a red leaning to blue comes out negative: (1, 0, 0.5) gives
        // -0.083, which wraps to 0.917, or 330 degrees.
        if (h < 0.f) h += 1.f;
    }
    // Black has no largest channel to divide by, so its saturation is set to 0.
    return {h, mx > 0.f ? d / mx : 0.f, mx};
}
// Takes the shorter way round the circle, so the result is at most 0.5. Hues 0.95 and 0.05 differ
// by 0.9 directly but by 0.1 across the wrap.
float HueDistance(float a, float b) {
    float d = std::fabs(a - b);
    return d > 0.5f ? 1.f - d : d;
}
// Equal within the float tolerance the checks use for 0 and 1.
bool NearlyEqual(float a, float b) {
    // The tolerance is a millionth of the larger magnitude, with a floor of eight times the
    // smallest float. Against 1 that allows about 0.000001; against 0 it allows practically
    // nothing, since 0.00001 gets a tolerance of only 1e-11.
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8.f * 1.401298e-45f);
    return std::fabs(a - b) <= tolerance;
}
// Lets a check describe a text that isn't there, where the pointer can't be followed.
std::string TextOf(const eng::Text* t) {
    return t ? t->GetText() : std::string("null");
}
std::string ColorText(glm::vec4 c) {
    return "RGBA(" + Fixed(c.r, 3) + ", " + Fixed(c.g, 3) + ", " + Fixed(c.b, 3) + ", " + Fixed(c.a, 3) + ")";
}
// Compares the squared distance, so the colours may lie up to 0.00001 apart, with alpha counted
// like the other channels.
bool SameColor(glm::vec4 a, glm::vec4 b) {
    const glm::vec4 d = a - b;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
}
}  // namespace

// Runs before any game is started, so the score changes made by IntervalAt disturb nothing. It
// expects the Chinese texts that StartFromKnownState selected.
eng::Routine TestRunner::PhaseAssets() {
    GameManager* gm = _gm;
    AudioManager* audio = gm->Audio;
    UIManager* ui = gm->UI;

    Check("assets-heads-18", gm->Assets().HeadSpriteCount() == 18, "sprites=" + Int(gm->Assets().HeadSpriteCount()));
    Check("assets-bomb", gm->Assets().BombSprite() != nullptr, "bomb sprite assigned");
    Check("assets-bgm-6", audio->TrackCount() == 6, "tracks=" + Int(audio->TrackCount()));
    const eng::Font* font = ui->LoadedFont().get();
    Check("assets-font", font != nullptr, "font=" + (font ? font->Name() : std::string("null")));
    const float i0 = IntervalAt(0), i100 = IntervalAt(100);
    // Passes whatever the numbers are and serves to record them; the check after it judges them.
    Check("spawn-interval-ramp", true, "interval@0=" + Num(i0) + " interval@100=" + Num(i100) + " (expect 0.9 / 0.55)");
    Check("spawn-interval-values", std::fabs(i0 - 0.9f) < 0.001f && std::fabs(i100 - 0.55f) < 0.001f,
          "0->" + Num(i0) + " 100->" + Num(i100));
    Check("v2-juice-all-18", gm->Assets().JuiceColorCount() == 18,
          "juiceColors=" + Int(gm->Assets().JuiceColorCount()));

    // One bad head fails the check, but the loop goes on so that the detail covers the whole list.
    bool vivid = true;
    std::string detail;
    for (const auto& def : HeadDefs::All()) {
        if (!gm->Assets().HasJuiceColor(def.Id)) {
            vivid = false;
            detail += def.Id + ":missing ";
            continue;
        }
        const Hsv hsv = ToHsv(gm->Assets().JuiceColor(def.Id));
        // Too dark or too grey counts as not vivid. The hue is only reported, in whole degrees.
        if (hsv.v < 0.6f || hsv.s < 0.4f) vivid = false;
        detail += def.Id + "=" + Int(static_cast<long long>(hsv.h * 360.f)) + "deg ";
    }
    Check("v2-juice-vivid", vivid, detail);
    // Asks for more than 0.15 of a turn, or 54 degrees, between two heads. Hues of 20 and 90
    // degrees are 0.194 apart and pass; 350 and 30 are 0.111 apart and fail. The labels only shape
    // the detail text.
    const auto huePair = [&](const char* a, const char* b, const char* labelA, const char* labelB) {
        const float ha = ToHsv(gm->Assets().JuiceColor(a)).h, hb = ToHsv(gm->Assets().JuiceColor(b)).h;
        Check(std::string("v2-juice-") + a + "-vs-" + b, HueDistance(ha, hb) > 0.15f,
              std::string(labelA) + "=" + Fixed(ha * 360.f, 0) + " " + labelB + "=" + Fixed(hb * 360.f, 0));
    };
    huePair("ruvo", "corvath", "ruvoHue", "corvathHue");
    huePair("fasquel", "bilzo", "fasquelHue", "bilzoHue");

    Check("v2-bg-lines-built", gm->Dressing().BackgroundLinesBuilt(),
          "built=" + Bool(gm->Dressing().BackgroundLinesBuilt()));
    const std::string l1 = gm->Dressing().BackgroundLine1Text(), l2 = gm->Dressing().BackgroundLine2Text();
    Check("v2-bg-lines-zh", l1 == Strings::Get(Strings::ZH, "bgline1") && l2 == Strings::Get(Strings::ZH, "bgline2"),
          "line1=" + l1 + " line2=" + l2);
    // The order must stay below that of the heads and the trail, or the lines would be drawn over
    // them.
    Check("v2-bg-lines-behind", gm->Dressing().BackgroundLineSortingOrder() == -90,
          "sorting=" + Int(gm->Dressing().BackgroundLineSortingOrder()) + " (heads=1, trail=10)");
    const auto linesAre = [&](int lang) {
        return gm->Dressing().BackgroundLine1Text() == Strings::Get(lang, "bgline1") &&
               gm->Dressing().BackgroundLine2Text() == Strings::Get(lang, "bgline2");
    };
    // Each comparison is made right after its switch, as the next switch replaces the texts.
    // Chinese has to be back at the end because later checks compare Chinese HUD texts and look
    // for "zh" in the stats.
    gm->SetLanguage(Strings::HANT);
    const bool hant = linesAre(Strings::HANT);
    gm->SetLanguage(Strings::EN);
    const bool en = linesAre(Strings::EN);
    gm->SetLanguage(Strings::ZH);
    Check("v2-bg-lines-hant-en", hant && en, "hant=" + Bool(hant) + " en=" + Bool(en));

    BladeController* blade = gm->Blade;
    const float g = blade->GlowScale();
    const float c = blade->CoreTrailWidth();
    const float h = blade->HaloTrailWidth();
    Check("v2-blade-glow", g >= 2.4f && c >= 0.55f && h >= 1.2f,
          "glowScale=" + Num(g) + " coreW=" + Num(c) + " haloW=" + Num(h));
    Check("v2-effects-built", gm->Effects && gm->Effects->EffectsBuilt(),
          gm->Effects ? "effects=" + Bool(gm->Effects->EffectsBuilt()) : "null");
    Check("v2-heads-3d",
          gm->Assets().HeadsAre3D() && gm->Assets().HeadMaterialCount() == 18 && gm->Assets().SphereVertexCount() > 100,
          "heads3d=" + Bool(gm->Assets().HeadsAre3D()) + " mats=" + Int(gm->Assets().HeadMaterialCount()) +
              " sphereVerts=" + Int(gm->Assets().SphereVertexCount()));
    // Only the two materials decide this check; the scales are there for the reader of the
    // results.
    Check("v2-bomb-3d-scale", gm->Assets().BombMaterial() && gm->Assets().MedallionMaterial(),
          "bombScale=" + Num(GameManager::BombScale) + " headScale=" + Num(GameManager::HeadScale) +
              " medallion=" + Bool(gm->Assets().MedallionMaterial() != nullptr));

    // Reads the camera when called, so each use describes the override set just before it. With a
    // half width of 4.5, headFrac is 1.5 / 9 = 0.167.
    const auto frameDetail = [&] {
        const float w = gm->CurrentHalfWidth();
        return "ortho=" + Num(gm->CurrentOrthoSize()) + " halfW=" + Num(w) + " headFrac=" + Fixed(1.5f / (2.f * w), 3) +
               " spawnY=" + Num(gm->SpawnY());
    };
    // On a tall screen the half width is expected to hold at 4.5, so the vertical half size must
    // be 4.5 / 0.45 = 10.
    gm->TestSetAspectOverride(0.45f);
    Check("v2-frame-20x9",
          std::fabs(gm->CurrentHalfWidth() - 4.5f) < 0.01f && std::fabs(gm->CurrentOrthoSize() - 10.f) < 0.01f,
          frameDetail());
    // The background is to cover the full view height plus 2: 2 * 10 + 2 = 22.
    Check("v2-frame-20x9-bg", std::fabs(gm->Dressing().BackgroundCoverHeight() - 22.f) < 0.2f,
          "bgCoverH=" + Num(gm->Dressing().BackgroundCoverHeight()) + " (expect 2*ortho+2=22)");
    // The same half width gives 4.5 / 0.5625 = 8 here.
    gm->TestSetAspectOverride(0.5625f);
    Check("v2-frame-16x9",
          std::fabs(gm->CurrentHalfWidth() - 4.5f) < 0.01f && std::fabs(gm->CurrentOrthoSize() - 8.f) < 0.01f,
          frameDetail());
    // Holding the width at 4.5 would shrink the view to about 2.5, but the expected size on a wide
    // screen stays at 5. Heads then start 1.2 below the lower edge, at -6.2.
    gm->TestSetAspectOverride(1.78f);
    Check("v2-frame-landscape",
          std::fabs(gm->CurrentOrthoSize() - 5.f) < 0.01f && std::fabs(gm->SpawnY() + 6.2f) < 0.01f,
          "ortho=" + Num(gm->CurrentOrthoSize()) + " spawnY=" + Num(gm->SpawnY()) + " missY=" + Num(gm->MissY()));
    // The positions used by the later phases suit the base camera, so the override must not
    // outlive this block.
    gm->TestClearAspectOverride();
    gm->TestRestoreBaseCamera();
    Check("v2-frame-restored", std::fabs(gm->CurrentOrthoSize() - 5.f) < 0.01f, "ortho=" + Num(gm->CurrentOrthoSize()));
    // With no co_await in the body, this is what makes the function a coroutine that RunAll can
    // await.
    co_return;
}

// Leaves its game running at score 0, which the totals in PhaseSlicing start from.
eng::Routine TestRunner::PhaseHud() {
    GameManager* gm = _gm;
    UIManager* ui = gm->UI;
    // Stays off until RunAutoPlay, so that heads and bombs the script didn't ask for can't alter
    // scores or lives.
    gm->Spawner->NaturalSpawningEnabled = false;
    gm->StartGame();
    co_await WaitFrames(2);
    eng::Node* hud = ui->HUD.Get();
    Check("fix1-hud-active", hud && hud->ActiveInHierarchy(),
          hud ? "HUD active=" + Bool(hud->ActiveInHierarchy()) : "null");
    const eng::Text* score = ui->ScoreText.Get();
    const eng::Text* lives = ui->LivesText.Get();
    const eng::Text* best = ui->BestText.Get();
    Check("fix1-hud-score-text", score && score->GetText() == "分数: 0", "scoreText='" + TextOf(score) + "'");
    Check("fix1-hud-lives-text", lives && lives->GetText() == "生命: XXX", "livesText='" + TextOf(lives) + "'");
    // Tests only the beginning of the text, because the number after it depends on the stored best
    // score.
    Check("fix1-hud-best-text", best && best->GetText().rfind("最高分", 0) == 0, "bestText='" + TextOf(best) + "'");
    std::string detail;
    // RectOnScreen overwrites detail on each call, so every result is reported before the next one
    // is taken.
    bool on = RectOnScreen(score, detail);
    Check("fix1-hud-score-onscreen", on, detail);
    on = RectOnScreen(lives, detail);
    Check("fix1-hud-lives-onscreen", on, detail);
}

// The expected scores are running totals: 1 for a plain head, 1 + 50 = 51, then 51 + 6 = 57 and 57
// + 8 = 65 for the two combos. A missed cut therefore fails the later score checks as well, and a
// new step in the middle shifts the totals after it.
eng::Routine TestRunner::PhaseSlicing() {
    GameManager* gm = _gm;
    UIManager* ui = gm->UI;
    SliceEffects* fx = gm->Effects;

    co_await ForcedHead("hobrun");
    co_await StandardSwipe();
    Check("T1-slice-normal-+1", gm->Score() == 1, "score=" + Int(gm->Score()) + " sliced=" + Int(gm->SlicedCount()));
    Check("v2-juice-normal-head",
          gm->Assets().LastJuiceHeadId() == "hobrun" &&
              SameColor(gm->Assets().LastJuiceColor(), gm->Assets().JuiceColor("hobrun")),
          "juiceHead=" + gm->Assets().LastJuiceHeadId() + " color=" + ColorText(gm->Assets().LastJuiceColor()));
    // Counted before the next head is cut, since further halves would add to the two expected
    // here.
    const size_t halves = GetScene()->FindAll<HalfPiece>().size();
    Check("v2-halves-3d", halves == 2, "halves=" + Int(static_cast<long long>(halves)) + " (two 3D hemisphere halves)");

    co_await ForcedHead("ruvo");
    co_await StandardSwipe();
    Check("T2-slice-ruvo-+50", gm->Score() == 51, "score=" + Int(gm->Score()) + " (expected 51)");
    // Without an effects object the count is -1, which fails the check and shows the cause in the
    // detail.
    const int ruvoCount = fx ? fx->RuvoEffectCount() : -1;
    Check("v2-ruvo-effect-shown", gm->RuvoEffectShown() && ruvoCount > 0,
          "ruvoFx=" + Bool(gm->RuvoEffectShown()) + " count=" + Int(ruvoCount));
    Check("v2-ruvo-banner", ui->RuvoBannerShown(), "ruvoBanner=" + Bool(ui->RuvoBannerShown()));
    Check("v2-ruvo-juice-combined",
          gm->Assets().LastJuiceHeadId() == "ruvo" &&
              SameColor(gm->Assets().LastJuiceColor(), gm->Assets().JuiceColor("ruvo")),
          "juiceHead=" + gm->Assets().LastJuiceHeadId() + " (gold burst + juice both fire)");
    // These counts cover what is alive at this moment, so they are read before any further wait.
    // The rings are only reported.
    const int particles = fx ? fx->ActiveParticleCount() : -1;
    const int rings = fx ? fx->ActiveRingCount() : -1;
    Check("v2-ruvo-particles", particles > 0, "particles=" + Int(particles) + " rings=" + Int(rings));

    // (named first: braced lists inside a co_await expression trip the compiler)
    std::vector<std::string> row3 = {"ufrid", "kesh", "fasquel"};
    // All three places lie between -2.5 and 2.5 at height 0, so one standard swipe crosses the
    // whole row and can count as a combo.
    std::vector<float> xs3 = {-1.2f, 0.f, 1.2f};
    co_await Row(std::move(row3), std::move(xs3));
    co_await StandardSwipe();
    Check("T3a-combo-3-+6", gm->Score() == 57,
          "score=" + Int(gm->Score()) + " (expected 57) comboShown=" + Bool(gm->ComboShown()) +
              " lastCombo=" + Int(gm->LastComboCount()) + "/+" + Int(gm->LastComboBonus()));

    std::vector<std::string> row4 = {"abrix", "palik", "jelko", "wardu"};
    std::vector<float> xs4 = {-1.8f, -0.6f, 0.6f, 1.8f};
    co_await Row(std::move(row4), std::move(xs4));
    co_await StandardSwipe();
    // Four heads in one stroke are expected to add 8, two for each head, as the three before them
    // added 6.
    Check("T3b-combo-4-+8", gm->Score() == 65, "score=" + Int(gm->Score()) + " (expected 65)");
}

// Feeds the blade through its test queue, where the other phases call SimulateSwipe. Down, move
// and up are queued separately, so the tip and trail can be examined while a stroke is still held.
eng::Routine TestRunner::PhaseBlade() {
    GameManager* gm = _gm;
    BladeController* blade = gm->Blade;
    gm->StartGame();
    co_await WaitFrames(2);
    // A published controller always has its blade; the three details keep their form for one without.
    Check("blade-object-active", blade && blade->GetNode()->ActiveInHierarchy(),
          blade ? "activeInHierarchy=" + Bool(blade->GetNode()->ActiveInHierarchy()) : "null-blade");
    Check("blade-tip-is-child", blade && blade->TipIsSeparateChild(),
          "TipIsSeparateChild=" + (blade ? Bool(blade->TipIsSeparateChild()) : std::string("?")));
    Check("blade-tip-inactive-at-rest", blade && !blade->TipActive(),
          "TipActive=" + (blade ? Bool(blade->TipActive()) : std::string("?")));

    co_await ForcedHead("hobrun");
    // The cut is judged by the change in score, so the check doesn't depend on what was scored
    // earlier.
    const int before = gm->Score();
    blade->EnqueueTestStroke({{-2.5f, 0.f}, {0.f, 0.f}, {2.5f, 0.f}});
    // A queued stroke isn't finished when the call returns; the frames give the blade time to work
    // through its three points.
    co_await WaitFrames(6);
    Check("blade-update-queue-slices", gm->Score() == before + 1,
          "score=" + Int(gm->Score()) + " before=" + Int(before));

    co_await ForcedHead("ufrid");
    // The stroke is left open here and ends only with EnqueueTestUp, after the readings below.
    blade->EnqueueTestDown({-2.f, 0.f});
    co_await WaitFrames(2);
    blade->EnqueueTestMove({0.f, 0.f});
    co_await WaitFrames(3);
    // The readings are taken together, with no wait between them, so they describe one moment of
    // the stroke.
    const bool tip = blade->TipActive();
    const bool emitting = blade->TrailEmitting();
    const int segments = blade->TrailSegmentCount();
    const int haloSegments = blade->TrailHaloSegmentCount();
    const bool glow = blade->GlowActive();
    Check("blade-midstroke-tip-active", tip, "TipActive=" + Bool(tip));
    Check("blade-midstroke-trail-emitting", emitting, "TrailEmitting=" + Bool(emitting));
    Check("blade-midstroke-trail-segments", segments > 0, "segments=" + Int(segments));
    Check("v2-blade-halo-segments", haloSegments > 0, "haloSegments=" + Int(haloSegments));
    Check("blade-midstroke-glow-active", glow, "GlowActive=" + Bool(glow));

    blade->EnqueueTestUp();
    co_await WaitFrames(2);
    Check("blade-tip-hidden-after-up", !blade->TipActive(), "TipActive=" + Bool(blade->TipActive()));
    const float life = blade->TrailLifeSeconds();
    const int pool = blade->TrailPoolSize();
    // The pool test asks for at least 60 segments.
    Check("trail-life-pool-values", life >= 0.9f && pool > 59, "life=" + Num(life) + " pool=" + Int(pool));

    // A second stroke with pauses between its points gives the next two checks a fresh trail.
    blade->EnqueueTestDown({-2.f, 0.f});
    co_await WaitFrames(2);
    blade->EnqueueTestMove({0.f, 0.f});
    co_await WaitFrames(2);
    blade->EnqueueTestMove({2.f, 0.f});
    co_await WaitFrames(2);
    blade->EnqueueTestUp();
    // Three frames are enough for the release to be handled but far shorter than the trail's life
    // of at least 0.9 seconds.
    co_await WaitFrames(3);
    const int persisting = blade->TrailSegmentCount();
    Check("trail-persists-after-up", persisting > 0,
          "segments=" + Int(persisting) + " (must survive HandleUp, fade on own)");

    // Must exceed the trail's life. If that life is raised to 2 seconds or more, this wait has to
    // grow with it.
    co_await eng::WaitRealSeconds(2.f);
    co_await WaitFrames(3);
    const int left = blade->TrailSegmentCount();
    Check("trail-expires-after-life", left == 0, "segments=" + Int(left) + " (must fade out after life)");
    Check(
        "background-rich", gm->Dressing().RichBackgroundBuilt() && gm->Dressing().BackgroundTexturePixels() > 511,
        "built=" + Bool(gm->Dressing().RichBackgroundBuilt()) + " px=" + Int(gm->Dressing().BackgroundTexturePixels()));
    Check("background-mist", gm->Dressing().MistLayerCount() == 3,
          "mistLayers=" + Int(gm->Dressing().MistLayerCount()));
}

// Counts the lives down with heads that are never cut: 3 to 2 with the game still on, then to 0
// and game over.
eng::Routine TestRunner::PhaseMisses() {
    GameManager* gm = _gm;
    gm->StartGame();
    co_await WaitFrames(2);
    co_await FallingHead();
    Check("T4a-miss-minus-1-life", gm->Lives() == 2 && gm->CurrentState == State::Playing,
          "lives=" + Int(gm->Lives()) + " state=" + StateName(gm->CurrentState));
    // Two more misses without a check between them; only the end state is of interest.
    co_await FallingHead();
    co_await FallingHead();
    Check("T4b-3-misses-gameover", gm->Lives() == 0 && gm->CurrentState == State::Over,
          "lives=" + Int(gm->Lives()) + " state=" + StateName(gm->CurrentState));
    // This is a reference into the controller, so it is used up before the next StartGame.
    const std::string& payload = gm->LastStatsPayload();
    // Looks for literal pieces of the JSON text, quotes included, so even a space after a colon in
    // the payload would fail the check. For maxCombo and durationSec only the key is tested, as
    // their values vary.
    const auto has = [&payload](const char* piece) { return payload.find(piece) != std::string::npos; };
    Check("v2-stats-miss-end",
          gm->LastStatsEndReason() == "misses" && has("\"game\":\"tarrowick\"") && has("\"endReason\":\"misses\"") &&
              has("\"build\":\"v2\"") && has("\"maxCombo\":") && has("\"durationSec\":") &&
              (has("\"platform\":\"web\"") || has("\"platform\":\"apk\"")),
          "payload=" + payload);
    // Checks the reset after a finished game and also leaves a running one, which PhaseBomb plays
    // in without starting its own.
    gm->StartGame();
    co_await WaitFrames(2);
    Check("restart-resets", gm->Score() == 0 && gm->Lives() == 3 && gm->CurrentState == State::Playing,
          "score=" + Int(gm->Score()) + " lives=" + Int(gm->Lives()));
}

// Cuts a bomb in the game PhaseMisses left running, and compares score and stats with values taken
// before the swipe.
eng::Routine TestRunner::PhaseBomb() {
    GameManager* gm = _gm;
    SliceEffects* fx = gm->Effects;
    eng::Ref<Sliceable> bomb = gm->Spawner->SpawnBomb({0.f, 0.f}, {0.f, 1.f});
    co_await WaitFrames(2);
    // The reference is resolved only after the wait. If the bomb is gone by then, a failure is
    // recorded in place of reading a missing object.
    if (Sliceable* b = bomb.Get()) {
        eng::Node* n = b->GetNode();
        // The medallion and the spark are looked up by path, so they must remain children of
        // Front.
        const bool front = n->FindChild("Front") && n->FindChild("Front/Medallion") && n->FindChild("Front/Spark");
        Check("v2-bomb-3d-parts", front && std::fabs(n->LocalScale.x - 1.95f) < 0.01f,
              "front=" + Bool(front) + " scale=" + Fixed(n->LocalScale.x, 2));
    } else {
        Check("v2-bomb-3d-parts", false, "?");
    }
    // Taken before the swipe: the cut must add exactly one stats post and leave the score as it
    // was.
    const int postsBefore = gm->StatsPostCount();
    const int scoreBefore = gm->Score();
    TryScreenshot("bomb");
    gm->Blade->SimulateSwipe({-2.5f, 0.f}, {2.5f, 0.f});
    co_await WaitFrames(3);
    Check("T5-bomb-instant-gameover", gm->CurrentState == State::Over, "state=" + StateName(gm->CurrentState));
    Check("T5-bomb-score-frozen", gm->Score() == scoreBefore,
          "score=" + Int(gm->Score()) + " before=" + Int(scoreBefore));
    Check("T5-bomb-explosion", gm->ExplosionShown(), "explosionShown=" + Bool(gm->ExplosionShown()));
    const int bombCount = fx ? fx->BombEffectCount() : -1;
    Check("v2-bomb-effect-shown", gm->BombEffectShown() && bombCount > 0,
          "bombFx=" + Bool(gm->BombEffectShown()) + " count=" + Int(bombCount));
    // Read three frames after the cut, while the burst is still alive.
    const int particles = fx ? fx->ActiveParticleCount() : -1;
    const int rings = fx ? fx->ActiveRingCount() : -1;
    Check("v2-bomb-particles-rings", particles > 20 && rings > 0,
          "particles=" + Int(particles) + " rings=" + Int(rings));
    // Both flags stay false without an effects object, which fails the check cleanly.
    const bool shake = fx && fx->ShakeTriggered(), flash = fx && fx->FlashTriggered();
    Check("v2-bomb-shake-flash", shake && flash, "shake=" + Bool(shake) + " flash=" + Bool(flash));
    const std::string& payload = gm->LastStatsPayload();
    // The "zh" piece relies on the language still being Chinese at this point of the run.
    Check("v2-stats-bomb-end",
          gm->StatsPostCount() == postsBefore + 1 && gm->LastStatsEndReason() == "bomb" &&
              payload.find("\"endReason\":\"bomb\"") != std::string::npos &&
              payload.find("\"lang\":\"zh\"") != std::string::npos,
          "count=" + Int(gm->StatsPostCount()) + " before=" + Int(postsBefore) + " payload=" + payload);
}

// Tests the life regained at 100 points from both sides of the limit. The score is set to 99 so
// that one plain head, worth 1, crosses the mark.
eng::Routine TestRunner::PhaseLives() {
    GameManager* gm = _gm;
    gm->StartGame();
    co_await WaitFrames(2);
    gm->TestSetScore(99);
    // With three lives already there, the crossing must not add a fourth.
    gm->TestSetLives(3);
    co_await ForcedHead("bilzo");
    co_await StandardSwipe();
    Check("T6a-cross100-at3-stays3", gm->Score() == 100 && gm->Lives() == 3,
          "score=" + Int(gm->Score()) + " lives=" + Int(gm->Lives()));
    // The score goes back to 99 so the mark is crossed again, this time with a life to regain: 2
    // becomes 3.
    gm->TestSetScore(99);
    gm->TestSetLives(2);
    co_await ForcedHead("jelko");
    co_await StandardSwipe();
    Check("T6b-cross100-2to3", gm->Score() == 100 && gm->Lives() == 3,
          "score=" + Int(gm->Score()) + " lives=" + Int(gm->Lives()) + " restoreShown=" + Bool(gm->LifeRestoreShown()));
}

eng::Routine TestRunner::PhasePauseAudio() {
    GameManager* gm = _gm;
    AudioManager* audio = gm->Audio;
    gm->StartGame();
    co_await WaitFrames(2);
    gm->PauseToggle();
    // Waits by frames work here because they still pass while the time scale is 0.
    co_await WaitFrames(2);
    Check("pause-works", gm->CurrentState == State::Paused && NearlyEqual(eng::Time::TimeScale(), 0.f),
          "state=" + StateName(gm->CurrentState) + " timeScale=" + Num(eng::Time::TimeScale()));
    gm->ResumeGame();
    co_await WaitFrames(2);
    Check("resume-works", gm->CurrentState == State::Playing && NearlyEqual(eng::Time::TimeScale(), 1.f),
          "state=" + StateName(gm->CurrentState) + " timeScale=" + Num(eng::Time::TimeScale()));
    // ToggleMute flips whatever is set, so this pair of checks needs the unmuted state made by
    // StartFromKnownState.
    audio->ToggleMute();
    co_await WaitFrames(1);
    Check("mute-works", NearlyEqual(eng::AudioListener::Volume(), 0.f),
          "listenerVolume=" + Num(eng::AudioListener::Volume()));
    audio->ToggleMute();
    co_await WaitFrames(1);
    Check("unmute-works", NearlyEqual(eng::AudioListener::Volume(), 1.f),
          "listenerVolume=" + Num(eng::AudioListener::Volume()));
    Check("bgm-playing", audio->IsBgmPlaying() && audio->BgmClipAssigned(),
          "playing=" + Bool(audio->IsBgmPlaying()) + " clip=" + Bool(audio->BgmClipAssigned()) +
              " track=" + audio->CurrentTrackName());
    // Kept as a copy, so the old name is still there to compare after the track has changed.
    const std::string was = audio->CurrentTrackName();
    audio->NextTrack();
    co_await WaitFrames(2);
    Check("bgm-next", audio->CurrentTrackName() != was, "was=" + was + " now=" + audio->CurrentTrackName());
    audio->SetVolume(0.3f);
    co_await WaitFrames(1);
    Check("bgm-volume", std::fabs(audio->BgmVolume() - 0.3f) < 0.01f, "bgmVolume=" + Num(audio->BgmVolume()));
    // Ends the 0.3 trial; the player's own stored volume comes back in RestoreStoredSettings.
    audio->SetVolume(0.7f);
}

// Gathers every missing key and wrong text before checking, so one failed line names them all.
eng::Routine TestRunner::PhaseLanguages() {
    GameManager* gm = _gm;
    UIManager* ui = gm->UI;
    std::string missing;
    for (const auto& key : SloganKeys())
        if (!Strings::HasAllLanguages(key)) missing += key + " ";
    Check("lang-slogans-3lang", missing.empty(),
          missing.empty() ? "18/18 slogan keys present in zh/hant/en" : "missing: " + missing);
    std::string mismatches;
    // English comes last and stays selected, so RunAll sets Chinese again afterwards.
    for (int lang : {Strings::ZH, Strings::HANT, Strings::EN}) {
        gm->SetLanguage(lang);
        co_await WaitFrames(2);
        // A text object that is absent reads as "null" here and so shows up as a mismatch.
        const std::string title = TextOf(ui->TitleText.Get());
        const std::string motto = TextOf(ui->MottoText.Get());
        if (title != Strings::Get(lang, "title")) mismatches += "title lang" + Int(lang) + "='" + title + "' ";
        if (motto != Strings::Get(lang, "motto")) mismatches += "motto lang" + Int(lang) + " ";
    }
    Check("lang-ui-texts", mismatches.empty(),
          mismatches.empty() ? "title+motto match table in all 3 langs" : mismatches);
}

// Plays whole games with natural spawning at four times normal speed, cutting most heads and never
// aiming at a bomb. A game can end through misses, through a bomb caught by a swipe meant for a
// neighbour, or at the time limit.
eng::Routine TestRunner::RunAutoPlay(int games) {
    GameManager* gm = _gm;
    Spawner* sp = gm->Spawner;
    // The cutting decisions have their own fixed seed, so they draw nothing from the game's shared
    // random source.
    eng::Rng rng(12345);
    sp->NaturalSpawningEnabled = true;
    eng::Time::SetTimeScale(4.f);
    for (int g = 1; g <= games; ++g) {
        gm->StartGame();
        // The longest gap and the highest number in flight must belong to this game alone, since
        // the checks below judge each game separately.
        gm->TestResetStats();
        float gameTime = 0.f;
        int glutSamples = 0, samples = 0;
        bool timeout = false;
        // TotalSpawns keeps counting across games; the difference gives this game's share.
        const int startSpawns = sp->TotalSpawns();
        while (gm->CurrentState == State::Playing) {
            co_await WaitFrames(6);
            ++samples;
            // An estimate, not a measurement: six frames at 60 per second and four times speed are
            // 6 * 4 / 60 = 0.4 seconds.
            gameTime += 0.4f;
            // Only reported in the summary; the no-glut check uses MaxSimultaneous, which doesn't
            // depend on when a sample falls.
            if (sp->ActiveCount() > 6) ++glutSamples;
            // The objects in flight, copied into a list the runner keeps (the cuts below walk the spawner's own).
            _autoTargets.assign(sp->SnapshotActiveInto().begin(), sp->SnapshotActiveInto().end());
            for (const auto& ref : _autoTargets) {
                // Looked up anew for each entry, because an earlier swipe in this round may
                // already have cut or removed the object.
                Sliceable* s = ref.Get();
                if (!s || s->IsSliced() || s->IsBomb) continue;
                // The chance is rolled again each round, so a head that stays in flight for three
                // rounds escapes with 0.3 * 0.3 * 0.3, about 3 percent.
                if (rng.NextDouble() < 0.7) {
                    const glm::vec3 p = s->GetNode()->Position();
                    // The swipe is 2.2 wide and centred on the head, so it can also catch what
                    // flies beside it.
                    gm->Blade->SimulateSwipe({p.x - 1.1f, p.y}, {p.x + 1.1f, p.y});
                }
            }
            // Reached after about 300 rounds of 0.4 seconds, this keeps a game that won't end from
            // holding up the run.
            if (gameTime > 120.f) {
                timeout = true;
                gm->TestForceGameOver();
            }
        }
        co_await WaitFrames(2);
        std::string summary = "game=" + Int(g) + " score=" + Int(gm->Score()) + " lives=" + Int(gm->Lives()) +
                              " sliced=" + Int(gm->SlicedCount()) + " spawns=" + Int(sp->TotalSpawns() - startSpawns) +
                              " maxSimultaneous=" + Int(gm->MaxSimultaneous()) +
                              " maxEmptyGap=" + Fixed(gm->MaxEmptyGap(), 2) + "s glutSamples=" + Int(glutSamples) +
                              "/" + Int(samples) + " duration~" + Fixed(gameTime, 0) + "s";
        // Marks a game that was ended by force, which the state alone wouldn't show.
        if (timeout) summary += " TIMEOUT-FORCED";
        eng::Log::Info("TRWTEST AUTOPLAY " + summary);
        // Added straight to the lines, so it appears in the results file without counting as a
        // check.
        _lines.push_back("AUTOPLAY " + summary);
        const std::string n = Int(g);
        Check("T7-autoplay-game" + n + "-ended", gm->CurrentState == State::Over, summary);
        Check("T7-autoplay-game" + n + "-no-stall", gm->MaxEmptyGap() < 5.f,
              "maxEmptyGap=" + Fixed(gm->MaxEmptyGap(), 2) + "s (<5s)");
        Check("T7-autoplay-game" + n + "-no-glut", gm->MaxSimultaneous() < 7,
              "maxSimultaneous=" + Int(gm->MaxSimultaneous()) + " (<=6)");
    }
    // Normal speed and no natural spawning have to be back before RunAll goes on to the title
    // screen.
    eng::Time::SetTimeScale(1.f);
    sp->NaturalSpawningEnabled = false;
}

}  // namespace trw
