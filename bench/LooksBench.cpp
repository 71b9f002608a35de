// The peak frame of the looks: a bomb explosion and a special-head burst at once, both blade trail pools full,
// all 240 particles live, 8 heads in flight and 6 halves, drawn over the backdrop, mist and background lines into
// an offscreen GL ES 3 target. Each iteration is one frame: the scene's update (every component's per-frame step)
// and the renderer's submission of the frame.
//
// Counters: update_us and render_us (time of Scene::Frame and Renderer::Render per frame; the GPU's own work is
// waited for outside the timed part, but on a software rasteriser the driver's share of render_us is large),
// draw_calls and quads of the frame, allocs/frame (heap allocations made by the frame's update and render; the
// few in a short run are buffers growing to a new largest frame), fx_allocs (allocations made by re-firing the
// effect recipes, which come from the pools), and the live particles, rings, trail pieces, heads and halves.
//
// To keep the frame at its peak, the effects are fired again every 20 frames and the halves every 50 (outside the
// timed part); the heads are held in place and the blade zigzags above them without touching them.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <memory>

#include "blade/BladeController.h"
#include "effects/SliceEffects.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "flying/HalfPiece.h"
#include "flying/HeadDefs.h"
#include "flying/Sliceable.h"
#include "flying/Spawner.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "support/AllocCounter.h"
#include "support/OffscreenGl.h"

namespace {

struct PeakGame {
    eng::Scene scene;
    trw::GameSceneParts parts;
    eng::RenderTarget target{540, 960};
    eng::Renderer renderer;
    std::vector<trw::Sliceable*> heads;
    int frame = 0;

    PeakGame() {
        // The game's assets of this build (the head pictures, the font) lie beside the game, one folder up.
        const std::string assets = eng::Paths::ExecutableFolder() + "/../assets";
        if (std::FILE* f = std::fopen((assets + "/Materials/TRW_Standard.json").c_str(), "rb")) {
            std::fclose(f);
            eng::Paths::SetDataFolder(assets);
        }
        eng::Time::Reset();
        eng::Random::Seed(12345);
        eng::Screen::SetSize(540, 960, 540, 960);
        eng::Settings::Open("");
        parts = trw::GameScene::Build(scene);
        parts.Camera->TargetTexture = &target;
        parts.Game->StatsEndpointOverride = "http://127.0.0.1:9/api/game-stats";
        parts.Spawner->NaturalSpawningEnabled = false;
        parts.Game->StartGame();
        for (int i = 0; i < 8; ++i) {
            const auto& def = trw::HeadDefs::All()[static_cast<size_t>(1 + i)];
            heads.push_back(parts.Spawner->ForceSpawnHead(def.Id, {-3.5f + static_cast<float>(i), -3.f}, {0.f, 0.f}));
        }
        parts.Blade->HandleDown({-4.f, 1.f});
        // Fill the trail pools and the particle pool before measuring.
        for (int i = 0; i < 60; ++i) Step(false);
    }
    void HoldHeads() {
        for (trw::Sliceable* s : heads) {
            s->Velocity = {0.f, 0.f};
            s->GetNode()->LocalPosition.y = -3.f;
        }
    }
    void Refire() {
        trw::SliceEffects* fx = parts.Effects;
        fx->BombExplosion({1.5f, 2.f, 0.f});
        fx->BurstJuice({-1.f, 2.f, 0.f}, {0.95f, 0.8f, 0.2f, 1.f}, "ruvo", 24);
        fx->RuvoSliceEffect({-1.f, 2.f, 0.f});
        fx->BurstJuice({0.f, 1.f, 0.f}, {0.9f, 0.1f, 0.1f, 1.f}, "kesh", 40);
    }
    void RefireHalves() {
        for (int i = 0; i < 3; ++i) parts.Game->SpawnHalves(heads[static_cast<size_t>(i)]);
    }
    // The blade zigzags across the upper half: long moves, so both trail pools stay full.
    void MoveBlade() {
        const float x = (frame % 2 == 0) ? 4.f : -4.f;
        const float y = 1.f + 3.f * (0.5f + 0.5f * std::sin(static_cast<float>(frame) * 0.37f));
        parts.Blade->HandleMove({x, y});
    }
    void Step(bool render) {
        if (frame % 20 == 0) Refire();
        if (frame % 50 == 0) RefireHalves();
        HoldHeads();
        MoveBlade();
        scene.Frame(1.f / 60.f);
        if (render) renderer.Render(scene);
        ++frame;
    }
    int Halves() const { return static_cast<int>(scene.FindAll<trw::HalfPiece>().size()); }
};

}  // namespace

