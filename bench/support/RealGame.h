#pragma once
// The game as the application runs it, for the game benchmarks: the one GameScene the application builds, over
// the game's real assets (the data folder of this build), drawn every frame like the application draws it (the
// scene through its camera, then the screen UI) into the offscreen GL ES 3 context.
//
// A frame is timed in parts: Update (Scene::Frame: every component's per-frame step), Prepare (the renderer's
// collecting, sorting and batching), UiBuild (the screen UI's layout and vertices, glyphs made on demand
// included) and Frame (all of it, the GL driver's time on this thread included). The game's own CPU is
// Update + Prepare + UiBuild; the driver's share is what Frame adds to it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/UiBatch.h"
#include "game/GameScene.h"
#include "support/AllocCounter.h"

namespace benchsupport {

struct FrameTimes {
    double Update = 0.0;  // seconds
    double Prepare = 0.0;
    double UiBuild = 0.0;
    double Frame = 0.0;
    uint64_t DrawCalls = 0;
    AllocationCounts Allocations;
    // The same parts as the CPU time this thread spent in them: on a loaded machine the thread is also taken off
    // the CPU now and then, which the clock times above count and these do not.
    double UpdateOnCpu = 0.0;
    double PrepareOnCpu = 0.0;
    double UiBuildOnCpu = 0.0;
    double GameCpu() const { return Update + Prepare + UiBuild; }
    double GameCpuOnCpu() const { return UpdateOnCpu + PrepareOnCpu + UiBuildOnCpu; }
};

// The data folder of this build ("" when the game's assets are not beside the benchmark program).
std::string GameDataFolder();

class RealGame {
public:
    // Opens the offscreen GL context and the null audio device, points the data folder at the game's assets and
    // builds the scene. Ok() is false (with Error() saying why) when the context or the assets are missing.
    // The arguments are the process's command line as the game would see it (for instance {"-trwtest"}).
    explicit RealGame(std::vector<std::string> arguments = {});
    ~RealGame();
    RealGame(const RealGame&) = delete;
    RealGame& operator=(const RealGame&) = delete;

    bool Ok() const { return _error.empty(); }
    const std::string& Error() const { return _error; }

    eng::Scene Scene;
    trw::GameSceneParts Parts;

    // One whole frame (update, scene, screen UI), timed in parts.
    FrameTimes Step(float dt = 1.f / 60.f);
    // The frame's update only (no drawing).
    void Update(float dt = 1.f / 60.f) { Scene.Frame(dt); }
    // Title frames until the game has read what it reads after the first frame (pictures, voices), as a player
    // sits on the title for a second before starting: the benchmarks of play measure play, not loading.
    void WaitOnTheTitle();

private:
    eng::Renderer _renderer;
    eng::CanvasRenderer _screenUi;
    eng::UiBatch _ui;
    std::vector<eng::OverlayCommand> _commands;
    std::string _error;
};

// The median, 99th percentile and largest of a set of values (sorted in place).
struct Distribution {
    double Median = 0.0;
    double P99 = 0.0;
    double Max = 0.0;
};
Distribution Summarise(std::vector<double>& values);

}  // namespace benchsupport
