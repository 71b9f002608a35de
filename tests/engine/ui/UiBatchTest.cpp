// The quad batch: commands start where their quads start and split only where the atlas changes.
#include <gtest/gtest.h>

#include "engine/ui/TextLayout.h"
#include "engine/ui/UiBatch.h"
#include "UiTestSupport.h"

using namespace eng;

TEST(UiBatchTest, CommandsCoverTheirOwnQuadsAndSplitOnlyWhereTheAtlasChanges) {
    auto a = uitest::TestFont();
    auto b = Font::LoadFile(uitest::FixturePath("TestFont.otf"), "Other");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const GlyphQuad glyphs[3] = {};
    const glm::mat4 m(1.f);
    const UiRect box{{0, 0}, {10, 10}};
    UiBatch batch;
    batch.AddRect(m, box, glm::vec4(1.f));                   // quad 0: no atlas yet
    batch.AddGlyphs(m, glyphs, 2, glm::vec4(1.f), a.get());  // quads 1-2 join it and fix the atlas
    batch.AddRect(m, box, glm::vec4(1.f));                   // quad 3: rectangles draw with any atlas
    batch.AddGlyphs(m, glyphs, 3, glm::vec4(1.f), b.get());  // quads 4-6: another atlas
    batch.AddRect(m, box, glm::vec4(0.f));                   // invisible: skipped
    batch.AddRect(m, {{0, 0}, {0, 10}}, glm::vec4(1.f));     // empty: skipped
    batch.Break();
    batch.AddRect(m, box, glm::vec4(1.f));  // quad 7: a command of its own
    ASSERT_EQ(batch.Commands().size(), 3u);
    EXPECT_EQ(batch.QuadCount(), 8u);
    const struct {
        Font* font;
        uint32_t first, count;
    } expected[] = {{a.get(), 0, 4}, {b.get(), 4, 3}, {nullptr, 7, 1}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(batch.Commands()[i].AtlasFont, expected[i].font) << i;
        EXPECT_EQ(batch.Commands()[i].FirstQuad, expected[i].first) << i;
        EXPECT_EQ(batch.Commands()[i].QuadCount, expected[i].count) << i;
    }
    EXPECT_EQ(batch.Vertices()[0].Color, UiBatch::PackColor(glm::vec4(1.f)));
    EXPECT_EQ(UiBatch::PackColor({1.f, 0.f, 0.5f, 2.f}), 0xFF8000FFu);
}
