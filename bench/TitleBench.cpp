// The title while the head and bomb pictures come in (the game reads them after its first frame), and a game
// started on the title before they are all in, as a player who presses Start at once does.
//
// BM_TitleWhilePicturesCome: the title's frames one by one, from the first until every picture is in: the game's
// own CPU per frame by the clock (title_cpu_ms_max) and as CPU time the thread spent (title_on_cpu_ms_max), the
// whole frame with the driver (title_frame_ms_max), the frames over 2 ms of the game's CPU on the CPU, and how
// many frames the pictures took.
// BM_StartBeforePicturesAreIn: Start pressed on the third frame; the frames until play begins and the first
// second of play: the largest of each figure above over those frames (the Start itself counted in its frame),
// and the frames and milliseconds until play began.
// Each runs three times, on a new scene each time; the figures are the medians of the three runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "flying/Spawner.h"
#include "game/GameManager.h"
#include "game/HeadAssets.h"
#include "support/RealGame.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(double seconds) {
    return seconds * 1000.0;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The largest figures of a run of frames.
struct Worst {
    double cpu = 0.0, onCpu = 0.0, frame = 0.0;
    int onCpuOver2ms = 0;
    void Add(const benchsupport::FrameTimes& t, double extraCpu = 0.0) {
        cpu = std::max(cpu, Ms(t.GameCpu() + extraCpu));
        onCpu = std::max(onCpu, Ms(t.GameCpuOnCpu() + extraCpu));
        frame = std::max(frame, Ms(t.Frame + extraCpu));
        if (Ms(t.GameCpuOnCpu() + extraCpu) > 2.0) ++onCpuOver2ms;
    }
};

void Report(benchmark::State& state, const char* prefix, const std::vector<Worst>& runs) {
    auto median = [&](auto get) {
        std::vector<double> v;
        for (const Worst& w : runs) v.push_back(get(w));
        return Median(v);
    };
    const std::string p(prefix);
    state.counters[p + "_cpu_ms_max"] = median([](const Worst& w) { return w.cpu; });
    state.counters[p + "_on_cpu_ms_max"] = median([](const Worst& w) { return w.onCpu; });
    state.counters[p + "_frame_ms_max"] = median([](const Worst& w) { return w.frame; });
    state.counters[p + "_on_cpu_over_2ms"] = median([](const Worst& w) { return static_cast<double>(w.onCpuOver2ms); });
}

}  // namespace

static void BM_TitleWhilePicturesCome(benchmark::State& state) {
    std::vector<Worst> runs;
    std::vector<double> frames;
    for (auto _ : state) {
        benchsupport::RealGame g;
        if (!g.Ok()) return state.SkipWithError(g.Error().c_str());
        Worst worst;
        int n = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (!g.Parts.Game->Assets().PicturesLoaded() || n < 2) {
            if (Clock::now() > deadline) return state.SkipWithError("the pictures did not come within a minute");
            worst.Add(g.Step());
            ++n;
        }
        runs.push_back(worst);
        frames.push_back(static_cast<double>(n));
    }
    Report(state, "title", runs);
    state.counters["title_frames"] = Median(frames);
}
BENCHMARK(BM_TitleWhilePicturesCome)->Iterations(3)->Unit(benchmark::kMillisecond);

static void BM_StartBeforePicturesAreIn(benchmark::State& state) {
    std::vector<Worst> runs;
    std::vector<double> frames, waits;
    for (auto _ : state) {
        benchsupport::RealGame g;
        if (!g.Ok()) return state.SkipWithError(g.Error().c_str());
        g.Step();
        g.Step();
        Worst worst;
        const auto pressed = Clock::now();
        g.Parts.Game->StartGame();
        const double startCall = std::chrono::duration<double>(Clock::now() - pressed).count();
        worst.Add(g.Step(), startCall);
        int n = 1;
        const auto deadline = pressed + std::chrono::seconds(60);
        while (g.Parts.Game->CurrentState != trw::GameManager::State::Playing) {
            if (Clock::now() > deadline) return state.SkipWithError("play did not begin within a minute");
            worst.Add(g.Step());
            ++n;
        }
        waits.push_back(Ms(std::chrono::duration<double>(Clock::now() - pressed).count()));
        frames.push_back(static_cast<double>(n));
        for (int i = 0; i < 60; ++i) worst.Add(g.Step());
        runs.push_back(worst);
    }
    Report(state, "start", runs);
    state.counters["start_frames_to_play"] = Median(frames);
    state.counters["start_ms_to_play"] = Median(waits);
}
BENCHMARK(BM_StartBeforePicturesAreIn)->Iterations(3)->Unit(benchmark::kMillisecond);
