// The scene's own cost: one frame of 1,000 nodes each with an updating component, and 1,000 routine resumes.
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "support/AllocCounter.h"

namespace {
// Adds 90 degrees per second of frame time, 1.5 degrees for a step of 1/60 s, and writes it to its
// node, so every node's rotation changes on every frame.
struct Spinner : eng::Component {
    float angle = 0.f;
    void Update() override {
        angle += 90.f * eng::Time::DeltaTime();
        GetNode()->SetLocalEulerAngles({0.f, 0.f, angle});
    }
};

struct Waiter : eng::Component {
    int resumes = 0;
    // Never returns: each resume adds one to the count and waits a frame again, so a routine ends
    // only when it is stopped or its host goes.
    eng::Routine Loop() {
        for (;;) {
            ++resumes;
            co_await eng::WaitFrames(1);
        }
    }
};
}  // namespace

static void BM_SceneFrame1000Nodes(benchmark::State& state) {
    eng::Time::Reset();
    eng::Scene scene;
    eng::Node* root = scene.CreateNode("root");
    for (int i = 0; i < 1000; ++i) scene.CreateNode("n", root)->AddComponent<Spinner>();
    scene.StepFrames(3);  // starts done, buffers warm
    // Opened after the warm-up frames, so what the first frames allocate stays out of
    // allocs/frame.
    benchsupport::AllocationScope allocations;
    int64_t frames = 0;
    for (auto _ : state) {
        scene.Frame(1.f / 60.f);
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations.Count()) / static_cast<double>(frames);
}
BENCHMARK(BM_SceneFrame1000Nodes);

static void BM_Resume1000Routines(benchmark::State& state) {
    eng::Time::Reset();
    eng::Scene scene;
    auto* host = scene.CreateNode("host")->AddComponent<Waiter>();
    // All the routines hang on one component of one node, which keeps the cost of walking nodes
    // out of the figure.
    for (int i = 0; i < 1000; ++i) host->StartRoutine(host->Loop());
    scene.StepFrames(3);
    benchsupport::AllocationScope allocations;
    int64_t frames = 0;
    for (auto _ : state) {
        scene.Frame(1.f / 60.f);
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations.Count()) / static_cast<double>(frames);
    // A constant taken from the setup, not a measurement: it has to follow the number of routines
    // started above.
    state.counters["resumes/frame"] = 1000;
}
BENCHMARK(BM_Resume1000Routines);

static void BM_StartAndStopRoutine(benchmark::State& state) {
    eng::Time::Reset();
    eng::Scene scene;
    auto* host = scene.CreateNode("host")->AddComponent<Waiter>();
    host->StopRoutine(host->StartRoutine(host->Loop()));  // warms the frame pool
    benchsupport::AllocationScope allocations;
    int64_t n = 0;
    for (auto _ : state) {
        // No frame runs between start and stop, so live routines do not pile up over the
        // iterations.
        host->StopRoutine(host->StartRoutine(host->Loop()));
        ++n;
    }
    state.counters["allocs/start"] = static_cast<double>(allocations.Count()) / static_cast<double>(n);
}
BENCHMARK(BM_StartAndStopRoutine);

int main(int argc, char** argv) {
    eng::Log::SetMinimumLevel(eng::LogLevel::Error);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
