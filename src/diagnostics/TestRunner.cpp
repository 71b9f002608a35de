/*
 * Starts the scripted check run, carries it from first frame to exit code, and supplies the small
 * spawn, swipe and wait steps its phases are written in. Awake launches one coroutine, which finds
 * the game controller, puts the settings into a known state, waits for the assets and then awaits
 * the phases one after another. Results gather in two counters and a list of lines that become the
 * results file. The order matters: the player's settings are saved before anything changes them
 * and restored after the last change.
 */
#include "diagnostics/TestRunner.h"

#include <filesystem>

#include "audio/AudioManager.h"
#include "blade/BladeController.h"
#include "diagnostics/Format.h"
#include "engine/core/Args.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flying/Spawner.h"
#include "game/GameManager.h"
#include "game/HeadAssets.h"
#include "ui/Strings.h"

namespace trw {

using namespace diag;

bool TestRunner::Requested(const std::vector<std::string>& arguments) {
    for (const auto& a : arguments)
        if (a == "-trwtest") return true;
    return false;
}

void TestRunner::Awake() {
    // A filled Arguments list replaces the process's own for the "-trwtest" test only;
    // "--exit-when-done" is read from the process either way.
    const std::vector<std::string>& args = Arguments.empty() ? eng::Args::Current().Raw() : Arguments;
    if (!Requested(args)) return;
    if (eng::Args::Current().Has("--exit-when-done")) ExitWhenDone = true;
    StartRoutine(RunAll());
}

// A failed check is counted and the run goes on. A line reads, for example, "PASS
// T1-slice-normal-+1 :: score=1 sliced=1".
void TestRunner::Check(const std::string& name, bool ok, const std::string& detail) {
    (ok ? _pass : _fail) += 1;
    std::string line = std::string(ok ? "PASS" : "FAIL") + " " + name + " :: " + detail;
    eng::Log::Info("TRWTEST " + line);
    // The move empties the line, so it has to come after the logging.
    _lines.push_back(std::move(line));
}

std::string TestRunner::ResultsText() const {
    std::string text = "TARROWICK EDITOR TESTS\n";
    text += std::string("result: ") + (_fail == 0 ? "ALL PASS" : "FAILURES PRESENT") + "\n";
    text += "pass=" + Int(_pass) + " fail=" + Int(_fail) + "\n";
    // Holds the automatic games' summaries too, so there can be more lines than pass plus fail.
    for (const auto& line : _lines) text += line + "\n";
    return text;
}

void TestRunner::WriteResultsFile() {
    eng::Paths::WriteTextFile(_resultsPath, ResultsText());
}

eng::Routine TestRunner::WaitFrames(int n) {
    // The eng:: prefix is needed: an unqualified call would find this member and recurse.
    for (int i = 0; i < n; ++i) co_await eng::WaitFrames(1);
}

// Gives up silently after capSeconds, leaving the caller's next check to show the failure.
// Unscaled time keeps the cap independent of the game's time scale.
eng::Routine TestRunner::WaitUntilNoActive(float capSeconds) {
    float t = 0.f;
    while (_gm->Spawner->ActiveCount() > 0 && t < capSeconds) {
        co_await eng::WaitFrames(1);
        t += eng::Time::UnscaledDeltaTime();
    }
}

// Leaves the score at 0, not at its former value, so it doesn't belong in the middle of a scored
// game.
float TestRunner::IntervalAt(int score) {
    _gm->TestSetScore(score);
    const float interval = _gm->Spawner->CurrentInterval();
    _gm->TestSetScore(0);
    return interval;
}

bool TestRunner::RectOnScreen(const eng::Text* t, std::string& detail) {
    if (!t) {
        detail = "null-text";
        return false;
    }
    const eng::RectTransform* rt = eng::RectTransform::Of(t->GetNode());
    if (!rt) {
        detail = t->GetNode()->Name() + " has no rectangle layout";
        return false;
    }
    const auto corners = rt->WorldCorners();
    // The bounds start inverted so that the first corner replaces both.
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const auto& c : corners) {
        lo = glm::min(lo, glm::vec2(c));
        hi = glm::max(hi, glm::vec2(c));
    }
    const int w = eng::Screen::Width(), h = eng::Screen::Height();
    detail = t->GetNode()->Name() + " x[" + Fixed(lo.x, 0) + "," + Fixed(hi.x, 0) + "] y[" + Fixed(lo.y, 0) + "," +
             Fixed(hi.y, 0) + "] screen=" + Int(w) + "x" + Int(h);
    // One unit of slack on each side forgives rounding at the screen edge.
    return lo.x >= -1.f && hi.x <= static_cast<float>(w) + 1.f && lo.y >= -1.f && hi.y <= static_cast<float>(h) + 1.f;
}

