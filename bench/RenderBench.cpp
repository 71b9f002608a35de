// The renderer's cost on a peak frame: 480 sprites of one texture (the blade trail), 240 particles, 20 lit spheres
// and a full-screen backdrop sprite, drawn through an offscreen GL ES 3 context. Reports the draw calls, the CPU
// time of Renderer::Render (the GPU's own work is waited for outside the timed part) and heap allocations per
// steady frame. prepare_us is the renderer's own share (collecting, sorting, batching); the rest of the time is
// spent inside the GL driver, which on the headless software rasteriser also shades every vertex on this thread.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "support/AllocCounter.h"
#include "support/OffscreenGl.h"

namespace {

// Builds a grid of (14 + 1) x (24 + 1) vertices. The last column repeats the first one's positions
// with a texture coordinate one turn further on, so the picture closes at the seam without running
// backwards.
std::shared_ptr<eng::Mesh> Sphere() {
    // The game's head sphere: 24 segments around, 14 from pole to pole (375 vertices).
    auto m = std::make_shared<eng::Mesh>("sphere");
    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> uv;
    std::vector<int> tri;
    const int lon = 24, lat = 14;
    for (int i = 0; i <= lat; ++i)
        for (int j = 0; j <= lon; ++j) {
            const float phi = static_cast<float>(i) * 3.1415927f / lat, th = static_cast<float>(j) * 6.2831855f / lon;
            // A unit vector, so it serves as the normal as it is, and halved as the position: the
            // sphere is 1 unit across before its node scales it. At th = 0 it points to -z, the
            // side the camera stands on, and u is 0.5 there.
            const glm::vec3 n(std::sin(phi) * std::sin(th), std::cos(phi), -std::sin(phi) * std::cos(th));
            pos.push_back(n * 0.5f);
            nrm.push_back(n);
            uv.push_back({th / 6.2831855f + 0.5f, 1.f - static_cast<float>(i) / lat});
        }
    for (int i = 0; i < lat; ++i)
        for (int j = 0; j < lon; ++j) {
            // A row holds lon + 1 = 25 vertices, so b is the vertex one row below a. For i = 1, j
            // = 2: a = 27, b = 52, giving triangles 27, 52, 28 and 28, 52, 53. In the rows
            // touching a pole one of the two has no area, since the pole's vertices coincide.
            const int a = i * (lon + 1) + j, b = a + lon + 1;
            tri.insert(tri.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    m->SetVertices(pos);
    m->SetNormals(nrm);
    m->SetUVs(uv);
    m->SetTriangles(tri);
    m->RecalculateBounds();
    return m;
}

// Makes a texture of one flat colour, enough here because the benchmark measures cost and not
// looks.
std::shared_ptr<eng::Texture> Picture(int w, int h, glm::vec4 colour) {
    auto t = std::make_shared<eng::Texture>(w, h, false);
    std::vector<glm::vec4> px(static_cast<size_t>(w * h), colour);
    t->SetPixels(px);
    t->Apply();
    return t;
}

// materialCount distinct lit materials over the 20 spheres (heads of a few kinds, or all different).
void BuildPeakFrame(eng::Scene& scene, int materialCount) {
    eng::Node* cam = scene.CreateNode("Main Camera");
    cam->LocalPosition = {0.f, 0.f, -10.f};
    cam->AddComponent<eng::Camera>()->OrthographicSize = 8.f;
    eng::Node* key = scene.CreateNode("TRW_KeyLight");
    key->SetLocalEulerAngles({32.f, -24.f, 0.f});
    key->AddComponent<eng::Light>()->Intensity = 1.15f;
    eng::Node* rim = scene.CreateNode("TRW_RimLight");
    rim->SetLocalEulerAngles({-18.f, 155.f, 0.f});
    rim->AddComponent<eng::Light>()->Intensity = 0.5f;
    scene.SetAmbientLight({0.42f, 0.42f, 0.46f});

    auto backdrop = scene.CreateNode("Background");
    backdrop->LocalPosition = {0.f, 0.f, 5.f};
    // The 512-pixel picture at 1 pixel per unit comes to 512 x 0.04 = 20.48 units a side.
    backdrop->LocalScale = {0.04f, 0.04f, 1.f};
    auto* bg = backdrop->AddComponent<eng::SpriteRenderer>();
    bg->Sprite = eng::Sprite::Create(Picture(512, 512, {0.1f, 0.1f, 0.3f, 1.f}), {0.5f, 0.5f}, 1.f);
    bg->SortingOrder = -100;

    auto strip = eng::Sprite::Create(Picture(64, 16, {1.f, 1.f, 1.f, 0.8f}), {0.5f, 0.5f}, 64.f);
    eng::Node* trail = scene.CreateNode("BladeTrailSegments");
    // Two layers of 240 pieces: the first is nearer the camera with order 10, the second longer,
    // slightly behind, with order 9. They are created in the reverse of their sorting orders, and
    // all share one sprite and colour.
    for (int i = 0; i < 480; ++i) {
        eng::Node* n = scene.CreateNode("TrailSeg", trail);
        const float t = static_cast<float>(i) / 480.f;
        n->LocalPosition = {std::cos(t * 12.f) * 3.f, std::sin(t * 9.f) * 5.f, i < 240 ? -1.5f : -1.4f};
        n->SetLocalEulerAngles({0.f, 0.f, t * 720.f});
        n->LocalScale = {0.4f, i < 240 ? 5.f : 11.6f, 1.f};
        auto* sr = n->AddComponent<eng::SpriteRenderer>();
        sr->Sprite = strip;
        sr->SortingOrder = i < 240 ? 10 : 9;
        sr->Color = {1.f, 0.9f, 0.6f, 0.5f};
    }

    auto* ps = scene.CreateNode("JuiceParticles")->AddComponent<eng::ParticleSystem>();
    // With emission off, a lifetime of a million seconds and no speed, the 240 particles emitted
    // below neither die nor move, so every measured frame draws the same load. The limit of 300
    // leaves room for all of them.
    ps->PlayOnAwake = false;
    ps->EmissionEnabled = false;
    ps->Space = eng::SimulationSpace::World;
    ps->MaxParticles = 300;
    ps->StartLifetime = 1.e6f;
    ps->StartSpeed = 0.f;
    ps->StartSize = 0.14f;
    ps->ShapeRadius = 4.f;
    ps->SortingOrder = 6;
    ps->Emit(240);

    auto sphere = Sphere();
    std::vector<std::shared_ptr<eng::Material>> mats;
    // Each material gets a texture of its own, so two materials differ in more than a colour
    // value. Red runs from 0.3 to 0.87 at k = 19, still within range.
    for (int k = 0; k < materialCount; ++k) {
        auto m = std::make_shared<eng::Material>(eng::Shader::Find(eng::Shader::StandardName));
        m->MainTexture = Picture(64, 32, {0.3f + 0.03f * static_cast<float>(k), 0.6f, 0.4f, 1.f});
        m->Smoothness = 0.38f;
        m->Cull = eng::CullMode::Off;
        mats.push_back(m);
    }
    for (int i = 0; i < 20; ++i) {
        eng::Node* n = scene.CreateNode("Head");
        n->LocalPosition = {-3.5f + 0.37f * static_cast<float>(i), std::sin(static_cast<float>(i)) * 4.f, 0.f};
        n->LocalScale = glm::vec3(1.5f);
        auto* mr = n->AddComponent<eng::MeshRenderer>();
        mr->Mesh = sphere;
        // Deals the materials out in turn: with 5, spheres 0, 5, 10 and 15 share one, and
        // neighbours in creation order differ. The count must be at least 1, or the remainder
        // divides by zero.
        mr->SharedMaterial = mats[static_cast<size_t>(i % materialCount)];
    }
}

// Shared body of both benchmarks. The GL context has to be open before the scene is built and the
// renderer made, and without one the benchmark is skipped.
void RunPeakFrame(benchmark::State& state, int materialCount) {
    if (!benchsupport::OpenOffscreenGl()) {
        state.SkipWithError("no offscreen GL ES 3 context");
        return;
    }
    eng::Log::SetMinimumLevel(eng::LogLevel::Error);
    eng::Screen::SetSize(540, 960, 540, 960);
    eng::Time::Reset();
    eng::Scene scene;
    BuildPeakFrame(scene, materialCount);
    eng::Renderer renderer;
    for (int i = 0; i < 3; ++i) {  // uploads and buffer growth happen here
        scene.Frame(1.f / 60.f);
        renderer.Render(scene);
        glFinish();
    }
    uint64_t allocations = 0;
    int64_t frames = 0;
    double prepare = 0.0;
    // The scene's update runs before the clock and the allocation count are read, so both cover
    // Render alone.
    for (auto _ : state) {
        scene.Frame(1.f / 60.f);
        const uint64_t before = benchsupport::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        renderer.Render(scene);
        const auto end = std::chrono::steady_clock::now();
        allocations += benchsupport::AllocationCount() - before;
        // Summed after each Render, because the draw counts below come from the last frame alone;
        // the scene's steady load lets that one stand for the rest.
        prepare += renderer.Stats().PrepareSeconds;
        ++frames;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        glFinish();  // the GPU's work stays out of the timed part
    }
    const auto& s = renderer.Stats();
    state.counters["draw_calls"] = s.DrawCalls;
    state.counters["quads"] = s.QuadsDrawn;
    state.counters["meshes"] = s.MeshesDrawn;
    // The lower bound of 1 keeps the division defined if no iteration ran.
    state.counters["prepare_us"] = 1e6 * prepare / static_cast<double>(std::max<int64_t>(frames, 1));
    state.counters["allocs/frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(frames, 1));
}

void BM_RenderPeakFrame(benchmark::State& state) {
    RunPeakFrame(state, 5);
}
void BM_RenderPeakFrameAllMaterialsDiffer(benchmark::State& state) {
    RunPeakFrame(state, 20);
}

}  // namespace

// Manual time makes the reported figure the one passed to SetIterationTime; otherwise the scene's
// update and the glFinish wait would count too.
BENCHMARK(BM_RenderPeakFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderPeakFrameAllMaterialsDiffer)->UseManualTime()->Unit(benchmark::kMicrosecond);
