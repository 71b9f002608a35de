// SelfTest: the eight routines.
#include <array>
#include <string>

#include "audio/AudioManager.h"
#include "blade/BladeController.h"
#include "diagnostics/Format.h"
#include "diagnostics/SelfTest.h"
#include "effects/SliceEffects.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "flying/Sliceable.h"
#include "flying/Spawner.h"
#include "game/GameManager.h"
#include "game/HeadAssets.h"
#include "game/SceneDressing.h"
#include "stats/WebGLBridge.h"
#include "ui/Strings.h"
#include "ui/UIManager.h"

namespace trw {

using namespace diag;
using State = GameManager::State;

namespace {
// Run looks up each key in every language. Its passing text says "18/18" literally, so a key added
// or removed here needs that text changed too.
const char* const SloganKeyList[] = {"boom_ruvo",      "boom_demla",  "shout_hobrun", "shout_corvath", "shout_ostravin",
                                     "shout_fonwi",    "shout_murto", "shout_gurno",  "shout_ufrid",   "shout_kesh",
                                     "shout_fasquel",  "shout_abrix", "shout_palik",  "shout_jelko",   "shout_wardu",
                                     "shout_tazmerel", "shout_bilzo", "shout_nebrosk"};

// -1 tells a game without an effects object from one that has no particles at the moment.
std::string ParticleCount(const GameManager* gm) {
    return gm->Effects ? Int(gm->Effects->ActiveParticleCount()) : "-1";
}
std::string RingCount(const GameManager* gm) {
    return gm->Effects ? Int(gm->Effects->ActiveRingCount()) : "-1";
}
}  // namespace

// The steps build on each other: the score runs on from one cut to the next (1, 51, 57) until the
// bomb ends the game, so moving or adding a cut changes the expected numbers after it. Each
// spawning step clears the field first, so that LiveCenter averages only its own heads.
eng::Routine SelfTest::Run(bool shotBomb) {
    co_await CommonStart();
    GameManager* gm = _gm;
    if (!gm) co_return;
    Spawner* sp = gm->Spawner;

    WebGLBridge::Log("selftest starting");
    gm->StartGame();
    // A head spawned by the game itself would shift the swipe's centre or add points, and the
    // exact scores below would no longer hold.
    sp->NaturalSpawningEnabled = false;
    co_await WaitFrames(2);

    sp->ClearAll();
    sp->ForceSpawnHead("hobrun", {0.f, 0.f}, {0.f, 2.f});
    co_await Cut();
    Check("slice-normal-+1", gm->Score() == 1, "score=" + Int(gm->Score()) + " (expected 1)");

    // The 1 from the first cut plus 50 for this head gives 51.
    sp->ClearAll();
    sp->ForceSpawnHead("ruvo", {0.f, 0.f}, {0.f, 2.f});
    co_await Cut();
    Check("slice-ruvo-+50", gm->Score() == 51, "score=" + Int(gm->Score()) + " (expected 51)");
    WebGLBridge::Log("v2-effect ruvoFx=" + Bool(gm->RuvoEffectShown()) +
                     " ruvoBanner=" + Bool(gm->UI->RuvoBannerShown()) + " juice=" + gm->Assets().LastJuiceHeadId() +
                     " particles=" + ParticleCount(gm));

    // Three heads 1.2 apart have their centre at x 0, and the swipe runs from -2.5 to 2.5, so one
    // stroke crosses all of them. It must add 6 to the 51 already there.
    sp->ClearAll();
    sp->ForceSpawnHead("ufrid", {-1.2f, 0.f}, {0.f, 1.f});
    sp->ForceSpawnHead("kesh", {0.f, 0.f}, {0.f, 1.f});
    sp->ForceSpawnHead("fasquel", {1.2f, 0.f}, {0.f, 1.f});
    co_await Cut();
    Check("combo-3-+6", gm->Score() == 57,
          "score=" + Int(gm->Score()) + " (expected 57) comboShown=" + Bool(gm->ComboShown()));

    sp->ClearAll();
    sp->SpawnBomb({0.f, 0.f}, {0.f, 1.f});
    co_await WaitFrames(2);
    // The bomb stays uncut for 1.2 seconds longer here, during which it moves on and may leave the
    // field; that is why it is looked up again below.
    if (shotBomb) co_await WaitReal(1.2f);

    eng::Ref<Sliceable> bomb;
    for (const auto& ref : sp->SnapshotActive())
        if (Sliceable* s = ref.Get(); s && s->IsBomb) bomb = s;
    // If the bomb is gone, a fresh one takes its place, so the game-over check does not fail
    // merely because there was nothing to cut.
    if (!bomb) {
        bomb = sp->SpawnBomb({0.f, 0.f}, {0.f, 1.f});
        co_await WaitFrames(2);
    }
    // Taken before the swipe, since the check below requires that cutting the bomb leaves the
    // score as it was.
    const int before = gm->Score();
    if (Sliceable* b = bomb.Get()) {
        // The swipe is aimed at where the bomb is now, not where it was spawned, because it has
        // been moving during the waits.
        const glm::vec3 p = b->GetNode()->Position();
        gm->Blade->SimulateSwipe({p.x - 2.5f, p.y}, {p.x + 2.5f, p.y});
    }
    co_await WaitFrames(3);
    Check("bomb-gameover", gm->CurrentState == State::Over,
          "state=" + StateName(gm->CurrentState) + " explosion=" + Bool(gm->ExplosionShown()));
    Check("bomb-score-frozen", gm->Score() == before, "score=" + Int(gm->Score()) + " before=" + Int(before));
    WebGLBridge::Log("v2-effect bombFx=" + Bool(gm->BombEffectShown()) +
                     " shake=" + Bool(gm->Effects && gm->Effects->ShakeTriggered()) +
                     " flash=" + Bool(gm->Effects && gm->Effects->FlashTriggered()) +
                     " particles=" + ParticleCount(gm) + " rings=" + RingCount(gm));

    gm->StartGame();
    co_await WaitFrames(2);
    // Each round sends one head down from y -5.5 and lets it go uncut, which must cost a life: the
    // new game's 3 lives go to 2, 1 and 0, and the last miss ends the game.
    for (int n = 1; n <= 3; ++n) {
        sp->ClearAll();
        sp->ForceSpawnHead("wardu", {0.f, -5.5f}, {0.f, -2.f});
        // The limit counts game time, adding up the frames' deltas. A head that has not left the
        // field after 3 seconds ends the wait, and the check below then reports the wrong count of
        // lives.
        float summed = 0.f;
        while (sp->ActiveCount() > 0 && summed < 3.f) {
            co_await WaitFrames(1);
            summed += eng::Time::DeltaTime();
        }
        co_await WaitFrames(2);
        WebGLBridge::Log("miss " + Int(n) + " lives=" + Int(gm->Lives()));
    }
    Check("miss-3-gameover", gm->CurrentState == State::Over && gm->Lives() == 0,
          "state=" + StateName(gm->CurrentState) + " lives=" + Int(gm->Lives()));

    gm->StartGame();
    co_await WaitFrames(2);
    // One point short of a hundred with a life missing: the next cut makes 100 and must bring the
    // lives from 2 to 3.
    gm->TestSetScore(99);
    gm->TestSetLives(2);
    sp->ClearAll();
    sp->ForceSpawnHead("bilzo", {0.f, 0.f}, {0.f, 2.f});
    co_await Cut();
    Check("restore-100-2to3", gm->Score() == 100 && gm->Lives() == 3,
          "score=" + Int(gm->Score()) + " lives=" + Int(gm->Lives()));

    // The same step at the next hundred, but with all lives in hand: 199 becomes 200 and the lives
    // must stay at 3 and not rise to 4.
    gm->TestSetScore(199);
    gm->TestSetLives(3);
    sp->ClearAll();
    sp->ForceSpawnHead("jelko", {0.f, 0.f}, {0.f, 2.f});
    co_await Cut();
    Check("restore-200-stays3", gm->Score() == 200 && gm->Lives() == 3,
          "score=" + Int(gm->Score()) + " lives=" + Int(gm->Lives()));

    // Starts over from a score of 200, so a score carried into the new game would show.
    gm->StartGame();
    co_await WaitFrames(2);
    Check("restart-resets", gm->Score() == 0 && gm->Lives() == 3 && gm->CurrentState == State::Playing,
          "score=" + Int(gm->Score()) + " lives=" + Int(gm->Lives()) + " state=" + StateName(gm->CurrentState));

    // Gathers the failing keys and does not stop at the first, so the report names all of them at
    // once.
    std::string missing;
    for (const char* key : SloganKeyList)
        if (!Strings::HasAllLanguages(key)) missing += std::string(key) + " ";
    Check("slogans-3lang", missing.empty(), missing.empty() ? "18/18 keys x 3 langs" : "missing: " + missing);
    Check("heads-18", gm->Assets().HeadSpriteCount() == 18, "sprites=" + Int(gm->Assets().HeadSpriteCount()));
    AudioManager* audio = gm->Audio;
    // Whether music is playing is only reported, not required, as a browser may hold sound back
    // until the user's first input.
    Check("bgm-6tracks", audio->TrackCount() == 6 && audio->BgmClipAssigned(),
          "tracks=" + Int(audio->TrackCount()) + " clip=" + Bool(audio->BgmClipAssigned()) +
              " playing=" + Bool(audio->IsBgmPlaying()) + " (autoplay policy may defer play until input)");
    const eng::Font* font = gm->UI->LoadedFont().get();
    Check("font-loaded", font != nullptr, "font=" + (font ? font->Name() : std::string("null")));

    // Spawning and the title screen are put back before the report, because without
    // --exit-when-done the game goes on running after it.
    sp->NaturalSpawningEnabled = true;
    gm->QuitToTitle();
    co_await WaitFrames(2);
    WriteResultsBlock("TARROWICK SELFTEST", "selftest");
}

// Tests the path Run does not use: the stroke is queued on the blade and taken up over the
// following frames, where Run calls SimulateSwipe directly.
eng::Routine SelfTest::RunInputCheck() {
    co_await CommonStart();
    GameManager* gm = _gm;
    if (!gm) co_return;
    Spawner* sp = gm->Spawner;
    BladeController* blade = gm->Blade;

    WebGLBridge::Log("inputcheck starting");
    Check("blade-object-active", blade && blade->GetNode()->ActiveInHierarchy(),
          blade ? "activeInHierarchy=" + Bool(blade->GetNode()->ActiveInHierarchy()) : "null-blade");
    Check("blade-tip-is-child", blade && blade->TipIsSeparateChild(),
          blade ? "TipIsSeparateChild=" + Bool(blade->TipIsSeparateChild()) : "TipIsSeparateChild=?");

    gm->StartGame();
    sp->NaturalSpawningEnabled = false;
    co_await WaitFrames(2);
    sp->ClearAll();
    sp->ForceSpawnHead("hobrun", {0.f, 0.f}, {0.f, 2.f});
    co_await WaitFrames(2);
    const int before = gm->Score();
    // Three points on one line through the origin, where the head was spawned two frames earlier,
    // so the stroke crosses it and must add exactly one point.
    blade->EnqueueTestStroke({{-2.5f, 0.f}, {0.f, 0.f}, {2.5f, 0.f}});
    co_await WaitFrames(8);
    Check("update-queue-slices", gm->Score() == before + 1, "score=" + Int(gm->Score()) + " before=" + Int(before));
    // Needs both the built flag and a texture of at least 512 pixels; the number of mist layers is
    // only reported.
    Check("background-rich", gm->Dressing().RichBackgroundBuilt() && gm->Dressing().BackgroundTexturePixels() >= 512,
          "built=" + Bool(gm->Dressing().RichBackgroundBuilt()) +
              " px=" + Int(gm->Dressing().BackgroundTexturePixels()) + " mist=" + Int(gm->Dressing().MistLayerCount()));

    sp->NaturalSpawningEnabled = true;
    gm->QuitToTitle();
    WriteResultsBlock("TARROWICK INPUTCHECK", "inputcheck");
}

// Only the kind "bomb" is told apart: it spawns a bomb and ignores headId. With any other kind
// headId alone decides what is cut, so "ruvo" without a head still shows hobrun. Both strings are
// taken by value because the coroutine goes on using them after StartByName's own copies are gone.
eng::Routine SelfTest::RunEffectShot(std::string kind, std::string headId) {
    co_await CommonStart();
    GameManager* gm = _gm;
    if (!gm) co_return;
    Spawner* sp = gm->Spawner;

    WebGLBridge::Log("effectshot starting kind=" + kind + " head=" + headId);
    gm->StartGame();
    sp->NaturalSpawningEnabled = false;
    co_await WaitFrames(2);
    sp->ClearAll();
    const bool bomb = kind == "bomb";
    if (bomb)
        sp->SpawnBomb({0.f, 0.f}, {0.f, 1.f});
    else
        sp->ForceSpawnHead(headId, {0.f, 0.f}, {0.f, 2.f});
    co_await WaitFrames(2);
    // A plain pointer, so it is used up before the next wait; once frames have run, the item may
    // no longer exist.
    Sliceable* target = nullptr;
    for (const auto& ref : sp->SnapshotActive())
        if (Sliceable* s = ref.Get(); s && !s->IsSliced()) target = s;
    if (target) {
        const glm::vec3 p = target->GetNode()->Position();
        gm->Blade->SimulateSwipe({p.x - 2.5f, p.y}, {p.x + 2.5f, p.y});
    }
    // The cut's effects get a moment to appear before the clock stops; freezing at once would hold
    // a picture with little of them in it.
    co_await WaitReal(0.05f);
    eng::Time::SetTimeScale(0.f);
    if (gm->Effects) gm->Effects->SetHoldEffects(true);
    gm->UI->HoldBanners = true;
    // Cutting the bomb ends the game, and the game-over panel would lie over the explosion.
    if (bomb) {
        if (eng::Node* panel = gm->UI->GameOverPanel.Get()) panel->SetActive(false);
    }
    WebGLBridge::Log("effectshot kind=" + kind + " ruvoFx=" + Bool(gm->RuvoEffectShown()) +
                     " bombFx=" + Bool(gm->BombEffectShown()) + " juice=" + gm->Assets().LastJuiceHeadId() +
                     " particles=" + ParticleCount(gm) + " rings=" + RingCount(gm) + " score=" + Int(gm->Score()) +
                     " state=" + StateName(gm->CurrentState));
    // Repeats for ever, so a watcher that starts late still finds the marker. The wait counts real
    // seconds and so runs on with the time scale at 0.
    for (;;) {
        WebGLBridge::WriteMarker("TRWEFFECTSHOT-READY kind=" + kind + " score=" + Int(gm->Score()));
        co_await WaitReal(0.5f);
    }
}

eng::Routine SelfTest::RunBombFlight() {
    co_await CommonStart();
    GameManager* gm = _gm;
    if (!gm) co_return;
    Spawner* sp = gm->Spawner;
    gm->StartGame();
    sp->NaturalSpawningEnabled = false;
    co_await WaitFrames(2);
    sp->ClearAll();
    sp->SpawnBomb({0.9f, -2.f}, {0.f, 8.f});
    sp->ForceSpawnHead("corvath", {-2.2f, -3.f}, {0.f, 8.f});
    sp->ForceSpawnHead("bilzo", {2.6f, -3.5f}, {0.f, 8.f});
    // The clock is stopped only after the bomb and heads have had 0.55 seconds to fly; stopped
    // earlier, they would still be near their starting points.
    co_await WaitReal(0.55f);
    eng::Time::SetTimeScale(0.f);
    WebGLBridge::Log("bombflight bomb+heads mid-flight, timeScale=0");
    for (;;) {
        WebGLBridge::WriteMarker("TRWBOMBFLIGHT-READY");
        co_await WaitReal(0.5f);
    }
}

// Unlike the other picture routines, this one leaves spawning on and the clock running. The two
// lines are read once after 2 seconds, and the marker repeats that reading even if the game shows
// others later.
eng::Routine SelfTest::RunBgShot() {
    co_await CommonStart();
    GameManager* gm = _gm;
    if (!gm) co_return;
    gm->StartGame();
    co_await WaitReal(2.f);
    const std::string l1 = gm->Dressing().BackgroundLine1Text();
    const std::string l2 = gm->Dressing().BackgroundLine2Text();
    WebGLBridge::Log("bgshot lines=[" + l1 + " / " + l2 + "] built=" + Bool(gm->Dressing().BackgroundLinesBuilt()) +
                     " sorting=" + Int(gm->Dressing().BackgroundLineSortingOrder()) +
                     " state=" + StateName(gm->CurrentState) + " score=" + Int(gm->Score()));
    for (;;) {
        WebGLBridge::WriteMarker("TRWBGSHOT-READY lines=" + l1 + "/" + l2);
        co_await WaitReal(0.5f);
    }
}

eng::Routine SelfTest::RunHudCheck() {
    co_await CommonStart();
    GameManager* gm = _gm;
    if (!gm) co_return;
    gm->StartGame();
    co_await WaitFrames(2);
    co_await WaitReal(0.3f);
    WebGLBridge::Log("hudcheck " + gm->UI->HudDebugInfo() + " state=" + StateName(gm->CurrentState) +
                     " score=" + Int(gm->Score()) + " lives=" + Int(gm->Lives()));
    // HudDebugInfo is asked again for each marker, so the marker follows changes in the HUD, while
    // the log line above keeps the first reading.
    for (;;) {
        WebGLBridge::WriteMarker("TRWHUDCHECK-READY " + gm->UI->HudDebugInfo());
        co_await WaitReal(0.5f);
    }
}

eng::Routine SelfTest::RunSwipeHold() {
    co_await CommonStart();
    GameManager* gm = _gm;
    if (!gm) co_return;
    Spawner* sp = gm->Spawner;
    BladeController* blade = gm->Blade;

    WebGLBridge::Log("swipehold starting");
    // Worked out once and repeated in every marker; it does not follow later changes to the blade.
    const bool bladeOk = blade && blade->GetNode()->ActiveInHierarchy() && blade->TipIsSeparateChild();
    WebGLBridge::Log("swipehold blade-ok=" + Bool(bladeOk));
    gm->StartGame();
    sp->NaturalSpawningEnabled = false;
    co_await WaitFrames(2);
    sp->ClearAll();
    sp->ForceSpawnHead("hobrun", {-1.f, 0.f}, {0.f, 1.f});
    sp->ForceSpawnHead("ufrid", {0.5f, 0.f}, {0.f, 1.f});
    sp->ForceSpawnHead("kesh", {1.5f, 0.5f}, {0.f, 1.f});
    co_await WaitFrames(2);
    // A press with no release anywhere in this routine, so the stroke stays open. The frames
    // between press and move let the blade handle them apart.
    blade->EnqueueTestDown({-2.2f, 0.2f});
    co_await WaitFrames(2);
    // Goes from x -2.2 to 0 at height 0.2, past the head spawned at x -1, so the state logged next
    // is that of a stroke under way.
    blade->EnqueueTestMove({0.f, 0.2f});
    co_await WaitFrames(3);
    WebGLBridge::Log("swipehold mid-stroke tipActive=" + Bool(blade->TipActive()) +
                     " trailEmitting=" + Bool(blade->TrailEmitting()) + " segments=" + Int(blade->TrailSegmentCount()) +
                     " glowActive=" + Bool(blade->GlowActive()) + " slicing=" + Bool(blade->IsSlicing()) +
                     " score=" + Int(gm->Score()));
    WebGLBridge::WriteMarker("TRWSWIPEHOLD-READY blade-ok=" + Bool(bladeOk) + " score=" + Int(gm->Score()));

    // A closed loop of eight points, walked one point a frame by i % 8: i = 7 gives the last point
    // and i = 8 the first again, so the blade never rests.
    const std::array<glm::vec2, 8> path = {glm::vec2{-2.2f, 0.2f}, {-1.f, 0.6f}, {0.f, 0.2f}, {1.f, -0.3f},
                                           {2.2f, 0.2f},           {1.f, 0.6f},  {0.f, 0.2f}, {-1.f, -0.3f}};
    long long i = 0, frames = 0;
    for (;;) {
        // Heads the loop misses can end the game. A new game then needs a new press, placed on the
        // same path point as the move that follows it.
        if (gm->CurrentState == State::Over) {
            gm->StartGame();
            sp->NaturalSpawningEnabled = false;
            blade->EnqueueTestDown(path[static_cast<size_t>(i % 8)]);
        }
        blade->EnqueueTestMove(path[static_cast<size_t>(i % 8)]);
        ++i;
        ++frames;
        // Every 25th frame adds one head if at most two are active, so there is something to cut
        // without the field filling up.
        if (frames % 25 == 0 && sp->ActiveCount() <= 2)
            sp->ForceSpawnHead("fasquel", {eng::Random::Range(-1.5f, 1.5f), -1.f}, {0.f, 2.f});
        if (frames % 30 == 0)
            WebGLBridge::WriteMarker("TRWSWIPEHOLD-READY blade-ok=" + Bool(bladeOk) + " score=" + Int(gm->Score()) +
                                     " frame=" + Int(frames));
        co_await WaitFrames(1);
    }
}

// Nothing here cuts heads or restarts a finished game, so once the game is over the reports go on
// with that state. The wait comes first, which puts the first report half a second after the
// start.
eng::Routine SelfTest::RunAutoStartStatus() {
    co_await CommonStart();
    GameManager* gm = _gm;
    if (!gm) co_return;
    gm->StartGame();
    for (;;) {
        co_await WaitReal(0.5f);
        WebGLBridge::WriteStatus("score=" + Int(gm->Score()) + " lives=" + Int(gm->Lives()) +
                                 " state=" + StateName(gm->CurrentState) + " sliced=" + Int(gm->SlicedCount()) +
                                 " track=" + gm->Audio->CurrentTrackName() +
                                 " bgmPlaying=" + Bool(gm->Audio->IsBgmPlaying()));
    }
}

// A game whose field holds two heads standing still (the clock is stopped, the game is in play), put back two
// seconds after both are cut. Every quarter second it reports, for a browser test driving the real pointer, the heads'
// screen points and of the pause button (drawable pixels, origin top-left, as a page's coordinates run), the frame
// count, and what the blade did.
eng::Routine SelfTest::RunPointerCheck() {
    co_await CommonStart();
    GameManager* gm = _gm;
    if (!gm) co_return;
    Spawner* sp = gm->Spawner;
    BladeController* blade = gm->Blade;
    const std::array<glm::vec2, 2> heads = {glm::vec2{-1.6f, 1.f}, glm::vec2{1.6f, 1.f}};
    gm->StartGame();
    sp->NaturalSpawningEnabled = false;
    co_await WaitFrames(2);
    sp->ClearAll();
    for (glm::vec2 h : heads) sp->ForceSpawnHead("kesh", h, {0.f, 0.f});
    int emptyFor = 0;  // reports in a row that found the field empty
    for (;;) {
        // Refilling and stopping the clock are left out in other states, so that a pause or a game
        // over runs its own course.
        if (gm->CurrentState == State::Playing) {
            // An empty field is filled again after a while, so a stroke still in progress does not cut the new pair.
            emptyFor = sp->ActiveCount() == 0 ? emptyFor + 1 : 0;
            // Eight reports a quarter second apart: the first one to find the field empty counts
            // as 1, so the pair returns between 1.75 and 2 seconds after the last head went.
            if (emptyFor >= 8) {
                for (glm::vec2 h : heads) sp->ForceSpawnHead("kesh", h, {0.f, 0.f});
                emptyFor = 0;
            }
            // Set again in every round of play, so if a resume or a new game starts the clock, the
            // heads stand still again at the next report.
            eng::Time::SetTimeScale(0.f);
        }
        std::string where;
        // The points come from the fixed spawn places and not from live heads, so they are
        // reported even while the field is empty. This holds only because the heads stand still.
        for (glm::vec2 h : heads) {
            // Screen points count y from the bottom, so it is turned round below: at a height of
            // 720, y 500 becomes 220. Without a camera the point is the bottom-left corner,
            // reported as 0,720.
            const eng::Camera* cam = eng::Camera::Main(*GetScene());
            const glm::vec3 p = cam ? cam->WorldToScreenPoint({h.x, h.y, 0.f}) : glm::vec3(0.f);
            if (!where.empty()) where += ';';
            where += Int(static_cast<long long>(p.x));
            where += ',';
            where += Int(static_cast<long long>(eng::Screen::Height() - p.y));
        }
        // Stays "none" when the scene has no such node or the node has no rectangle.
        std::string pause = "none";
        if (eng::Node* n = GetScene()->Find("PauseBtn"))
            if (const eng::RectTransform* rt = eng::RectTransform::Of(n)) {
                const eng::UiRect r = rt->ScreenRect();
                // The button's middle, with y turned round as for the heads: edges at 600 and 660
                // on a 720 high screen give 720 - 630 = 90.
                pause = Int(static_cast<long long>((r.Min.x + r.Max.x) * 0.5f)) + "," +
                        Int(static_cast<long long>(eng::Screen::Height() - (r.Min.y + r.Max.y) * 0.5f));
            }
        WebGLBridge::WriteMarker("TRWPOINTER heads=" + where + " pause=" + pause +
                                 " frame=" + Int(eng::Time::FrameCount()) + " screen=" + Int(eng::Screen::Width()) +
                                 "x" + Int(eng::Screen::Height()) + " state=" + StateName(gm->CurrentState) +
                                 " sliced=" + Int(gm->SlicedCount()) + " inflight=" + Int(sp->ActiveCount()) +
                                 " strokes=" + Int(blade->StrokeId()) + " slicing=" + Bool(blade->IsSlicing()) +
                                 " tip=" + Bool(blade->TipActive()) + " glow=" + Bool(blade->GlowActive()) +
                                 " muted=" + Bool(gm->Audio->Muted()));
        // Must be real time: the clock is stopped during play, and a wait in game time would not
        // end.
        co_await WaitReal(0.25f);
    }
}

}  // namespace trw
