// Fonts by asset path, collections, the cache, broken files, and glyphs made into the atlas on demand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"
#include "UiTestSupport.h"

using namespace eng;
namespace fs = std::filesystem;

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        _previous = Paths::DataFolder();
        _dir = fs::temp_directory_path() / ("trw-ui-fonts-" + std::to_string(getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir / "Fonts");
        Paths::SetDataFolder(_dir.string());
        Font::ClearCache();
    }
    void TearDown() override {
        Paths::SetDataFolder(_previous);
        Font::ClearCache();
        fs::remove_all(_dir);
    }
    void Copy(const std::string& fixture, const std::string& asset) {
        fs::copy_file(uitest::FixturePath(fixture), _dir / asset, fs::copy_options::overwrite_existing);
    }
    void Write(const std::string& asset, const std::string& bytes) {
        std::ofstream(_dir / asset, std::ios::binary) << bytes;
    }
    fs::path _dir;
    std::string _previous;
};

TEST_F(FontTest, LoadsByPathWithAnyFontExtensionAndTakesTheAssetName) {
    Copy("TestFont.otf", "Fonts/CJKFont.otf");
    Copy("TestFont.otf", "Fonts/Plain.ttf");
    Copy("TestFontPair.ttc", "Fonts/Pair.ttc");
    auto cjk = Font::Load("Fonts/CJKFont");
    ASSERT_NE(cjk, nullptr);
    EXPECT_EQ(cjk->Name(), "CJKFont");
    EXPECT_TRUE(cjk->HasGlyph(U'分'));
    EXPECT_TRUE(cjk->HasGlyph(U'遊'));
    EXPECT_EQ(Font::Load("Fonts/CJKFont"), cjk) << "loads are cached, so texts share one atlas";
    auto plain = Font::Load("Fonts/Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Name(), "Plain");
    // A collection opens its first face: the simplified-Chinese one holds 中 but not 體.
    auto pair = Font::Load("Fonts/Pair");
    ASSERT_NE(pair, nullptr);
    EXPECT_TRUE(pair->HasGlyph(U'中'));
    EXPECT_FALSE(pair->HasGlyph(U'體'));
    auto second = Font::LoadFile((_dir / "Fonts/Pair.ttc").string(), "Pair", 1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->HasGlyph(U'體'));
}

TEST_F(FontTest, MissingOrBrokenFontsLoadAsNoneWithAnErrorNamingThePath) {
    std::string good;
    ASSERT_TRUE(Paths::ReadFile(uitest::FixturePath("TestFont.otf"), good));
    std::string damagedTable = good;
    damagedTable[12 + 8] = '\x7f';  // first table's offset far past the end
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(~flipped[good.size() / 2]);  // one byte inside a table
    const struct {
        const char* asset;
        std::string bytes;
    } broken[] = {
        {"Fonts/Empty.otf", ""},
        {"Fonts/Noise.ttf", std::string(3000, '\x5a')},
        {"Fonts/Half.otf", good.substr(0, good.size() / 2)},
        {"Fonts/Header.otf", good.substr(0, 40)},
        {"Fonts/Table.otf", damagedTable},
        {"Fonts/Flipped.otf", flipped},
        {"Fonts/Collection.ttc", std::string("ttcf\0\1\0\0\0\0\0\x40", 12) + std::string(20, '\0')},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.asset);
        Write(b.asset, b.bytes);
        std::string path = b.asset;
        path = path.substr(0, path.find('.'));
        LogCapture log;
        EXPECT_EQ(Font::Load(path), nullptr);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_TRUE(log.Contains(path)) << log.Lines()[0].text;
    }
    LogCapture log;
    EXPECT_EQ(Font::Load("Fonts/CJKFont"), nullptr);
    EXPECT_TRUE(log.Contains("Fonts/CJKFont"));
    EXPECT_EQ(Font::Load("../Fonts/CJKFont"), nullptr);
}

