// A replay of the check run's automatic games: the whole scripted check run plays in this process on the real
// scene with the real assets, frame after frame at a fixed 1/60 s, drawn as the application draws it. The frames
// of its automatic games (five games of natural play, the blade cutting seven heads in ten, at four times speed)
// are measured one by one: the distribution of the game's own CPU per frame (update + render preparation + UI
// build, see support/RealGame.h), the same as the CPU time the thread spent (on_cpu_*: without the time a loaded
// machine takes the thread off the CPU), of the whole frame with the GL driver, of the draw calls, and how many
// frames allocate. One iteration is the whole run (a minute or two on the software rasteriser).
//
// TRW_REPLAY_SLOW_MS=2 also prints every frame of the whole run (not only the automatic games) whose game CPU on
// the CPU is over that many milliseconds, with its parts, to find which frames they are.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "diagnostics/TestRunner.h"
#include "game/GameManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "support/RealGame.h"

static void BM_ReplayCheckRunAutoGames(benchmark::State& state) {
    for (auto _ : state) {
        eng::Log::SetMinimumLevel(eng::LogLevel::Error);
        benchsupport::RealGame g({"-trwtest", "--fixed-step"});
        if (!g.Ok()) return state.SkipWithError(g.Error().c_str());
        std::vector<double> gameCpu, onCpu, update, uiBuild, frame, draws;
        // The frames that allocate are also counted without OpenAL Soft's entry for every buffer queued on a
        // source (1.19), which the music's stream queues every tenth of a second whatever the game does.
        // TRW_REPLAY_ALLOC_STACKS=1 prints the stacks of the rest (the check run's driver, TestRunner, is among
        // them: it plays the automatic games and writes their verdicts).
        static constexpr const char* MusicQueue[] = {"alSourceQueueBuffers"};
        if (!benchsupport::SetAllocationsApart(MusicQueue, 1))
            return state.SkipWithError("alSourceQueueBuffers not found");
        uint64_t framesAllocatingBesideMusic = 0;
        uint64_t framesAllocating = 0, allocations = 0, driverAllocations = 0, overTwentyDraws = 0, overTwoMs = 0,
                 overTwoMsOnCpu = 0;
        int total = 0;
        const char* slowEnv = std::getenv("TRW_REPLAY_SLOW_MS");
        const double slowMs = slowEnv ? std::atof(slowEnv) : 0.0;
        while (!g.Parts.TestRunner->Finished() && total < 100000) {
            // The automatic games are the part of the run played at four times speed.
            const bool autoPlay = eng::Time::TimeScale() == 4.f;
            if (autoPlay) benchsupport::StartAllocationTrace();
            const benchsupport::FrameTimes t = g.Step(1.f / 60.f);
            const size_t besideMusic = autoPlay ? benchsupport::StopAllocationTrace() : 0;
            ++total;
            if (slowMs > 0.0 && 1e3 * t.GameCpuOnCpu() > slowMs)
                std::fprintf(stderr,
                             "slow frame %d%s, state %d: on CPU %.2f ms (update %.2f, prepare %.2f, UI %.2f), clock "
                             "%.2f ms, %llu allocations\n",
                             total, autoPlay ? " (automatic game)" : "", static_cast<int>(g.Parts.Game->CurrentState),
                             1e3 * t.GameCpuOnCpu(), 1e3 * t.UpdateOnCpu, 1e3 * t.PrepareOnCpu, 1e3 * t.UiBuildOnCpu,
                             1e3 * t.GameCpu(), static_cast<unsigned long long>(t.Allocations.Game));
            if (!autoPlay) continue;
            if (besideMusic > 0) {
                ++framesAllocatingBesideMusic;
                if (std::getenv("TRW_REPLAY_ALLOC_STACKS")) {
                    std::fprintf(stderr, "frame %d allocates beside the music's queue:\n", total);
                    benchsupport::PrintAllocationTrace();
                }
            }
            gameCpu.push_back(1e3 * t.GameCpu());
            onCpu.push_back(1e3 * t.GameCpuOnCpu());
            update.push_back(1e3 * t.Update);
            uiBuild.push_back(1e3 * t.UiBuild);
            frame.push_back(1e3 * t.Frame);
            draws.push_back(static_cast<double>(t.DrawCalls));
            if (t.Allocations.Game > 0) ++framesAllocating;
            allocations += t.Allocations.Game;
            driverAllocations += t.Allocations.Driver;
            if (t.DrawCalls > 20) ++overTwentyDraws;
            if (t.GameCpu() > 2e-3) ++overTwoMs;
            if (t.GameCpuOnCpu() > 2e-3) ++overTwoMsOnCpu;
        }
        const double n = static_cast<double>(std::max<size_t>(gameCpu.size(), 1));
        const auto cpu = benchsupport::Summarise(gameCpu);
        const auto busy = benchsupport::Summarise(onCpu);
        const auto upd = benchsupport::Summarise(update);
        const auto ui = benchsupport::Summarise(uiBuild);
        const auto all = benchsupport::Summarise(frame);
        const auto dc = benchsupport::Summarise(draws);
        state.counters["checks_passed"] = g.Parts.TestRunner->Passed();
        state.counters["checks_failed"] = g.Parts.TestRunner->Failed();
        state.counters["frames"] = static_cast<double>(gameCpu.size());
        state.counters["cpu_ms_p50"] = cpu.Median;
        state.counters["cpu_ms_p99"] = cpu.P99;
        state.counters["cpu_ms_max"] = cpu.Max;
        state.counters["cpu_over_2ms"] = static_cast<double>(overTwoMs);
        state.counters["on_cpu_ms_p99"] = busy.P99;
        state.counters["on_cpu_ms_max"] = busy.Max;
        state.counters["on_cpu_over_2ms"] = static_cast<double>(overTwoMsOnCpu);
        state.counters["update_ms_max"] = upd.Max;
        state.counters["ui_ms_max"] = ui.Max;
        state.counters["frame_ms_p50"] = all.Median;
        state.counters["frame_ms_p99"] = all.P99;
        state.counters["draws_p50"] = dc.Median;
        state.counters["draws_max"] = dc.Max;
        state.counters["draws_over_20_pct"] = 100.0 * static_cast<double>(overTwentyDraws) / n;
        state.counters["alloc_frames_pct"] = 100.0 * static_cast<double>(framesAllocating) / n;
        state.counters["alloc_frames_pct_beside_music"] = 100.0 * static_cast<double>(framesAllocatingBesideMusic) / n;
        state.counters["allocs"] = static_cast<double>(allocations);
        state.counters["driver_allocs"] = static_cast<double>(driverAllocations);
        benchsupport::SetAllocationsApart(nullptr, 0);
        eng::Log::SetMinimumLevel(eng::LogLevel::Info);
    }
}
BENCHMARK(BM_ReplayCheckRunAutoGames)->Iterations(1)->Unit(benchmark::kMillisecond);
