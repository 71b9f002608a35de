// Text layout: alignment, line breaks, wrapping (Latin and Chinese), overflow and truncation, skipped glyphs,
// and that an unchanged text is not laid out again.
#include <gtest/gtest.h>

#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "UiTestSupport.h"

using namespace eng;

namespace {

// The rectangle is centred on the origin with y up, so its edges lie at plus and minus half the
// width and height: 400 x 200 gives left -200 and top 100. Settings not assigned here keep their
// defaults.
TextLayoutSettings Settings(float width, float height, TextAnchor alignment = TextAnchor::UpperLeft) {
    TextLayoutSettings s;
    s.FontSize = 40.f;
    s.Alignment = alignment;
    s.Rect = {{-width / 2, -height / 2}, {width / 2, height / 2}};
    return s;
}

// Measures a text by laying it out with wrapping off, so the 10-unit rectangle does not matter.
// The wrapping tests build their rectangles from this width instead of fixed numbers, which ties
// them to the font's real advances. Only the first line is measured, so the text must hold no line
// break.
float OverflowWidth(Font* font, const char* text) {
    TextLayout layout;
    TextLayoutSettings s = Settings(10.f, 1000.f);
    s.HorizontalOverflow = HorizontalWrapMode::Overflow;
    layout.Build(font, text, s);
    return layout.Lines().at(0).Width;
}

// Shows where the lines broke. Spaces make no quad: "one two" counts 6.
std::vector<int> QuadsPerLine(const TextLayout& layout) {
    std::vector<int> counts;
    for (const auto& line : layout.Lines()) counts.push_back(line.QuadCount);
    return counts;
}

}  // namespace

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = uitest::TestFont();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the font
        // without checking it.
        ASSERT_NE(font, nullptr);
    }
    // Held for the whole test, because Build is handed only the raw pointer.
    std::shared_ptr<Font> font;
};

TEST_F(TextLayoutTest, NineWayAlignmentPlacesTheLineBoxAgainstTheRightEdges) {
    const float size = 40.f;
    // Descent is measured upwards from the baseline like Ascent, so subtracting it gives the full
    // height of the line box. Both are fractions of the font size.
    const float lineBox = (font->Ascent() - font->Descent()) * size;
    // Relies on the order of the TextAnchor values: the column is a % 3 and the row a / 3, so 5 is
    // the middle row, right column.
    for (int a = 0; a < 9; ++a) {
        SCOPED_TRACE("alignment " + std::to_string(a));
        TextLayout layout;
        const TextLayoutSettings s = Settings(400.f, 200.f, static_cast<TextAnchor>(a));
        layout.Build(font.get(), "AB", s);
        ASSERT_EQ(layout.Lines().size(), 1u);
        const TextLine& line = layout.Lines()[0];
        EXPECT_GT(line.Width, 0.f);
        const float left = line.Left, right = line.Left + line.Width;
        switch (a % 3) {
            case 0:
                EXPECT_FLOAT_EQ(left, -200.f);
                break;
            case 1:
                EXPECT_NEAR((left + right) / 2, 0.f, 1e-3f);
                break;
            case 2:
                EXPECT_FLOAT_EQ(right, 200.f);
                break;
        }
        const float top = line.Baseline + font->Ascent() * size;
        const float bottom = top - lineBox;
        switch (a / 3) {
            case 0:
                EXPECT_FLOAT_EQ(top, 100.f);
                break;
            case 1:
                EXPECT_NEAR((top + bottom) / 2, 0.f, 1e-3f);
                break;
            case 2:
                EXPECT_NEAR(bottom, -100.f, 1e-3f);
                break;
        }
        // The glyphs sit on the line: every quad inside the line's horizontal span, give or take the padding.
        for (const auto& q : layout.Quads()) {
            EXPECT_GE(q.Min.x, left - size * 0.3f);
            EXPECT_LE(q.Max.x, right + size * 0.3f);
        }
    }
}