TEST_F(FontTest, RandomDamageNeverCrashesALoadOrALayout) {
    std::string good;
    ASSERT_TRUE(Paths::ReadFile(uitest::FixturePath("TestFont.otf"), good));
    std::mt19937 random(7);
    LogCapture log;
    int loaded = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good;
        for (int k = 0; k <= round % 4; ++k) bytes[random() % bytes.size()] = static_cast<char>(random());
        auto font = Font::FromBytes(bytes, "Damaged", 0, "damaged.otf");
        if (!font) continue;
        ++loaded;  // the damage hit nothing that matters (a byte set to its own value, or padding)
        TextLayout layout;
        TextLayoutSettings s;
        s.FontSize = 30.f;
        s.Rect = {{-100.f, -100.f}, {100.f, 100.f}};
        layout.Build(font.get(), "AB gy 分数生命开始", s);
    }
    EXPECT_LT(loaded, 30);
    EXPECT_GT(log.Count("damaged.otf"), 270);
}

TEST_F(FontTest, GlyphsAreMadeOnceIntoTheAtlasWhenFirstAsked) {
    auto font = Font::LoadFile(uitest::FixturePath("TestFont.otf"), "TestFont");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GlyphCount(), 0);
    const Glyph* a = font->GetGlyph(U'分');
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->Visible);
    EXPECT_NEAR(a->Advance, 1.f, 0.01f);  // Chinese characters are one em wide
    EXPECT_EQ(font->GetGlyph(U'分'), a);
    EXPECT_EQ(font->GlyphCount(), 1);
    // The distance field is inside-high: the texel at the glyph's centre region holds ink somewhere, the border
    // (the padding) holds outside values.
    const auto& atlas = font->AtlasPixels();
    const int x0 = static_cast<int>(a->UvMin.x * Font::AtlasSize), x1 = static_cast<int>(a->UvMax.x * Font::AtlasSize);
    const int y0 = static_cast<int>(a->UvMax.y * Font::AtlasSize), y1 = static_cast<int>(a->UvMin.y * Font::AtlasSize);
    int inside = 0, border = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t v = atlas[static_cast<size_t>(y) * Font::AtlasSize + static_cast<size_t>(x)];
            if (v > Font::OnEdge) ++inside;
            if ((x == x0 || y == y0) && v >= Font::OnEdge) ++border;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(border, 0);

    const Glyph* space = font->GetGlyph(U' ');
    ASSERT_NE(space, nullptr);
    EXPECT_FALSE(space->Visible);
    EXPECT_GT(space->Advance, 0.f);
    EXPECT_EQ(font->GetGlyph(0x9F8D), nullptr);  // 龍: not in the font
    EXPECT_EQ(font->GlyphCount(), 2);
    font->Prepare("开始游戏");
    EXPECT_EQ(font->GlyphCount(), 6);
}

// The build bakes a font's glyphs into a .glyphs file; Load takes them from there, exactly as they were made.
TEST_F(FontTest, BakedGlyphsLoadAsTheyWereMadeAndNewOnesGoBelowThem) {
    auto baker = Font::LoadFile(uitest::FixturePath("TestFont.otf"), "TestFont");
    ASSERT_NE(baker, nullptr);
    baker->Prepare("AB gy 分数生命");
    Copy("TestFont.otf", "Fonts/CJKFont.otf");
    Write("Fonts/CJKFont.glyphs", baker->SaveBaked());

    auto font = Font::Load("Fonts/CJKFont");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GlyphCount(), baker->GlyphCount());
    int rows = 0;
    for (char32_t cp : std::u32string(U"AB gy分数生命")) {
        const Glyph* want = baker->GetGlyph(cp);
        const Glyph* got = font->GetGlyph(cp);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->Index, want->Index);
        EXPECT_EQ(got->Visible, want->Visible);
        EXPECT_EQ(got->Advance, want->Advance);
        EXPECT_EQ(got->BoxMin, want->BoxMin);
        EXPECT_EQ(got->UvMax, want->UvMax);
        if (got->Visible) rows = std::max(rows, static_cast<int>(got->UvMin.y * Font::AtlasSize) + 1);
    }
    EXPECT_EQ(font->GlyphCount(), baker->GlyphCount()) << "nothing was made again";
    const auto& a = font->AtlasPixels();
    const auto& b = baker->AtlasPixels();
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + rows * Font::AtlasSize, b.begin()));
    const Glyph* later = font->GetGlyph(U'开');
    ASSERT_NE(later, nullptr);
    EXPECT_GE(later->UvMax.y * Font::AtlasSize, static_cast<float>(rows));
}

