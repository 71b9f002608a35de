/*
 * Runs the whole game inside a benchmark and measures its frames. The constructor prepares the
 * process-wide state (GL context, data folder, arguments, clock, random seed, screen size) and
 * then builds the scene, which depends on it. Each step updates the scene, renders it, lays out
 * the screen UI and draws that on top, reading clocks and counters between the stages. A separate
 * helper boils the collected samples down to three figures.
 */
#include "support/RealGame.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <glm/gtc/matrix_transform.hpp>

#include "audio/AudioManager.h"
#include "engine/core/Args.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Font.h"
#include "engine/ui/WorldCanvasRenderer.h"
#include "game/GameManager.h"
#include "game/HeadAssets.h"
#include "support/GlDrawCounter.h"
#include "support/OffscreenGl.h"

namespace benchsupport {
namespace {
using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}
// CPU time of the calling thread, in seconds.
double ThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
}  // namespace

std::string GameDataFolder() {
    // The game's assets of this build lie beside the game, one folder up from the benchmark program.
    const std::string assets = eng::Paths::ExecutableFolder() + "/../assets";
    // One material file stands for the whole folder: if it can't be opened, the assets count as
    // absent.
    if (std::FILE* f = std::fopen((assets + "/Materials/TRW_Standard.json").c_str(), "rb")) {
        std::fclose(f);
        return assets;
    }
    return "";
}

RealGame::RealGame(std::vector<std::string> arguments) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    if (!OpenOffscreenGl()) {
        _error = "no offscreen GL ES 3 context";
        // Leaves the scene unbuilt and Parts unfilled, so a caller must check Ok() before stepping
        // or waiting on the title.
        return;
    }
    const std::string data = GameDataFolder();
    if (data.empty()) {
        _error = "the game's assets are not beside the benchmark (build the release first)";
        return;
    }
    eng::Paths::SetDataFolder(data);
    eng::Args args;
    args.Declare({"-trwtest", "", ""});
    args.Declare({"--fixed-step", "", ""});
    args.Parse(arguments);
    eng::Args::SetCurrent(args);
    eng::Time::Reset();
    // A fixed seed starts each run from the same random sequence, which keeps runs comparable.
    eng::Random::Seed(12345);
    eng::Screen::SetSize(540, 960, 540, 960);
    eng::Settings::Open("");
    eng::HttpClient::Prepare();  // as the application does at start-up
    // As the application starts: the first frame's programs compile while the scene is built.
    _renderer.StartUp();
    eng::WorldCanvasRenderer::StartTextProgram();
    Parts = trw::GameScene::Build(Scene);
    // Directs the statistics records at this machine itself, so benchmark games don't post to the
    // default endpoint.
    Parts.Game->StatsEndpointOverride = "http://127.0.0.1:9/api/game-stats";
}

RealGame::~RealGame() {
    // The current arguments are process-wide; an empty set keeps this game's options from reaching
    // whatever runs next.
    eng::Args::SetCurrent(eng::Args{});
}

FrameTimes RealGame::Step(float dt) {
    FrameTimes t;
    // The counters only ever grow, so both are read before the frame and subtracted after it.
    const AllocationCounts allocations = Allocations();
    const uint64_t draws = GlDrawCalls();
    const auto start = Clock::now();
    // In the update and UI stages the CPU readings sit inside the clock readings, so the cost of
    // reading the CPU clock falls in the wall time and not the other way round.
    const double startOnCpu = ThreadCpu();
    Scene.Frame(dt);
    const double updatedOnCpu = ThreadCpu();
    const auto updated = Clock::now();
    _renderer.Render(Scene);
    const auto rendered = Clock::now();
    const double renderedOnCpu = ThreadCpu();
    _screenUi.BuildScreenCanvases(Scene, _ui);
    const double builtOnCpu = ThreadCpu();
    const auto built = Clock::now();
    // The rest of what CanvasRenderer::DrawScreenCanvases does, with the layout above timed on its own.
    const float w = static_cast<float>(eng::Screen::Width()), h = static_cast<float>(eng::Screen::Height());
    // An empty UI has nothing to draw, and a zero width or height would make the projection below
    // divide by zero.
    if (_ui.QuadCount() > 0 && w > 0.f && h > 0.f) {
        // Clearing keeps the vector's storage, so once it has grown, later frames refill it
        // without adding to the allocation count.
        _commands.clear();
        for (const eng::UiDrawCommand& command : _ui.Commands())
            _commands.push_back(
                {command.AtlasFont ? command.AtlasFont->Texture() : 0u, command.FirstQuad, command.QuadCount});
        _renderer.DrawOverlay(_ui.Vertices(), _commands, glm::ortho(0.f, w, 0.f, h, -100000.f, 100000.f),
                              {eng::Screen::Width(), eng::Screen::Height()});
    }
    eng::Screenshot::EndFrame();
    const auto end = Clock::now();
    t.Update = Seconds(start, updated);
    // Taken from the renderer's own timing, because the time around Render also includes handing
    // the work to the driver.
    t.Prepare = _renderer.Stats().PrepareSeconds;
    t.UiBuild = Seconds(rendered, built);
    t.UpdateOnCpu = updatedOnCpu - startOnCpu;
    t.PrepareOnCpu = _renderer.Stats().PrepareCpuSeconds;
    t.UiBuildOnCpu = builtOnCpu - renderedOnCpu;
    t.Frame = Seconds(start, end);
    t.DrawCalls = GlDrawCalls() - draws;
    t.Allocations = Allocations() - allocations;
    return t;
}

void RealGame::WaitOnTheTitle() {
    // The pictures come in off the main thread, at its pace (slower on a loaded machine): a minute at most.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    for (int i = 0; Clock::now() < deadline; ++i) {
        Step();
        // Returns after the fourth frame at the earliest (i is 3). A scene without audio waits for
        // the pictures alone, and reaching the deadline ends the wait without telling the caller.
        if (i > 2 && Parts.Game->Assets().PicturesLoaded() && (!Parts.Audio || Parts.Audio->ClipsLoaded())) return;
    }
}

Distribution Summarise(std::vector<double>& values) {
    Distribution d;
    if (values.empty()) return d;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // With an even count this is the upper of the two middle values: for 4 samples, index 2.
    d.Median = values[n / 2];
    // The index is rounded down: 250 samples give 247.5, so index 247, with two larger values
    // above it. With 100 samples or fewer it lands on the last index, and P99 equals Max.
    d.P99 = values[std::min(n - 1, static_cast<size_t>(static_cast<double>(n) * 0.99))];
    d.Max = values.back();
    return d;
}

}  // namespace benchsupport
