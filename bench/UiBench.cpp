// The UI's own cost: a frame of 40 texts whose texts are set to the same values every frame (the HUD case), the
// same with every text changing (a re-layout each), and making one new Chinese glyph for the atlas.
// The font is Debian's Noto Sans CJK (fonts-noto-cjk, installed by scripts/setup), else the game's own font.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBatch.h"
#include "support/AllocCounter.h"

namespace {

std::shared_ptr<eng::Font> BenchFont() {
    static std::shared_ptr<eng::Font> font = [] {
        eng::Log::SetMinimumLevel(eng::LogLevel::Error);
        auto f = eng::Font::LoadFile("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "NotoSansCJK", 2);
        return f ? f : eng::Font::Load("Fonts/CJKFont");
    }();
    return font;
}

// A screen canvas at the reference resolution's half size with 40 labels, as a busy HUD and menu would have.
struct UiScene {
    eng::Scene scene;
    std::vector<eng::Text*> texts;
    std::vector<std::string> values;
    eng::UiBatch batch;
    eng::CanvasRenderer canvases;

    explicit UiScene(const std::shared_ptr<eng::Font>& font) {
        eng::Time::Reset();
        eng::Screen::SetSize(540, 960, 540, 960);
        eng::Node* root = scene.CreateNode("Canvas");
        root->AddComponent<eng::RectTransform>();
        root->AddComponent<eng::Canvas>();
        for (int i = 0; i < 40; ++i) {
            eng::Node* node = scene.CreateNode("Label" + std::to_string(i), root);
            auto* rt = node->AddComponent<eng::RectTransform>();
            rt->SizeDelta = {480.f, 80.f};
            rt->AnchoredPosition = {static_cast<float>((i % 2) * 500 - 250), static_cast<float>(i / 2 * 90 - 900)};
            auto* text = node->AddComponent<eng::Text>();
            text->Font = font;
            text->FontSize = 40;
            text->Alignment = static_cast<eng::TextAnchor>(i % 9);
            texts.push_back(text);
            values.push_back((i % 3 == 0 ? "分数: " : i % 3 == 1 ? "生命: XXX " : "Best: ") + std::to_string(i * 37));
        }
    }
    void Frame() {
        for (size_t i = 0; i < texts.size(); ++i) texts[i]->SetText(values[i]);
        scene.Frame(1.f / 60.f);
        canvases.BuildScreenCanvases(scene, batch);
    }
};

}  // namespace

// Setting the same 40 texts each frame, the scene's frame, then the layout walk and vertices of the canvas (the
// CPU half of the UI draw; the GL half is one buffer upload and one draw call).
static void BM_UiFrame40SameTexts(benchmark::State& state) {
    auto font = BenchFont();
    if (!font) return state.SkipWithError("no CJK font found");
    UiScene ui(font);
    for (int i = 0; i < 3; ++i) ui.Frame();  // glyphs made, buffers grown
    benchsupport::AllocationScope allocations;
    int64_t frames = 0;
    for (auto _ : state) {
        ui.Frame();
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations.Count()) / static_cast<double>(frames);
    state.counters["quads"] = ui.batch.QuadCount();
}
BENCHMARK(BM_UiFrame40SameTexts);

// The same with every text changed every frame (a re-layout of all 40).
static void BM_UiFrame40ChangingTexts(benchmark::State& state) {
    auto font = BenchFont();
    if (!font) return state.SkipWithError("no CJK font found");
    UiScene ui(font);
    for (auto& v : ui.values) v += "0";
    for (int i = 0; i < 3; ++i) ui.Frame();
    benchsupport::AllocationScope allocations;
    int64_t frames = 0;
    for (auto _ : state) {
        for (auto& v : ui.values) v.back() = static_cast<char>('0' + frames % 10);
        ui.Frame();
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations.Count()) / static_cast<double>(frames);
}
BENCHMARK(BM_UiFrame40ChangingTexts);

// One Chinese glyph made for the atlas the first time it is used (rasterised 4x finer, distance transform).
static void BM_UiNewChineseGlyph(benchmark::State& state) {
    auto font = BenchFont();
    if (!font) return state.SkipWithError("no CJK font found");
    static uint32_t codepoint = 0x4E00;  // new glyphs on every run
    for (auto _ : state) {
        while (font->HasGlyph(codepoint) == false) ++codepoint;
        benchmark::DoNotOptimize(font->GetGlyph(codepoint++));
    }
}
BENCHMARK(BM_UiNewChineseGlyph)->Iterations(400)->Unit(benchmark::kMicrosecond);
