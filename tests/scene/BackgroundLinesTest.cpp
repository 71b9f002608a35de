// The two background lines: their canvas and settings, their texts in each language, their placement for every
// camera fit, and a missing font.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameFixture.h"
#include "game/SceneDressing.h"
#include "scene/BackgroundLines.h"
#include "scene/DataFolderWithFont.h"
#include "ui/Strings.h"

namespace fs = std::filesystem;
using testsupport::GameFixture;
using trw::BackgroundLines;

TEST(BackgroundLinesSize, FontSizeFollowsTheHalfHeightRoundingHalvesToEven) {
    struct Case {
        float o;
        int size;
    };
    // The size is 22 times the half-height. The last three cases land on halves: 104.5 goes down
    // to 104, while 105.5 goes up to 106 and 103.5 up to 104. Rounding halves upward would give
    // 105 for the first, and cutting off the fraction would give 105 for the second.
    for (const Case& c : {Case{5.f, 110}, Case{8.f, 176}, Case{10.f, 220}, Case{12.f, 264}, Case{4.75f, 104},
                          Case{105.5f / 22.f, 106}, Case{103.5f / 22.f, 104}})
        EXPECT_EQ(BackgroundLines::FontSizeFor(c.o), c.size) << "half-height " << c.o;
    // The view is 15 by 10 world units. One unit of margin on each side makes it 17 by 12, at 100
    // canvas units to the world unit.
    EXPECT_EQ(BackgroundLines::CanvasSizeFor(5.f, 1.5f), glm::vec2(1700.f, 1200.f));
}

namespace {

// The game with a font for the lines, in English (the fixture font holds Latin letters).
class BackgroundLinesTest : public GameFixture {
protected:
    // The folder and the language have to be set here, because the lines already exist when a test
    // body starts.
    void BeforeBuild() override {
        _data = std::make_unique<testsupport::DataFolderWithFont>("bglines");
        eng::Settings::SetInt("TRW_Lang", trw::Strings::EN);
    }
    // The game goes first: resetting _data clears the font cache and deletes the folder that the
    // lines' font came from.
    void TearDown() override {
        GameFixture::TearDown();
        _data.reset();
    }
    eng::RectTransform* Rect(int line) {
        return eng::RectTransform::Of(gm->Dressing().BackgroundLine(line)->GetNode());
    }

    std::unique_ptr<testsupport::DataFolderWithFont> _data;
};

}  // namespace

TEST_F(BackgroundLinesTest, BuiltOnAWorldCanvasBehindThePlay) {
    ASSERT_TRUE(gm->Dressing().BackgroundLinesBuilt());
    eng::Canvas* canvas = gm->Dressing().BackgroundLinesCanvas();
    ASSERT_NE(canvas, nullptr);
    eng::Node* node = canvas->GetNode();
    EXPECT_EQ(node->Name(), "BgLinesCanvas");
    EXPECT_EQ(node->Parent(), nullptr);
    EXPECT_EQ(canvas->RenderMode, eng::CanvasRenderMode::WorldSpace);
    EXPECT_EQ(canvas->SortingOrder, -90);
    EXPECT_EQ(gm->Dressing().BackgroundLineSortingOrder(), -90);
    EXPECT_EQ(canvas->CameraNode.Get(), parts.Camera->GetNode());
    // At this scale 100 canvas units make one world unit, so the 2000 by 200 box of each line
    // covers 20 by 2 units of the world.
    EXPECT_EQ(node->LocalScale, glm::vec3(0.01f));
    EXPECT_EQ(node->LocalPosition, glm::vec3(0.f, 0.f, 4.2f));
    for (int line = 0; line < 2; ++line) {
        eng::Text* t = gm->Dressing().BackgroundLine(line);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetNode()->Name(), line == 0 ? "BgLine1" : "BgLine2");
        EXPECT_EQ(t->GetNode()->Parent(), node);
        EXPECT_NE(t->Font, nullptr);
        EXPECT_EQ(t->Alignment, eng::TextAnchor::MiddleCenter);
        EXPECT_EQ(t->HorizontalOverflow, eng::HorizontalWrapMode::Overflow);
        EXPECT_EQ(t->VerticalOverflow, eng::VerticalWrapMode::Overflow);
        EXPECT_EQ(t->Color, glm::vec4(0.92f, 0.78f, 0.45f, 0.3f));
        EXPECT_FALSE(t->RaycastTarget);
        EXPECT_EQ(Rect(line)->SizeDelta, glm::vec2(2000.f, 200.f));
        EXPECT_EQ(Rect(line)->Pivot, glm::vec2(0.5f));
    }
    // The text getters count the lines from 1, while BackgroundLine(line) counts them from 0.
    EXPECT_EQ(gm->Dressing().BackgroundLine1Text(), trw::Strings::Get(trw::Strings::EN, "bgline1"));
    EXPECT_EQ(gm->Dressing().BackgroundLine2Text(), trw::Strings::Get(trw::Strings::EN, "bgline2"));
}

