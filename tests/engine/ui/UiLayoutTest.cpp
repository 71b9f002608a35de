// The JSON layout loader: the fixture menu (tests/fixtures/ui/Scenes/Menu.json) builds live widgets where the
// layout puts them; broken files and values are reported and skipped.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLayout.h"
#include "support/GlTestContext.h"
#include "UiTestSupport.h"

using namespace eng;

class UiLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        _previous = Paths::DataFolder();
        Paths::SetDataFolder(uitest::FixturePath(""));
        Font::ClearCache();
        Screen::SetSize(540, 960, 540, 960);  // half the reference resolution
        Input::Reset();
    }
    void TearDown() override {
        Paths::SetDataFolder(_previous);
        Font::ClearCache();
        Input::Reset();
    }
    template <class T>
    T* Get(const char* path) {
        Node* node = scene.FindPath(path);
        EXPECT_NE(node, nullptr) << path;
        return node ? node->GetComponent<T>() : nullptr;
    }
    Scene scene;
    std::string _previous;
};

TEST_F(UiLayoutTest, BuildsTheMenuWithEveryWidgetAndSetting) {
    LogCapture log;
    Node* root = UiLayout::Load(scene, "Scenes/Menu");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
    auto* canvas = root->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->SortingOrder, 5);
    EXPECT_TRUE(canvas->IsScreenSpace());

    auto* score = Get<Text>("Canvas/HUD/ScoreText");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->GetText(), "分数: 0");
    EXPECT_EQ(score->FontSize, 56);
    EXPECT_EQ(score->Alignment, TextAnchor::MiddleLeft);
    EXPECT_FALSE(score->RaycastTarget);
    ASSERT_NE(score->Font, nullptr);
    EXPECT_EQ(score->Font->Name(), "CJKFont");
    EXPECT_NEAR(score->Color.g, 0xE0 / 255.f, 1e-6f);
    // Anchored to the left of the top bar: x 40..540, y 1790..1890 of 1080 x 1920 units, half that in pixels.
    const UiRect r = RectTransform::Of(score->GetNode())->ScreenRect();
    EXPECT_NEAR(r.Min.x, 20.f, 1e-3f);
    EXPECT_NEAR(r.Max.x, 270.f, 1e-3f);
    EXPECT_NEAR(r.Min.y, 895.f, 1e-3f);
    EXPECT_NEAR(r.Max.y, 945.f, 1e-3f);

    auto* title = Get<Text>("Canvas/TitlePanel/TitleText");
    EXPECT_EQ(title->HorizontalOverflow, HorizontalWrapMode::Overflow);
    EXPECT_EQ(title->VerticalOverflow, VerticalWrapMode::Overflow);
    EXPECT_FLOAT_EQ(title->LineSpacing, 1.1f);
    EXPECT_FLOAT_EQ(title->OutlineWidth, 6.f);
    EXPECT_EQ(Get<Text>("Canvas/TitlePanel/SloganBanner/SloganText")->GetText(), "hello");
    EXPECT_EQ(Get<Text>("Canvas/TitlePanel/SloganBanner/SloganText")->Font, score->Font) << "inherited font";
    auto* banner = Get<CanvasGroup>("Canvas/TitlePanel/SloganBanner");
    EXPECT_EQ(banner->Alpha, 0.f);
    EXPECT_FALSE(banner->BlocksRaycasts);
    EXPECT_FLOAT_EQ(Get<Image>("Canvas/HUD/PauseBtn")->CornerRadius, 24.f);
    EXPECT_FLOAT_EQ(Get<Image>("Canvas/TitlePanel")->Color.a, 0xCC / 255.f);
    EXPECT_FLOAT_EQ(Get<Button>("Canvas/HUD/PauseBtn")->PressedColor.r, 0.6f);
    auto* slider = Get<Slider>("Canvas/TitlePanel/VolSlider");
    EXPECT_FLOAT_EQ(slider->Value(), 0.8f);
    EXPECT_FLOAT_EQ(slider->HandleSize, 64.f);
    Node* pause = scene.FindPath("Canvas/PausePanel");
    ASSERT_NE(pause, nullptr);
    EXPECT_FALSE(pause->ActiveSelf());
    EXPECT_FLOAT_EQ(pause->LocalScale.x, 0.5f);
    EXPECT_NEAR(pause->LocalEulerAngles().z, 90.f, 1e-3f);
    EXPECT_EQ(scene.Find("PausePanel"), nullptr) << "hidden nodes are not found among the active ones";
}