TEST_F(FontTest, BakedGlyphsOfAnotherFontOrDamagedAreSkippedAndGlyphsMadeAsNeeded) {
    auto other = Font::LoadFile(uitest::FixturePath("TestFontPair.ttc"), "Pair");
    auto same = Font::LoadFile(uitest::FixturePath("TestFont.otf"), "TestFont");
    ASSERT_NE(other, nullptr);
    ASSERT_NE(same, nullptr);
    other->Prepare("AB");
    same->Prepare("AB分");
    const std::string good = same->SaveBaked();
    const struct {
        const char* what;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"another font", other->SaveBaked(), "another font"},
        {"cut short", good.substr(0, good.size() - 100), "damaged"},
        {"not a glyphs file", "<html></html>", "not a glyphs file"},
    };
    Copy("TestFont.otf", "Fonts/CJKFont.otf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Font::ClearCache();
        Write("Fonts/CJKFont.glyphs", c.bytes);
        LogCapture log;
        auto font = Font::Load("Fonts/CJKFont");
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(log.Count(c.logged), 1);
        EXPECT_EQ(font->GlyphCount(), 0);
        ASSERT_NE(font->GetGlyph(U'分'), nullptr);
        EXPECT_TRUE(font->GetGlyph(U'分')->Visible);
    }
}

// A load begun ahead on its own thread is the load itself: the same font, baked glyphs and log lines, in the
// same order, written when the load that takes it asks, whatever was wrong with the files.
TEST_F(FontTest, ALoadBegunAheadGivesWhatTheLoadGivesAndLogsTheSameLines) {
    auto baker = Font::LoadFile(uitest::FixturePath("TestFont.otf"), "TestFont");
    ASSERT_NE(baker, nullptr);
    baker->Prepare("AB分数");
    std::string good;
    ASSERT_TRUE(Paths::ReadFile(uitest::FixturePath("TestFont.otf"), good));
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(~flipped[good.size() / 2]);
    const std::string baked = baker->SaveBaked();
    const struct {
        const char* what;
        const char* font;  // null: no font file
        std::string fontBytes;
        std::string glyphs;  // empty: no baked file
    } cases[] = {
        {"a font and its baked glyphs", "Fonts/CJKFont.otf", good, baked},
        {"a font without baked glyphs", "Fonts/CJKFont.otf", good, ""},
        {"baked glyphs cut short", "Fonts/CJKFont.otf", good, baked.substr(0, baked.size() - 50)},
        {"a damaged font", "Fonts/CJKFont.otf", flipped, baked},
        {"an empty font file", "Fonts/CJKFont.ttf", "", ""},
        {"no font at all", nullptr, "", baked},
    };
    struct Outcome {
        bool loaded = false;
        int glyphs = -1;
        float ascent = 0.f;
        std::vector<std::string> lines;
    };
    const auto load = [](bool ahead) {
        Font::ClearCache();
        LogCapture log;
        if (ahead) Font::LoadAhead("Fonts/CJKFont");
        // Nothing is written before the load that takes it.
        EXPECT_TRUE(log.Lines().empty());
        Outcome out;
        auto font = Font::Load("Fonts/CJKFont");
        out.loaded = font != nullptr;
        if (font) {
            out.glyphs = font->GlyphCount();
            out.ascent = font->Ascent();
        }
        for (const auto& line : log.Lines()) out.lines.push_back(line.text);
        // Taken once: the next load of the path is the cache's (or, after a failure, a load of its own).
        EXPECT_EQ(Font::Load("Fonts/CJKFont"), font);
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(_dir / "Fonts");
        fs::create_directories(_dir / "Fonts");
        if (c.font) Write(c.font, c.fontBytes);
        if (!c.glyphs.empty()) Write("Fonts/CJKFont.glyphs", c.glyphs);
        const Outcome inPlace = load(false), ahead = load(true);
        EXPECT_EQ(ahead.loaded, inPlace.loaded);
        EXPECT_EQ(ahead.glyphs, inPlace.glyphs);
        EXPECT_EQ(ahead.ascent, inPlace.ascent);
        EXPECT_EQ(ahead.lines, inPlace.lines);
    }
    // The cases above did what they meant to: a good font with its glyphs, and a failure's one line.
    fs::remove_all(_dir / "Fonts");
    fs::create_directories(_dir / "Fonts");
    Write("Fonts/CJKFont.otf", good);
    Write("Fonts/CJKFont.glyphs", baked);
    EXPECT_EQ(load(true).glyphs, baker->GlyphCount());
    Write("Fonts/CJKFont.otf", flipped);
    EXPECT_EQ(load(true).lines.size(), 1u);
}