static void BM_LooksPeakFrame(benchmark::State& state) {
    if (!benchsupport::OpenOffscreenGl()) {
        state.SkipWithError("no GL ES 3 context");
        return;
    }
    eng::Log::SetMinimumLevel(eng::LogLevel::Error);
    PeakGame g;
    g.renderer.Render(g.scene);
    glFinish();

    double updateSeconds = 0.0, renderSeconds = 0.0;
    uint64_t frameAllocs = 0, fxAllocs = 0;
    int64_t frames = 0;
    int minParticles = 1 << 30, minTrail = 1 << 30;
    for (auto _ : state) {
        state.PauseTiming();
        {
            const uint64_t before = benchsupport::AllocationCount();
            if (g.frame % 20 == 0) g.Refire();
            fxAllocs += benchsupport::AllocationCount() - before;
        }
        if (g.frame % 50 == 0) g.RefireHalves();  // halves are scene objects made by the cut
        g.HoldHeads();
        state.ResumeTiming();

        const uint64_t allocBefore = benchsupport::AllocationCount();
        const auto t0 = std::chrono::steady_clock::now();
        g.MoveBlade();
        g.scene.Frame(1.f / 60.f);
        const auto t1 = std::chrono::steady_clock::now();
        g.renderer.Render(g.scene);
        const auto t2 = std::chrono::steady_clock::now();
        frameAllocs += benchsupport::AllocationCount() - allocBefore;
        updateSeconds += std::chrono::duration<double>(t1 - t0).count();
        renderSeconds += std::chrono::duration<double>(t2 - t1).count();
        ++g.frame;
        ++frames;

        state.PauseTiming();
        glFinish();  // the GPU's work stays out of the timed part
        minParticles = std::min(minParticles, g.parts.Effects->ActiveParticleCount());
        minTrail = std::min(minTrail, g.parts.Blade->TrailSegmentCount() + g.parts.Blade->TrailHaloSegmentCount());
        state.ResumeTiming();
    }
    const double n = static_cast<double>(std::max<int64_t>(frames, 1));
    const eng::RenderStats& s = g.renderer.Stats();
    state.counters["update_us"] = 1e6 * updateSeconds / n;
    state.counters["render_us"] = 1e6 * renderSeconds / n;
    state.counters["draw_calls"] = s.DrawCalls;
    state.counters["quads"] = s.QuadsDrawn;
    state.counters["meshes"] = s.MeshesDrawn;
    state.counters["allocs/frame"] = static_cast<double>(frameAllocs) / n;
    state.counters["fx_allocs"] = static_cast<double>(fxAllocs);
    state.counters["min_particles"] = minParticles;
    state.counters["rings"] = g.parts.Effects->ActiveRingCount();
    state.counters["min_trail"] = minTrail;
    state.counters["heads"] = g.parts.Spawner->ActiveCount();
    state.counters["halves"] = g.Halves();
    g.parts.Camera->TargetTexture = nullptr;
    eng::Log::SetMinimumLevel(eng::LogLevel::Info);
}
BENCHMARK(BM_LooksPeakFrame)->Unit(benchmark::kMicrosecond);
