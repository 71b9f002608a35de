/*
 * Turns a self-check name from the command line into a running coroutine and holds the steps the
 * routines share. MaybeStart reads the arguments and StartByName starts the routine. Each routine
 * begins with CommonStart, which fills _gm, and then drives the game. Check adds to _pass, _fail
 * and _lines, which WriteResultsBlock turns into the final report; nothing here clears them, so a
 * second routine on the same object would add to the first one's counts.
 */
#include "diagnostics/SelfTest.h"

#include "blade/BladeController.h"
#include "diagnostics/Format.h"
#include "engine/core/Args.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Platform.h"
#include "flying/Sliceable.h"
#include "flying/Spawner.h"
#include "game/GameManager.h"
#include "stats/WebGLBridge.h"

namespace trw {

using namespace diag;

void SelfTest::MaybeStart() {
    const auto& args = eng::Args::Current();
    // Set before the routine starts, because WriteResultsBlock reads it at the end; a routine that
    // writes no results block never acts on it.
    ExitWhenDone = args.Has("--exit-when-done");
    if (auto name = args.Value("--selftest")) {
        if (!StartByName(*name)) eng::Log::Error("TRW unknown self-check routine: " + *name);
    }
}

bool SelfTest::IsKnownName(const std::string& name) {
    // Every name StartByName dispatches on (the command line refuses any other before the game starts).
    static const char* const Names[] = {"run",      "run-shotbomb", "input",     "bombflight",   "bgshot",
                                        "hudcheck", "swipehold",    "autostart", "pointercheck", "layoutcheck"};
    for (const char* known : Names)
        if (name == known) return true;
    // The prefix has 11 characters, so a bare "effectshot:" is refused. What follows it is not
    // checked here.
    return name.rfind("effectshot:", 0) == 0 && name.size() > 11;
}

bool SelfTest::StartByName(const std::string& name) {
    if (!IsKnownName(name)) return false;
    if (name == "run")
        StartRoutine(Run(false));
    else if (name == "run-shotbomb")
        StartRoutine(Run(true));
    else if (name == "input")
        StartRoutine(RunInputCheck());
    else if (name == "bombflight")
        StartRoutine(RunBombFlight());
    else if (name == "bgshot")
        StartRoutine(RunBgShot());
    else if (name == "hudcheck")
        StartRoutine(RunHudCheck());
    else if (name == "swipehold")
        StartRoutine(RunSwipeHold());
    else if (name == "autostart")
        StartRoutine(RunAutoStartStatus());
    else if (name == "pointercheck")
        StartRoutine(RunPointerCheck());
    else if (name == "layoutcheck")
        StartRoutine(RunLayoutCheck());
    else if (name.rfind("effectshot:", 0) == 0) {
        // "effectshot:bomb:kesh" leaves "bomb:kesh", split at 4 into kind "bomb" and head "kesh".
        // Without a second colon, substr takes the whole rest as the kind and the head falls back
        // to hobrun.
        const std::string rest = name.substr(11);
        const size_t colon = rest.find(':');
        const std::string kind = rest.substr(0, colon);
        const std::string head = colon == std::string::npos ? "hobrun" : rest.substr(colon + 1);
        StartRoutine(RunEffectShot(kind, head));
    } else {
        return false;
    }
    return true;
}

void SelfTest::Check(const std::string& name, bool ok, const std::string& detail) {
    (ok ? _pass : _fail) += 1;
    std::string line = std::string(ok ? "PASS" : "FAIL") + " " + name + " :: " + detail;
    WebGLBridge::Log(line);
    _lines.push_back(std::move(line));
}

eng::Routine SelfTest::WaitFrames(int n) {
    for (int i = 0; i < n; ++i) co_await eng::WaitFrames(1);
}

eng::Routine SelfTest::WaitReal(float s) {
    co_await eng::WaitRealSeconds(s);
}

// _gm may still be null afterwards, so each routine tests it before going on.
eng::Routine SelfTest::CommonStart() {
    _gm = GameManager::Instance();
    co_await WaitReal(0.6f);
}

// The mean position of the items not yet cut: heads at x -1.2, 0 and 1.2 on one height give x 0.
// With nothing live it is the origin, which also avoids a division by zero.
glm::vec2 SelfTest::LiveCenter() const {
    if (!_gm) return {0.f, 0.f};
    glm::vec2 sum{0.f};
    int n = 0;
    for (const auto& ref : _gm->Spawner->SnapshotActive()) {
        const Sliceable* s = ref.Get();
        if (!s || s->IsSliced()) continue;
        const glm::vec3 p = s->GetNode()->Position();
        sum += glm::vec2(p.x, p.y);
        ++n;
    }
    return n ? sum / static_cast<float>(n) : glm::vec2(0.f);
}

void SelfTest::SwipeThroughLive() {
    const glm::vec2 c = LiveCenter();
    if (_gm) _gm->Blade->SimulateSwipe({c.x - 2.5f, c.y}, {c.x + 2.5f, c.y});
}

// The two frames after the swipe let the cut reach the score before the caller checks it.
eng::Routine SelfTest::Cut() {
    co_await WaitFrames(2);
    SwipeThroughLive();
    co_await WaitFrames(2);
}

void SelfTest::WriteResultsBlock(const char* title, const char* doneLabel) {
    std::string block = std::string(title) + "\n";
    block += std::string("result: ") + (_fail == 0 ? "ALL PASS" : "FAILURES PRESENT") + "\n";
    block += "pass=" + Int(_pass) + " fail=" + Int(_fail) + "\n";
    for (const auto& line : _lines) block += line + "\n";
    WebGLBridge::WriteResults(block);
    WebGLBridge::Log(std::string(doneLabel) + " done pass=" + Int(_pass) + " fail=" + Int(_fail));
    if (ExitWhenDone) eng::RequestExit(_fail == 0 ? 0 : 1);
}

eng::Routine SelfTest::RepeatMarker(std::string marker) {
    for (;;) {
        WebGLBridge::WriteMarker(marker);
        co_await WaitReal(0.5f);
    }
}

}  // namespace trw