TEST_F(UiLayoutTest, LoadedButtonsAnswerThePointer) {
    ASSERT_NE(UiLayout::Load(scene, "Scenes/Menu"), nullptr);
    int clicks = 0;
    Get<Button>("Canvas/HUD/PauseBtn")->OnClick.AddListener([&] { ++clicks; });
    // PauseBtn: x 900..1040, y 1790..1890 units; its centre is (485, 920) in pixels. The label on the button
    // passes the press on to it.
    const auto click = [&] {
        for (bool down : {true, false}) {
            Input::BeginFrame();
            Input::SetMousePosition({485, 920});
            Input::SetMouseButton(0, down);
            scene.StepFrames(1);
        }
    };
    click();
    EXPECT_EQ(clicks, 0) << "the title panel, drawn over the HUD, takes the press";
    scene.FindPath("Canvas/TitlePanel")->SetActive(false);
    click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiLayoutTest, BrokenFilesBuildNothingAndBadValuesAreSkippedWithALine) {
    {
        LogCapture log;
        EXPECT_EQ(UiLayout::Load(scene, "Scenes/Nowhere"), nullptr);
        EXPECT_TRUE(log.Contains("Scenes/Nowhere"));
    }
    for (const char* text : {"{\"name\": \"A\",\n \"children\": [}", "[1, 2]", ""}) {
        SCOPED_TRACE(text);
        LogCapture log;
        EXPECT_EQ(UiLayout::Build(scene, text, "inline.json"), nullptr);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_TRUE(log.Contains("inline.json"));
    }
    EXPECT_EQ(scene.NodeCount(), 0u);
    {
        LogCapture log;
        UiLayout::Build(scene, "{\"name\": \"A\",\n \"children\": [}", "inline.json");
        EXPECT_TRUE(log.Contains("line 2")) << log.Lines()[0].text;
    }

    LogCapture log;
    Node* root = UiLayout::Build(scene, R"({"name": "Root", "children": [
        {"name": "Box", "size": "big", "position": [1, 2, 3], "colr": [1, 0, 0],
         "text": {"value": "ok", "fontSize": "huge", "alignment": "Centre"},
         "image": {"color": "#12345"}, "font": "Fonts/Missing"}]})",
                                 "inline.json");
    ASSERT_NE(root, nullptr);
    Node* box = scene.FindPath("Root/Box");
    ASSERT_NE(box, nullptr);
    auto* text = box->GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "ok");
    EXPECT_EQ(text->FontSize, 14);
    EXPECT_EQ(text->Alignment, TextAnchor::UpperLeft);
    EXPECT_EQ(text->Font, nullptr);
    EXPECT_EQ(RectTransform::Of(box)->SizeDelta, glm::vec2(100, 100));
    EXPECT_EQ(box->GetComponent<Image>()->Color, glm::vec4(1.f));
    for (const char* key : {"\"size\"", "\"position\"", "\"fontSize\"", "\"alignment\"", "\"color\"", "Fonts/Missing"})
        EXPECT_EQ(log.Count(key), 1) << key;
    EXPECT_EQ(log.Count("Root/Box"), 6) << "each line names the node";
    EXPECT_TRUE(log.Contains("unknown key \"colr\""));
}

// Layouts beyond the limits are refused whole, at once and with one line, however they are built: 100,000 levels
// once overflowed the stack and 10,000 made every frame take most of a second.
TEST_F(UiLayoutTest, LayoutsBeyondTheLimitsAreRefusedWhole) {
    auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += "{\"name\": \"N\", \"children\": [";
        for (int i = 0; i < levels; ++i) text += "]}";
        return text;
    };
    auto wide = [](size_t nodes) {
        std::string text = "{\"name\": \"Root\", \"children\": [";
        for (size_t i = 0; i < nodes; ++i) text += std::string(i ? "," : "") + "{\"children\": [{}, {}]}";
        return text + "]}";
    };
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {nested(100000), "larger than 1048576 bytes"},
        {nested(10000), "nested deeper than"},
        {nested(30), "nested deeper than"},
        {wide(UiLayout::MaxNodes / 3 + 1), "more than 2000 nodes"},
        {"{\"name\": \"" + std::string(5000, 'x') + "\"}", "a string longer than"},
        {"{\"size\": [1" +
             [] {
                 std::string more;
                 for (int i = 0; i < 5000; ++i) more += ",1";
                 return more;
             }() +
             "]}",
         "more than 4096 elements"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        LogCapture log;
        EXPECT_EQ(UiLayout::Build(scene, c.text, "deep.json"), nullptr);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Contains("deep.json is refused: ")) << log.Lines()[0].text;
        EXPECT_TRUE(log.Contains(c.why)) << log.Lines()[0].text;
    }
    EXPECT_EQ(scene.NodeCount(), 0u) << "nothing of a refused layout is made";
    EXPECT_NE(UiLayout::Build(scene, nested(20), "deep.json"), nullptr) << "twenty levels are fine";
}