void TestRunner::SpawnRow(const std::vector<std::string>& ids, const std::vector<float>& xs) {
    // Stops at the end of the shorter list.
    for (size_t i = 0; i < ids.size() && i < xs.size(); ++i)
        _gm->Spawner->ForceSpawnHead(ids[i], {xs[i], 0.f}, {0.f, 1.f});
}

const std::vector<std::string>& TestRunner::SloganKeys() {
    // PhaseLanguages prints "18/18" as fixed text, so a change in the number of keys needs a
    // change there.
    static const std::vector<std::string> keys = {
        "boom_ruvo",   "boom_demla",  "shout_hobrun", "shout_corvath",  "shout_ostravin", "shout_fonwi",
        "shout_murto", "shout_gurno", "shout_ufrid",  "shout_kesh",     "shout_fasquel",  "shout_abrix",
        "shout_palik", "shout_jelko", "shout_wardu",  "shout_tazmerel", "shout_bilzo",    "shout_nebrosk"};
    return keys;
}

void TestRunner::TryScreenshot(const std::string& tag) {
    const std::string file = (std::filesystem::path(eng::Paths::OutputFolder()) / ("shot-" + tag + ".png")).string();
    std::string error;
    // A failed request is only logged as a warning and doesn't count against the run.
    if (!eng::Screenshot::Request(file, &error)) {
        eng::Log::Warning("TRWTEST screenshot failed: " + error);
        return;
    }
    eng::Log::Info("TRWTEST screenshot requested: " + tag + " -> " + file);
}

eng::Routine TestRunner::ForcedHead(const char* id) {
    _gm->Spawner->ForceSpawnHead(id, {0.f, 0.f}, {0.f, 2.f});
    co_await WaitFrames(2);
}

eng::Routine TestRunner::StandardSwipe() {
    _gm->Blade->SimulateSwipe({-2.5f, 0.f}, {2.5f, 0.f});
    co_await WaitFrames(2);
}

// The lists are taken by value so that the coroutine owns them while it is suspended.
eng::Routine TestRunner::Row(std::vector<std::string> ids, std::vector<float> xs) {
    SpawnRow(ids, xs);
    co_await WaitFrames(2);
}

eng::Routine TestRunner::FallingHead() {
    _gm->Spawner->ForceSpawnHead("wardu", {0.f, -5.5f}, {0.f, -2.f});
    co_await WaitUntilNoActive(4.f);
    co_await WaitFrames(2);
}

void TestRunner::StartFromKnownState() {
    // The stored values are read before the calls below, which change language, volume, mute and
    // track.
    _stored.clear();
    for (const auto& [key, isFloat] : {std::pair{"TRW_Best", false}, std::pair{"TRW_Lang", false},
                                       std::pair{"TRW_Vol", true}, std::pair{"TRW_Track", false}}) {
        _stored.push_back(
            {key, isFloat, eng::Settings::HasKey(key), eng::Settings::GetInt(key), eng::Settings::GetFloat(key)});
    }
    _gm->SetLanguage(Strings::ZH);
    AudioManager* audio = _gm->Audio;
    audio->SetVolume(AudioManager::DefaultVolume);
    // Mute can only be toggled, so its state is tested first.
    if (audio->Muted()) audio->ToggleMute();
    // The step limit ends the loop even if the index never reaches 0.
    for (int i = 0; i < AudioManager::TrackTotal && audio->TrackIndex() != 0; ++i) audio->PrevTrack();
}

