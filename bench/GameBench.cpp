// The game's per-frame work: 12 heads in flight with the blade sweeping, and a stroke that cuts through a wave.
#include <benchmark/benchmark.h>

#include <cmath>

#include "blade/BladeController.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "flying/Sliceable.h"
#include "flying/Spawner.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "support/AllocCounter.h"

namespace {
struct Game {
    eng::Scene scene;
    trw::GameSceneParts parts;
    Game() {
        eng::Time::Reset();
        eng::Random::Seed(12345);
        eng::Screen::SetSize(540, 960, 540, 960);
        eng::Settings::Open("");
        parts = trw::GameScene::Build(scene);
        parts.Game->StatsEndpointOverride = "http://127.0.0.1:9/api/game-stats";
        parts.Spawner->NaturalSpawningEnabled = false;
        parts.Game->StartGame();
    }
    void Wave(int n, float y) {
        for (int i = 0; i < n; ++i)
            parts.Spawner->ForceSpawnHead(trw::HeadDefs::All()[static_cast<size_t>(1 + i % 17)].Id,
                                          {-3.3f + 0.6f * static_cast<float>(i), y}, {0.f, 0.f});
    }
};
}  // namespace

// Twelve heads hang in the air (their speed is reset so they never fall out) while the blade sweeps above them.
static void BM_FrameTwelveHeadsBladeSweeping(benchmark::State& state) {
    Game g;
    g.Wave(12, 0.f);
    g.parts.Blade->HandleDown({-4.f, 4.f});
    g.scene.StepFrames(3);
    benchsupport::AllocationScope allocations;
    int64_t frames = 0;
    for (auto _ : state) {
        const float x = 4.f * std::sin(static_cast<float>(frames) * 0.1f);
        g.parts.Blade->HandleMove({x, 4.f});
        for (const auto& ref : g.parts.Spawner->SnapshotActiveInto())
            if (auto* s = ref.Get()) {
                s->Velocity = {0.f, 0.f};
                s->GetNode()->LocalPosition.y = 0.f;
            }
        g.scene.Frame(1.f / 60.f);
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations.Count()) / static_cast<double>(frames);
    state.counters["inFlight"] = g.parts.Spawner->ActiveCount();
}
BENCHMARK(BM_FrameTwelveHeadsBladeSweeping);

// One stroke through a wave of twelve heads: the cut of each (score, combo, banner, voice), then the frame.
static void BM_StrokeCutsTwelveHeads(benchmark::State& state) {
    Game g;
    for (auto _ : state) {
        state.PauseTiming();
        g.Wave(12, 0.f);
        state.ResumeTiming();
        g.parts.Blade->SimulateSwipe({-4.f, 0.f}, {4.f, 0.f});
        g.scene.Frame(1.f / 60.f);
    }
    state.counters["score"] = g.parts.Game->Score();
}
BENCHMARK(BM_StrokeCutsTwelveHeads);
