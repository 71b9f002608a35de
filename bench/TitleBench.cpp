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
// BM_MusicTrackChangeOnTheTitle: the next-track button pressed on the title six times, once for every track (each
// read for the first time), then six times more (each read before): the largest of each figure above over the
// press's frame and the frames until the new track has been read and ten more (track_first_*, track_again_*).
// Each runs three times, on a new scene each time; the figures are the medians of the three runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include "audio/AudioManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "flying/Spawner.h"
#include "game/GameManager.h"
#include "game/HeadAssets.h"
#include "support/RealGame.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(double seconds) {
    return seconds * 1000.0;
}

// CPU time of the calling thread, in seconds.
double ThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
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
    // extraCpu: work of the frame done outside Step (by the clock; extraOnCpu the same on the CPU, when measured).
    void Add(const benchsupport::FrameTimes& t, double extraCpu = 0.0, double extraOnCpu = -1.0) {
        if (extraOnCpu < 0.0) extraOnCpu = extraCpu;
        cpu = std::max(cpu, Ms(t.GameCpu() + extraCpu));
        onCpu = std::max(onCpu, Ms(t.GameCpuOnCpu() + extraOnCpu));
        frame = std::max(frame, Ms(t.Frame + extraCpu));
        if (Ms(t.GameCpuOnCpu() + extraOnCpu) > 2.0) ++onCpuOver2ms;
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

static void BM_MusicTrackChangeOnTheTitle(benchmark::State& state) {
    std::vector<Worst> first, again;
    for (auto _ : state) {
        benchsupport::RealGame g;
        if (!g.Ok()) return state.SkipWithError(g.Error().c_str());
        g.WaitOnTheTitle();
        trw::AudioManager* audio = g.Parts.Audio;
        if (!audio || !audio->BgmSource()) return state.SkipWithError("no audio manager");
        for (std::vector<Worst>* round : {&first, &again}) {
            Worst worst;
            for (int press = 0; press < trw::AudioManager::TrackTotal; ++press) {
                const auto pressed = Clock::now();
                const double pressedOnCpu = ThreadCpu();
                audio->NextTrack();  // the button's click, handled in the frame's update
                const double callOnCpu = ThreadCpu() - pressedOnCpu;
                const double call = std::chrono::duration<double>(Clock::now() - pressed).count();
                worst.Add(g.Step(), call, callOnCpu);
                const auto deadline = pressed + std::chrono::seconds(20);
                const auto& clip = audio->BgmSource()->Clip;
                while (clip && clip->Pending()) {
                    if (Clock::now() > deadline) return state.SkipWithError("a track was not read within 20 s");
                    worst.Add(g.Step());
                }
                for (int i = 0; i < 10; ++i) worst.Add(g.Step());
            }
            round->push_back(worst);
        }
    }
    Report(state, "track_first", first);
    Report(state, "track_again", again);
}
BENCHMARK(BM_MusicTrackChangeOnTheTitle)->Iterations(3)->Unit(benchmark::kMillisecond);