void TestRunner::RestoreStoredSettings() {
    for (const StoredValue& v : _stored) {
        // A key that was absent is deleted again, not written back with a default.
        if (!v.present)
            eng::Settings::DeleteKey(v.key);
        else if (v.isFloat)
            eng::Settings::SetFloat(v.key, v.f);
        else
            eng::Settings::SetInt(v.key, v.i);
    }
    if (!_stored.empty()) eng::Settings::Save();
}

eng::Routine TestRunner::RunAll() {
    _gm = GameManager::Instance();
    _resultsPath = (std::filesystem::path(eng::Paths::OutputFolder()) / "TestResults.txt").string();
    // Gives the controller five frames to publish itself before the scene is searched.
    co_await WaitFrames(5);
    if (!_gm) _gm = GameManager::Instance();
    if (!_gm) {
        const auto found = GetScene()->FindAll<GameManager>(true);
        eng::Log::Info("TRWTEST GameManager.Instance null; searched the scene, count=" + Int(found.size()));
        // Only a controller that found its references: one that switched itself off is not played.
        for (GameManager* candidate : found) {
            if (!candidate->Bound()) continue;
            _gm = candidate;
            break;
        }
    }
    if (!_gm) {
        // Written by hand because ResultsText would say "ALL PASS" while the fail counter is still
        // 0.
        eng::Paths::WriteTextFile(
            _resultsPath,
            "TARROWICK EDITOR TESTS\nresult: FAILURES PRESENT\npass=0 fail=1\n"
            "FAIL game-manager-missing :: GameManager.Instance null and no GameManager in scene\n");
        eng::Log::Error("TRWTEST GameManager missing; aborting");
        _finished = true;
        if (ExitWhenDone) eng::RequestExit(1);
        co_return;
    }
    eng::Log::Info("TRWTEST starting; results -> " + _resultsPath);
    StartFromKnownState();
    // The pictures, voices and effects come after the title (on the web, downloaded): the checks begin once
    // they are all here, as a player's first game does.
    _gm->Assets().LoadSprites();
    _gm->Audio->LoadClips();
    // After 60 unscaled seconds the run starts anyway, and the asset checks show what is lacking.
    for (float waited = 0.f; waited < 60.f; waited += eng::Time::UnscaledDeltaTime()) {
        if (_gm->Assets().PicturesLoaded() && _gm->Audio->ClipsLoaded()) break;
        co_await eng::WaitFrames(1);
    }
    // The game's own random source is seeded too, so that with --fixed-step every run plays the same waves and
    // the automatic games' properties are checked on a reproducible game rather than on a roll of the dice.
    eng::Random::Seed(CheckRunSeed);

    // The phases lean on each other: PhaseHud turns natural spawning off and starts the game
    // PhaseSlicing scores in, and PhaseMisses leaves a fresh game for PhaseBomb.
    co_await PhaseAssets();
    co_await PhaseHud();
    co_await PhaseSlicing();
    co_await PhaseBlade();
    co_await PhaseMisses();
    co_await PhaseBomb();
    co_await PhaseLives();
    co_await PhasePauseAudio();
    co_await PhaseLanguages();

    // PhaseLanguages ends in English.
    _gm->SetLanguage(Strings::ZH);
    co_await RunAutoPlay(5);

    _gm->QuitToTitle();
    TryScreenshot("title");
    RestoreStoredSettings();
    WriteResultsFile();
    eng::Log::Info("TRWTEST DONE pass=" + Int(_pass) + " fail=" + Int(_fail) + " -> " + _resultsPath);
    _finished = true;
    if (ExitWhenDone) {
        // One more frame, so the title screenshot asked for above is taken before the loop ends.
        co_await WaitFrames(1);
        eng::RequestExit(_fail == 0 ? 0 : 1);
    }
}

}  // namespace trw
