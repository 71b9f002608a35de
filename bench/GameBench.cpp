// The game's per-frame work on the real scene with the real assets: 12 heads in flight with the blade sweeping,
// and a stroke that cuts through a wave of 12 (the cut itself timed: score, combo, halves, juice, banner, voice).
// Every frame is drawn as the application draws it (scene and screen UI). Counters: the game's own CPU per frame
// (update + render preparation + UI build, see support/RealGame.h), the whole frame with the GL driver, draw
// calls, and allocations counted at malloc (the game's, and the driver's apart).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "blade/BladeController.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "flying/HeadDefs.h"
#include "flying/Sliceable.h"
#include "flying/Spawner.h"
#include "game/GameManager.h"
#include "support/RealGame.h"

namespace {

struct Game : benchsupport::RealGame {
    Game() {
        if (!Ok()) return;
        Parts.Spawner->NaturalSpawningEnabled = false;
        WaitOnTheTitle();
        Parts.Game->StartGame();
        Step();
    }
    void Wave(int n, float y) {
        for (int i = 0; i < n; ++i)
            Parts.Spawner->ForceSpawnHead(trw::HeadDefs::All()[static_cast<size_t>(1 + i % 17)].Id,
                                          {-3.3f + 0.6f * static_cast<float>(i), y}, {0.f, 0.f});
    }
    void HoldHeads() {
        for (const auto& ref : Parts.Spawner->SnapshotActiveInto())
            if (auto* s = ref.Get()) {
                s->Velocity = {0.f, 0.f};
                s->GetNode()->LocalPosition.y = 0.f;
            }
    }
};

struct Totals {
    double gameCpu = 0.0, update = 0.0, frame = 0.0, gameOnCpu = 0.0, updateOnCpu = 0.0;
    uint64_t draws = 0;
    benchsupport::AllocationCounts allocations;
    int64_t frames = 0;
    void Add(const benchsupport::FrameTimes& t) {
        gameCpu += t.GameCpu();
        update += t.Update;
        gameOnCpu += t.GameCpuOnCpu();
        updateOnCpu += t.UpdateOnCpu;
        frame += t.Frame;
        draws += t.DrawCalls;
        allocations += t.Allocations;
        ++frames;
    }
    void Report(benchmark::State& state) const {
        const double n = static_cast<double>(std::max<int64_t>(frames, 1));
        state.counters["game_cpu_us"] = 1e6 * gameCpu / n;
        state.counters["update_us"] = 1e6 * update / n;
        // The same as CPU time the thread spent: a loaded machine's pre-emption left out.
        state.counters["game_on_cpu_us"] = 1e6 * gameOnCpu / n;
        state.counters["update_on_cpu_us"] = 1e6 * updateOnCpu / n;
        state.counters["frame_us"] = 1e6 * frame / n;
        state.counters["draw_calls"] = static_cast<double>(draws) / n;
        state.counters["allocs/frame"] = static_cast<double>(allocations.Game) / n;
        state.counters["driver_allocs/frame"] = static_cast<double>(allocations.Driver) / n;
    }
};

}  // namespace

// Twelve heads hang in the air (their speed is reset so they never fall out) while the blade sweeps above them.
static void BM_FrameTwelveHeadsBladeSweeping(benchmark::State& state) {
    eng::Log::SetMinimumLevel(eng::LogLevel::Error);
    Game g;
    if (!g.Ok()) return state.SkipWithError(g.Error().c_str());
    g.Wave(12, 0.f);
    g.Parts.Blade->HandleDown({-4.f, 4.f});
    for (int i = 0; i < 30; ++i) g.Step();
    Totals totals;
    for (auto _ : state) {
        const float x = 4.f * std::sin(static_cast<float>(totals.frames) * 0.1f);
        g.Parts.Blade->HandleMove({x, 4.f});
        g.HoldHeads();
        totals.Add(g.Step());
    }
    totals.Report(state);
    state.counters["inFlight"] = g.Parts.Spawner->ActiveCount();
    eng::Log::SetMinimumLevel(eng::LogLevel::Info);
}
BENCHMARK(BM_FrameTwelveHeadsBladeSweeping)->Unit(benchmark::kMicrosecond);

// One stroke through a wave of twelve heads: the cut of each (score, combo, halves, juice, banner, voice), timed on
// its own as cut_us, then the frame that follows, drawn. Between strokes (outside the timed part) the field
// settles for a second, so every stroke cuts into the same calm scene.
static void BM_StrokeCutsTwelveHeads(benchmark::State& state) {
    eng::Log::SetMinimumLevel(eng::LogLevel::Error);
    Game g;
    if (!g.Ok()) return state.SkipWithError(g.Error().c_str());
    double cutSeconds = 0.0;
    benchsupport::AllocationCounts cutAllocations;
    Totals totals;
    int64_t strokes = 0;
    std::vector<double> perStroke;  // the game's allocations of each cut
    for (auto _ : state) {
        state.PauseTiming();
        if (g.Parts.Game->CurrentState != trw::GameManager::State::Playing) g.Parts.Game->StartGame();
        g.Wave(12, 0.f);
        const benchsupport::AllocationCounts before = benchsupport::Allocations();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        g.Parts.Blade->SimulateSwipe({-4.f, 0.f}, {4.f, 0.f});
        cutSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const benchsupport::AllocationCounts made = benchsupport::Allocations() - before;
        cutAllocations += made;
        perStroke.push_back(static_cast<double>(made.Game));
        totals.Add(g.Step());
        state.PauseTiming();
        for (int i = 0; i < 60; ++i) g.Update();
        ++strokes;
        state.ResumeTiming();
    }
    const double n = static_cast<double>(std::max<int64_t>(strokes, 1));
    totals.Report(state);
    state.counters["cut_us"] = 1e6 * cutSeconds / n;
    state.counters["cut_allocs"] = static_cast<double>(cutAllocations.Game) / n;
    state.counters["cut_allocs_p50"] = benchsupport::Summarise(perStroke).Median;
    state.counters["cut_driver_allocs"] = static_cast<double>(cutAllocations.Driver) / n;
    state.counters["score"] = g.Parts.Game->Score();
    eng::Log::SetMinimumLevel(eng::LogLevel::Info);
}
BENCHMARK(BM_StrokeCutsTwelveHeads)->Iterations(60)->Unit(benchmark::kMicrosecond);