TEST_F(TextLayoutTest, LineBreaksStartNewLinesOneLineHeightApart) {
    TextLayout layout;
    layout.Build(font.get(), "AB\nCD\r\n\nE", Settings(400.f, 1000.f));
    // The carriage return draws nothing, and the empty line between two breaks still counts as a
    // line and takes its height.
    EXPECT_EQ(QuadsPerLine(layout), (std::vector<int>{2, 2, 0, 1}));
    EXPECT_GT(layout.LineHeight(), 40.f);
    for (size_t i = 1; i < layout.Lines().size(); ++i)
        EXPECT_NEAR(layout.Lines()[i - 1].Baseline - layout.Lines()[i].Baseline, layout.LineHeight(), 1e-3f);
}

TEST_F(TextLayoutTest, WrapsBetweenWordsAndBreaksAWordOnlyWhenItAloneIsTooWide) {
    const float fits = OverflowWidth(font.get(), "one two");
    ASSERT_GT(OverflowWidth(font.get(), "three four"), fits) << "the case needs the last two words not to fit";
    TextLayout layout;
    // One unit of slack keeps rounding from pushing "two" down. "three four" is wider than the
    // rectangle, hence three lines of 6, 5 and 4 letters; if it fitted, there would be two lines
    // of 6 and 9.
    layout.Build(font.get(), "one two three four", Settings(fits + 1.f, 1000.f));
    EXPECT_EQ(QuadsPerLine(layout), (std::vector<int>{6, 5, 4}));
    for (const auto& line : layout.Lines()) EXPECT_LE(line.Width, fits + 1.f);

    const float narrow = OverflowWidth(font.get(), "ABC");
    // A single word with no space to break at is cut wherever the next letter would not fit. The
    // counts rest on DEF and GHI being no more than half a unit wider than ABC.
    layout.Build(font.get(), "ABCDEFGHIJ", Settings(narrow + 0.5f, 1000.f));
    EXPECT_EQ(QuadsPerLine(layout), (std::vector<int>{3, 3, 3, 1}));
}

TEST_F(TextLayoutTest, ChineseWrapsBetweenCharactersButNeverBeforeClosingPunctuation) {
    const float fourCharacters = OverflowWidth(font.get(), "开始游戏");
    TextLayout layout;
    layout.Build(font.get(), "开始游戏开始游戏", Settings(fourCharacters + 1.f, 1000.f));
    EXPECT_EQ(QuadsPerLine(layout), (std::vector<int>{4, 4}));
    // "，" may not begin a line, so "戏" goes down with it.
    layout.Build(font.get(), "开始游戏，开始", Settings(fourCharacters + 1.f, 1000.f));
    EXPECT_EQ(QuadsPerLine(layout), (std::vector<int>{3, 4}));
    // Mixed with Latin: "分数: 0" stays whole when it fits.
    layout.Build(font.get(), "分数: 0", Settings(1000.f, 1000.f));
    EXPECT_EQ(QuadsPerLine(layout), (std::vector<int>{4}));
}

