// The peak frame of the looks on the real scene with the real assets: a bomb explosion and a special-head burst at
// once, both blade trail pools full, all 240 particles live, 8 heads in flight and 6 halves, drawn over the
// backdrop, mist and background lines with the screen UI on top, into the offscreen GL ES 3 context. Each
// iteration is one whole frame as the application makes it; every 20 frames the effect recipes fire again and
// every 50 the halves of three cuts are made, inside the timed frame and counted like everything else.
//
// Counters: game_cpu_us (update + render preparation + UI build), update_us, frame_us (all of it, the GL driver's
// time on this thread included), draw_calls (every glDraw* of the frame), allocs/frame (the game's, at malloc) and
// driver_allocs/frame (Mesa's own), and the live particles, rings, trail pieces, heads and halves.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "blade/BladeController.h"
#include "effects/SliceEffects.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "flying/HalfPiece.h"
#include "flying/HeadDefs.h"
#include "flying/Sliceable.h"
#include "flying/Spawner.h"
#include "game/GameManager.h"
#include "game/HeadAssets.h"
#include "support/RealGame.h"

namespace {

struct PeakGame : benchsupport::RealGame {
    std::vector<trw::Sliceable*> heads;
    int frame = 0;

    PeakGame() {
        if (!Ok()) return;
        Parts.Spawner->NaturalSpawningEnabled = false;
        WaitOnTheTitle();
        Parts.Game->StartGame();
        for (int i = 0; i < 8; ++i) {
            const auto& def = trw::HeadDefs::All()[static_cast<size_t>(1 + i)];
            heads.push_back(Parts.Spawner->ForceSpawnHead(def.Id, {-3.5f + static_cast<float>(i), -3.f}, {0.f, 0.f}));
        }
        Parts.Blade->HandleDown({-4.f, 1.f});
        // Fill the trail pools and the particle pool, and make every buffer its largest, before measuring.
        for (int i = 0; i < 100; ++i) Frame();
    }
    void HoldHeads() {
        for (trw::Sliceable* s : heads) {
            s->Velocity = {0.f, 0.f};
            s->GetNode()->LocalPosition.y = -3.f;
        }
    }
    void Refire() {
        trw::SliceEffects* fx = Parts.Effects;
        fx->BombExplosion({1.5f, 2.f, 0.f});
        fx->BurstJuice({-1.f, 2.f, 0.f}, {0.95f, 0.8f, 0.2f, 1.f}, "ruvo", 24);
        fx->RuvoSliceEffect({-1.f, 2.f, 0.f});
        fx->BurstJuice({0.f, 1.f, 0.f}, {0.9f, 0.1f, 0.1f, 1.f}, "kesh", 40);
    }
    void RefireHalves() {
        for (int i = 0; i < 3; ++i) Parts.Game->Assets().SpawnHalves(heads[static_cast<size_t>(i)]);
    }
    // The blade zigzags across the upper half: long moves, so both trail pools stay full.
    void MoveBlade() {
        const float x = (frame % 2 == 0) ? 4.f : -4.f;
        const float y = 1.f + 3.f * (0.5f + 0.5f * std::sin(static_cast<float>(frame) * 0.37f));
        Parts.Blade->HandleMove({x, y});
    }
    // One frame with its effects and halves made inside it, as a cut makes them.
    benchsupport::FrameTimes Frame() {
        HoldHeads();
        const benchsupport::AllocationCounts before = benchsupport::Allocations();
        const auto start = std::chrono::steady_clock::now();
        if (frame % 20 == 0) Refire();
        if (frame % 50 == 0) RefireHalves();
        MoveBlade();
        const double fired = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const benchsupport::AllocationCounts firedAllocations = benchsupport::Allocations() - before;
        benchsupport::FrameTimes t = Step();
        t.Update += fired;
        t.Frame += fired;
        t.Allocations += firedAllocations;
        ++frame;
        return t;
    }
    int Halves() const { return static_cast<int>(Scene.FindAll<trw::HalfPiece>().size()); }
};

}  // namespace

static void BM_LooksPeakFrame(benchmark::State& state) {
    eng::Log::SetMinimumLevel(eng::LogLevel::Error);
    PeakGame g;
    if (!g.Ok()) return state.SkipWithError(g.Error().c_str());
    glFinish();

    double gameCpu = 0.0, update = 0.0, frameSeconds = 0.0;
    uint64_t draws = 0, maxDraws = 0;
    benchsupport::AllocationCounts allocations;
    int64_t frames = 0;
    int minParticles = 1 << 30, minTrail = 1 << 30;
    for (auto _ : state) {
        const benchsupport::FrameTimes t = g.Frame();
        gameCpu += t.GameCpu();
        update += t.Update;
        frameSeconds += t.Frame;
        draws += t.DrawCalls;
        maxDraws = std::max(maxDraws, t.DrawCalls);
        allocations += t.Allocations;
        ++frames;

        state.PauseTiming();
        glFinish();  // the GPU's work stays out of the timed part
        minParticles = std::min(minParticles, g.Parts.Effects->ActiveParticleCount());
        minTrail = std::min(minTrail, g.Parts.Blade->TrailSegmentCount() + g.Parts.Blade->TrailHaloSegmentCount());
        state.ResumeTiming();
    }
    const double n = static_cast<double>(std::max<int64_t>(frames, 1));
    state.counters["game_cpu_us"] = 1e6 * gameCpu / n;
    state.counters["update_us"] = 1e6 * update / n;
    state.counters["frame_us"] = 1e6 * frameSeconds / n;
    state.counters["draw_calls"] = static_cast<double>(draws) / n;
    state.counters["max_draw_calls"] = static_cast<double>(maxDraws);
    state.counters["allocs/frame"] = static_cast<double>(allocations.Game) / n;
    state.counters["driver_allocs/frame"] = static_cast<double>(allocations.Driver) / n;
    state.counters["min_particles"] = minParticles;
    state.counters["rings"] = g.Parts.Effects->ActiveRingCount();
    state.counters["min_trail"] = minTrail;
    state.counters["heads"] = g.Parts.Spawner->ActiveCount();
    state.counters["halves"] = g.Halves();
    eng::Log::SetMinimumLevel(eng::LogLevel::Info);
}
BENCHMARK(BM_LooksPeakFrame)->Unit(benchmark::kMicrosecond);
