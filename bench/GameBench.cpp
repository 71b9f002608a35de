// The game's per-frame work on the real scene with the real assets: 12 heads in flight with the blade sweeping,
// and a stroke that cuts through a wave of 12 (the cut itself timed: score, combo, halves, juice, banner, voice).
// Every frame is drawn as the application draws it (scene and screen UI). Counters: the game's own CPU per frame
// (update + render preparation + UI build, see support/RealGame.h), the whole frame with the GL driver, draw
// calls, and allocations counted at malloc (the game's, and the driver's apart).
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "blade/BladeController.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Settings.h"
#include "engine/net/HttpClient.h"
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

// Game over with a new best, as a player reaches it: the field cleared, the card shown, the statistics record built,
// logged and posted (to a closed port on 127.0.0.1), and at the end of the frame the settings file written with the
// new best (temporary file, flush to the disk, rename). The call and its frame are measured together, the GL
// driver's part of the frame left out: by the clock (which includes waiting for the disk) and as CPU time the
// thread spent. The game's allocations of both are counted. The first two game overs, which warm up the buffers,
// are left out.
static void BM_GameOverWithANewBest(benchmark::State& state) {
    eng::Log::SetMinimumLevel(eng::LogLevel::Error);
    const auto threadCpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    };
    const std::string settings =
        (std::filesystem::temp_directory_path() / ("trw-bench-best-" + std::to_string(::getpid()) + ".json")).string();
    Game g;
    if (!g.Ok()) return state.SkipWithError(g.Error().c_str());
    std::filesystem::remove(settings);
    eng::Settings::Open(settings);  // a real file, as the game stores its best (the benchmarks' game has none)
    // The music's queue entry (OpenAL Soft's, every tenth of a second of sound) is told apart by the trace.
    constexpr const char* MusicQueue[] = {"alSourceQueueBuffers"};
    benchsupport::SetAllocationsApart(MusicQueue, 1);
    std::vector<double> seconds, onCpu, allocations, besideMusic;
    const int savesBefore = eng::Settings::SaveCount();
    int64_t games = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The last game's post ends first, as it would in the seconds of a game.
        for (int i = 0; i < 500 && eng::HttpClient::InFlight() > 0; ++i) {
            eng::HttpClient::Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (g.Parts.Game->CurrentState != trw::GameManager::State::Playing) g.Parts.Game->StartGame();
        for (int i = 0; i < 3; ++i) g.Step();
        g.Parts.Game->TestSetScore(g.Parts.Game->Best() + 7);
        const benchsupport::AllocationCounts before = benchsupport::Allocations();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpu();
        benchsupport::StartAllocationTrace();
        state.ResumeTiming();
        g.Parts.Game->TestForceGameOver();
        const double callCpu = threadCpu() - cpuStart;
        const benchsupport::FrameTimes frame = g.Step();
        state.PauseTiming();
        const size_t madeBesideMusic = benchsupport::StopAllocationTrace();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const benchsupport::AllocationCounts made = benchsupport::Allocations() - before;
        if (games++ >= 2) {
            seconds.push_back(1e6 * (took - (frame.Frame - frame.GameCpu())));
            onCpu.push_back(1e6 * (callCpu + frame.GameCpuOnCpu()));
            allocations.push_back(static_cast<double>(made.Game));
            besideMusic.push_back(static_cast<double>(madeBesideMusic));
        }
        state.ResumeTiming();
    }
    state.counters["game_over_us_p50"] = benchsupport::Summarise(seconds).Median;
    state.counters["game_over_on_cpu_us_p50"] = benchsupport::Summarise(onCpu).Median;
    const benchsupport::Distribution allocs = benchsupport::Summarise(allocations);
    state.counters["allocs_p50"] = allocs.Median;
    state.counters["allocs_max"] = allocs.Max;
    state.counters["allocs_beside_music_max"] = benchsupport::Summarise(besideMusic).Max;
    benchsupport::SetAllocationsApart(nullptr, 0);
    state.counters["saves"] = eng::Settings::SaveCount() - savesBefore;
    state.counters["best"] = g.Parts.Game->Best();
    std::filesystem::remove(settings);
    eng::Log::SetMinimumLevel(eng::LogLevel::Info);
}
BENCHMARK(BM_GameOverWithANewBest)->Iterations(40)->Unit(benchmark::kMicrosecond);