// A load begun for one path is not taken by another, and a path already loaded is not loaded again.
TEST_F(FontTest, ALoadAheadIsTakenOnlyByItsOwnPath) {
    Copy("TestFont.otf", "Fonts/CJKFont.otf");
    Copy("TestFont.otf", "Fonts/Plain.otf");
    Font::LoadAhead("Fonts/CJKFont");
    auto plain = Font::Load("Fonts/Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Name(), "Plain");
    auto cjk = Font::Load("Fonts/CJKFont");
    ASSERT_NE(cjk, nullptr);
    EXPECT_EQ(cjk->Name(), "CJKFont");
    EXPECT_NE(cjk->Serial(), plain->Serial());
    Font::LoadAhead("Fonts/CJKFont");  // cached already: nothing to begin
    EXPECT_EQ(Font::Load("Fonts/CJKFont"), cjk);
}

// Without a baked file the font's glyphs are made a few at a time, within the time given.
TEST_F(FontTest, PrepareSomeMakesEveryGlyphOfTheFontInTimeBoxedSteps) {
    auto font = Font::LoadFile(uitest::FixturePath("TestFont.otf"), "TestFont");
    ASSERT_NE(font, nullptr);
    const int total = static_cast<int>(font->CodePoints().size());
    ASSERT_GT(total, 10);
    const int left = font->PrepareSome(0.0);  // a step makes at least one glyph
    EXPECT_EQ(left, total - 1);
    while (font->PrepareSome(0.001) > 0) {
    }
    EXPECT_EQ(font->PrepareSome(0.001), 0);
    EXPECT_EQ(font->GlyphCount(), total);
}

TEST(DistanceFieldTest, ASquareGivesItsDistancesInAtlasTexels) {
    // A 40 x 40 fine picture (factor 2: 20 x 20 texels) holding a sharp square from fine 10 to 30 (texels 5..15).
    std::vector<uint8_t> coverage(40 * 40, 0);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x) coverage[static_cast<size_t>(y) * 40 + x] = 255;
    std::vector<uint8_t> field(20 * 20);
    DistanceField df;
    df.Build(coverage.data(), 40, 40, 2, 4.f, 128, field.data());
    const auto at = [&](int x, int y) { return static_cast<int>(field[static_cast<size_t>(y) * 20 + x]); };
    // Along the middle row: one texel in from the edge is +0.5 texel, one out is -0.5; 32 steps per texel.
    EXPECT_NEAR(at(5, 10), 128 + 16, 2);
    EXPECT_NEAR(at(4, 10), 128 - 16, 2);
    EXPECT_NEAR(at(7, 10), 128 + 80, 2);
    EXPECT_EQ(at(0, 10), 0);        // beyond the spread
    EXPECT_EQ(at(10, 10), 255);     // deep inside
    EXPECT_LT(at(3, 3), at(4, 4));  // corners fall off towards the outside
    // Symmetric about the square's centre.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(at(i, 10), at(19 - i, 10)) << i;
}
