#pragma once
// SelfTest: routines that play the running game by themselves through the player's own entry points and report
// what they see in the log. Two are self-checks with a results block (Run, RunInputCheck); four put the game into
// a defined state for a screenshot and repeat a ready marker; RunSwipeHold keeps a stroke open for ever and
// RunAutoStartStatus reports the game's status every half second; RunPointerCheck holds two heads still in a game
// and reports where they are on the screen and what the blade did, for the browser's real pointer to act on;
// RunLayoutCheck shows each screen and reports where its HUD and controls lie against the safe area. Nothing
// runs unless asked for: the start hook starts the routine named by --selftest NAME.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace trw {

class GameManager;

class SelfTest : public eng::Component {
public:
    // Called by the controller on its first frame; starts the routine chosen on the command line, if any.
    void MaybeStart();
    // Starts a routine by its command-line name: run, run-shotbomb, input, effectshot:KIND:HEAD, bombflight,
    // bgshot, hudcheck, swipehold, autostart, pointercheck, layoutcheck. False for an unknown name.
    bool StartByName(const std::string& name);
    // Whether StartByName knows the name (the command line refuses any other before the game starts).
    static bool IsKnownName(const std::string& name);

    void Check(const std::string& name, bool ok, const std::string& detail);
    int Passed() const { return _pass; }
    int Failed() const { return _fail; }
    const std::vector<std::string>& Lines() const { return _lines; }

    eng::Routine Run(bool shotBomb);
    eng::Routine RunInputCheck();
    eng::Routine RunEffectShot(std::string kind, std::string headId);
    eng::Routine RunBombFlight();
    eng::Routine RunBgShot();
    eng::Routine RunHudCheck();
    eng::Routine RunSwipeHold();
    eng::Routine RunAutoStartStatus();
    eng::Routine RunPointerCheck();
    eng::Routine RunLayoutCheck();

    glm::vec2 LiveCenter() const;
    void SwipeThroughLive();

    // Exit the process with 0 (all passed) or 1 once a results block is written (--exit-when-done).
    bool ExitWhenDone = false;

private:
    eng::Routine CommonStart();
    eng::Routine Cut();
    eng::Routine RepeatMarker(std::string marker);
    void WriteResultsBlock(const char* title, const char* doneLabel);
    // One "TRWLAYOUT screen=NAME ..." marker: the safe area, the HUD lines and the controls shown, in CSS pixels.
    void WriteLayout(const std::string& screen);
    static eng::Routine WaitFrames(int n);
    static eng::Routine WaitReal(float s);

    GameManager* _gm = nullptr;
    std::vector<std::string> _lines;
    int _pass = 0;
    int _fail = 0;
};

}  // namespace trw