TEST_F(BackgroundLinesTest, PlacedForEveryCameraFit) {
    struct Case {
        float aspect;
        float o;
        int size;
    };
    // The half-heights fit the larger of 5 and 4.5 / aspect: 4.5 / 0.5625 = 8 and 4.5 / 0.45 = 10,
    // while 4.5 / 1.6 is only 2.8 and stays at 5. So one wide view and two narrow ones are
    // covered.
    for (const Case& c : {Case{1.6f, 5.f, 110}, Case{0.5625f, 8.f, 176}, Case{0.45f, 10.f, 220}}) {
        gm->TestSetAspectOverride(c.aspect);
        SCOPED_TRACE(c.aspect);
        // Everything below is worked out from this half-height, so a wrong camera fit ends the
        // test here and does not show up as a string of placement errors.
        ASSERT_FLOAT_EQ(gm->CurrentOrthoSize(), c.o);
        // Positions are in canvas units: at half-height 8 the upper line sits at 496, which is
        // 4.96 world units, and the lower one at 288.
        EXPECT_NEAR(Rect(0)->AnchoredPosition.y, 62.f * c.o, 1e-3f);
        EXPECT_NEAR(Rect(1)->AnchoredPosition.y, 36.f * c.o, 1e-3f);
        EXPECT_EQ(Rect(0)->AnchoredPosition.x, 0.f);
        EXPECT_EQ(gm->Dressing().BackgroundLine(0)->FontSize, c.size);
        EXPECT_EQ(gm->Dressing().BackgroundLine(1)->FontSize, c.size);
        const glm::vec2 size = eng::RectTransform::Of(gm->Dressing().BackgroundLinesCanvas()->GetNode())->SizeDelta;
        // At aspect 0.5625 and half-height 8 this is (9 + 2) * 100 = 1100 wide, and the height is
        // (16 + 2) * 100 = 1800.
        EXPECT_NEAR(size.x, (2.f * c.o * c.aspect + 2.f) * 100.f, 1e-2f);
        EXPECT_NEAR(size.y, (2.f * c.o + 2.f) * 100.f, 1e-2f);
        // In the world: the upper line 0.62 o above the view's centre.
        const std::array<glm::vec3, 4> corners = Rect(0)->WorldCorners();
        // The first two corners lie on opposite horizontal edges, so their mean height is that of
        // the box's middle, where the centred text sits.
        EXPECT_NEAR((corners[0].y + corners[1].y) * 0.5f, 0.62f * c.o, 1e-3f);
        // Each line is drawn within the visible width.
        for (int line = 0; line < 2; ++line) {
            eng::Text* t = gm->Dressing().BackgroundLine(line);
            float widest = 0.f;
            for (const eng::TextLine& l : t->Layout().Lines()) widest = std::max(widest, l.Width);
            // Without this an empty layout, with width 0, would pass the upper limit below.
            EXPECT_GT(widest, 0.f);
            // The laid-out width is brought to world units by the line's own scale and then the
            // canvas's 0.01. At half-height 10 and aspect 0.45 the view is 9 wide, so a line may
            // take up 8.19.
            EXPECT_LE(widest * t->GetNode()->LocalScale.x * 0.01f, 2.f * c.o * c.aspect * 0.91f) << "line " << line;
        }
    }
    gm->TestRestoreBaseCamera();
    // Back at half-height 5 the figures are 22 * 5 = 110, 62 * 5 = 310 and 36 * 5 = 180.
    EXPECT_EQ(gm->Dressing().BackgroundLine(0)->FontSize, 110);
    EXPECT_NEAR(Rect(0)->AnchoredPosition.y, 310.f, 1e-3f);
    EXPECT_NEAR(Rect(1)->AnchoredPosition.y, 180.f, 1e-3f);
}