TEST_F(TextLayoutTest, OverflowAndTruncation) {
    TextLayout layout;
    TextLayoutSettings s = Settings(100.f, 1000.f);
    s.HorizontalOverflow = HorizontalWrapMode::Overflow;
    layout.Build(font.get(), "one two three four", s);
    ASSERT_EQ(layout.Lines().size(), 1u);
    EXPECT_GT(layout.Lines()[0].Width, 100.f);

    // Room for exactly two lines: truncation keeps the first two, overflow keeps all five.
    const float lineBox = (font->Ascent() - font->Descent()) * 40.f;
    // The line height is known only after a Build, so one digit is laid out first; the zero height
    // of the rectangle does not affect it.
    s = Settings(400.f, 0.f);
    layout.Build(font.get(), "1", s);
    // The first line needs its line box and each further line adds one line height, so two lines
    // take lineBox + LineHeight, not twice either.
    const float twoLines = lineBox + layout.LineHeight();
    s = Settings(400.f, twoLines + 1.f);
    layout.Build(font.get(), "1\n2\n3\n4\n5", s);
    // The total counts the lines before truncation, while Lines() holds just those that were kept.
    EXPECT_EQ(layout.TotalLineCount(), 5);
    EXPECT_EQ(QuadsPerLine(layout), (std::vector<int>{1, 1}));
    s.VerticalOverflow = VerticalWrapMode::Overflow;
    layout.Build(font.get(), "1\n2\n3\n4\n5", s);
    EXPECT_EQ(layout.Lines().size(), 5u);
    // A rectangle too low for even one line shows nothing when truncating.
    s = Settings(400.f, lineBox - 2.f);
    layout.Build(font.get(), "1", s);
    EXPECT_TRUE(layout.Quads().empty());
}

TEST_F(TextLayoutTest, MissingGlyphsAndBrokenBytesAreSkippedWithoutTakingRoom) {
    TextLayout plain, skipped;
    const TextLayoutSettings s = Settings(1000.f, 200.f, TextAnchor::MiddleCenter);
    plain.Build(font.get(), "AB", s);
    // The cases are a private-use character, a character outside the font, a byte that UTF-8 does
    // not use, and a three-byte sequence cut after two. Each literal is split before "B" because B
    // is a hex digit and would otherwise be read as part of the escape.
    for (const char* text : {"A\xEE\x80\x80"
                             "B",
                             "A\xE9\xBE\x8D"
                             "B",
                             "A\xFF"
                             "B",
                             "A\xE4\xB8"
                             "B"}) {
        SCOPED_TRACE(text);
        skipped.Build(font.get(), text, s);
        ASSERT_EQ(skipped.Quads().size(), 2u);
        EXPECT_FLOAT_EQ(skipped.Lines()[0].Width, plain.Lines()[0].Width);
        // Quad 1 is the "B". In a centred line, room given to the skipped character would move it,
        // even if nothing were drawn there.
        EXPECT_EQ(skipped.Quads()[1].Min, plain.Quads()[1].Min);
    }
    EXPECT_FALSE(font->HasGlyph(0x9F8D));  // 龍 is not in the subset
    // The same layout object is reused, so a null font must also clear the quads of the build
    // before.
    skipped.Build(nullptr, "AB", s);
    EXPECT_TRUE(skipped.Quads().empty());
}

TEST_F(TextLayoutTest, TextIsLaidOutAgainOnlyWhenSomethingChanged) {
    Scene scene;
    Node* node = scene.CreateNode("Label");
    auto* rt = node->AddComponent<RectTransform>();
    rt->SizeDelta = {300.f, 100.f};
    auto* text = node->AddComponent<Text>();
    text->Font = font;
    text->FontSize = 30;
    text->SetText("分数: 0");
    text->Layout();
    EXPECT_EQ(text->LayoutCount(), 1);
    for (int i = 0; i < 10; ++i) {
        // A new string with equal contents: the comparison must go by the characters, so setting
        // the same score each frame costs no layout.
        text->SetText(std::string("分数: ") + "0");
        rt->AnchoredPosition.x += 5.f;  // moving does not change the layout
        text->Layout();
    }
    EXPECT_EQ(text->LayoutCount(), 1);
    text->SetText("分数: 10");
    text->Layout();
    EXPECT_EQ(text->LayoutCount(), 2);
    // Size and font size are assigned directly, without a call that could announce the change, so
    // Layout has to notice it. The count is cumulative and rises by one for each change.
    rt->SizeDelta.x = 200.f;
    text->Layout();
    EXPECT_EQ(text->LayoutCount(), 3);
    text->FontSize = 31;
    text->Layout();
    EXPECT_EQ(text->LayoutCount(), 4);
}