TEST_F(UiLayoutTest, TheMenuDrawsWhereItIsLaidOut) {
    if (!testsupport::GlTestContext::Get(64, 64)) GTEST_SKIP() << "no GL ES 3 context";
    ASSERT_NE(UiLayout::Load(scene, "Scenes/Menu"), nullptr);
    RenderTarget target(540, 960);
    ASSERT_TRUE(target.BindForDrawing());
    glViewport(0, 0, 540, 960);
    glClearColor(0.3f, 0.5f, 0.7f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    Renderer renderer;
    CanvasRenderer().DrawScreenCanvases(scene, renderer);
    const auto pixels = target.ReadPixels();
    if (std::getenv("TRW_UI_SHOTS")) Screenshot::WritePng("/tmp/trw-ui-menu.png", 540, 960, pixels);
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 540 + static_cast<size_t>(x)]; };
    // The panel darkens the sky colour; the slider's fill is orange at its left end, its track grey at the right.
    EXPECT_LT(at(10, 300).b, 100);
    const Color32 fill = at(200, 330), track = at(420, 330);
    EXPECT_GT(fill.r, 200);
    EXPECT_LT(fill.b, 120);
    EXPECT_LT(track.r, 100);
    // The title's glyphs are white on the dark panel, in a band around y = 730.
    int lit = 0;
    for (int y = 690; y < 770; ++y)
        for (int x = 0; x < 540; ++x) lit += at(x, y).r > 200 && at(x, y).b > 200;
    EXPECT_GT(lit, 2000);
}

// A phone's notch and home bar: a node laid out in the safe area keeps clear of the insets, and the reference
// rectangle is scaled to fit inside them. A window wider than tall takes the landscape reference and the nodes'
// landscape geometry, and gives them back when it turns upright; what code moved on a node the layout places the
// same both ways stays where it is.
TEST_F(UiLayoutTest, SafeAreaAndLandscapeGeometryFollowTheWindow) {
    LogCapture log;
    Node* root = UiLayout::Build(scene, R"({"name": "Canvas",
        "canvas": {"referenceResolution": [1080, 1920], "landscapeReferenceResolution": [1920, 1080]},
        "children": [{"name": "Panel", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0], "children": [
            {"name": "Corner", "safeArea": true, "anchor": [1, 1], "pivot": [1, 1], "size": [100, 100],
             "landscape": {"anchor": [0, 0], "pivot": [0, 0], "scale": [2, 2]}},
            {"name": "Plain", "anchor": [1, 1], "pivot": [1, 1], "size": [100, 100]}]}]})",
                                 "inline.json");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
    auto* canvas = root->GetComponent<Canvas>();
    auto* corner = RectTransform::Of(scene.FindPath("Canvas/Panel/Corner"));
    auto* plain = RectTransform::Of(scene.FindPath("Canvas/Panel/Plain"));
    ASSERT_TRUE(canvas && corner && plain);
    const auto expectRect = [](const RectTransform* rt, glm::vec2 lo, glm::vec2 hi, const char* what) {
        const UiRect r = rt->ScreenRect();
        EXPECT_NEAR(r.Min.x, lo.x, 1e-2f) << what;
        EXPECT_NEAR(r.Min.y, lo.y, 1e-2f) << what;
        EXPECT_NEAR(r.Max.x, hi.x, 1e-2f) << what;
        EXPECT_NEAR(r.Max.y, hi.y, 1e-2f) << what;
    };
    struct Case {
        const char* what;
        int w, h;
        SafeInsets insets;
        float factor;
        glm::vec2 cornerMin, cornerMax;
    } cases[] = {
        // Upright, no insets: half the reference, both in the window's top-right corner.
        {"upright", 540, 960, {}, 0.5f, {490, 910}, {540, 960}},
        // Upright with a notch (40 px) and a home bar (20 px): the height left decides, 900 / 1920.
        {"upright, notch", 540, 960, {0, 40, 10, 20}, 0.46875f, {530 - 46.875f, 920 - 46.875f}, {530, 920}},
        // Sideways: the landscape reference and geometry, twice the size at the bottom-left of the safe area.
        {"sideways", 960, 540, {}, 0.5f, {0, 0}, {100, 100}},
        {"sideways, notch", 960, 540, {30, 0, 30, 15}, 900.f / 1920, {30, 15}, {30 + 93.75f, 15 + 93.75f}},
        {"upright again", 540, 960, {}, 0.5f, {490, 910}, {540, 960}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen::SetSize(c.w, c.h, c.w, c.h);
        Screen::SetInsets(c.insets);
        plain->AnchoredPosition = {-5, 0};  // moved by code: no orientation puts it back
        canvas->FollowOrientation();
        EXPECT_EQ(canvas->InLandscape(), c.w > c.h);
        EXPECT_NEAR(canvas->ScaleFactor(), c.factor, 1e-5f);
        expectRect(corner, c.cornerMin, c.cornerMax, "Corner");
        const float s = c.factor;
        expectRect(plain, {c.w - 105 * s, c.h - 100 * s}, {c.w - 5 * s, static_cast<float>(c.h)}, "Plain");
    }
    Screen::SetInsets({});
    Screen::SetSize(540, 960, 540, 960);

    // A landscape block that is not an object, or holds a key that is no geometry, is reported.
    LogCapture bad;
    UiLayout::Build(scene, R"({"name": "A", "children": [{"name": "B", "landscape": 3},
        {"name": "C", "landscape": {"color": [1, 0, 0]}}, {"name": "D", "safeArea": 1}]})",
                    "inline.json");
    EXPECT_TRUE(bad.Contains("A/B: \"landscape\" must be an object"));
    EXPECT_TRUE(bad.Contains("A/C landscape: unknown key \"color\""));
    EXPECT_TRUE(bad.Contains("A/D: \"safeArea\" must be true or false"));
}