TEST_F(BackgroundLinesTest, ALanguageChangeRefillsTheTextsAndKeepsThePlace) {
    gm->TestSetAspectOverride(1.6f);
    const glm::vec2 before = Rect(0)->AnchoredPosition;
    // The fixture starts in English, so each step is a real change, and the last one covers the
    // way back. Only strings, position and size are compared, so the font need not hold every
    // character.
    for (int lang : {trw::Strings::HANT, trw::Strings::ZH, trw::Strings::EN}) {
        gm->SetLanguage(lang);
        EXPECT_EQ(gm->Dressing().BackgroundLine1Text(), trw::Strings::Get(lang, "bgline1"));
        EXPECT_EQ(gm->Dressing().BackgroundLine2Text(), trw::Strings::Get(lang, "bgline2"));
        EXPECT_EQ(Rect(0)->AnchoredPosition, before);
        EXPECT_EQ(gm->Dressing().BackgroundLine(0)->FontSize, 110);
    }
}

namespace {
// No font asset at all: an empty data folder.
class BackgroundLinesNoFontTest : public GameFixture {
protected:
    void BeforeBuild() override {
        _previous = eng::Paths::DataFolder();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        _dir = fs::temp_directory_path() / ("trw-bglines-none-" + std::to_string(::getpid()));
        fs::create_directories(_dir);
        eng::Paths::SetDataFolder(_dir.string());
        // A font cached by an earlier test would otherwise still be found, and the missing one
        // would never be noticed.
        eng::Font::ClearCache();
        // Kept as a member and started before the build, because the message is logged while the
        // game is being built.
        _log = std::make_unique<eng::LogCapture>();
    }
    void TearDown() override {
        _log.reset();
        eng::Paths::SetDataFolder(_previous);
        // Drops whatever was looked up in the empty folder before another test uses the restored
        // one.
        eng::Font::ClearCache();
        fs::remove_all(_dir);
        GameFixture::TearDown();
    }
    fs::path _dir;
    std::string _previous;
    std::unique_ptr<eng::LogCapture> _log;
};
}  // namespace

TEST_F(BackgroundLinesNoFontTest, AMissingFontIsLoggedAndTheLinesAreStillMade) {
    // One message in all, not one for each line.
    EXPECT_EQ(_log->Count("TRW CJK font not found for background lines"), 1);
    ASSERT_TRUE(gm->Dressing().BackgroundLinesBuilt());
    EXPECT_EQ(gm->Dressing().BackgroundLine(0)->Font, nullptr);
    EXPECT_EQ(gm->Dressing().BackgroundLine1Text(), trw::Strings::Get(0, "bgline1"));
    // The size still follows the camera without a font: 22 * 10 = 220.
    gm->TestSetAspectOverride(0.45f);
    EXPECT_EQ(gm->Dressing().BackgroundLine(0)->FontSize, 220);
    // Lets the running game pass through whole frames while the lines' font is null, before the
    // language change refills them.
    Frames(3);
    gm->SetLanguage(2);
    EXPECT_EQ(gm->Dressing().BackgroundLine2Text(), trw::Strings::Get(2, "bgline2"));
}
