/*
 * Checks textures as pixel stores on the CPU and the sizes and UV rectangles sprites take from
 * them. Pixels are stored row by row from the bottom, so (x, y) is at index y * width + x. The
 * loading tests share a fixture that points the process-wide data folder at a temporary one and
 * puts the old one back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {
// A data folder of its own holding a good picture, a corrupt one and nothing else.
class TextureAssets : public ::testing::Test {
protected:
    // The old folder is remembered before it is replaced, and the process id in the new name keeps
    // test runs going on at once apart.
    void SetUp() override {
        _previous = Paths::DataFolder();
        _dir = fs::temp_directory_path() / ("trw-texture-test-" + std::to_string(::getpid()));
        fs::create_directories(_dir / "Heads");
        Paths::SetDataFolder(_dir.string());
        // 2 x 3 picture: the bottom row red, the top row blue.
        std::vector<Color32> px(6, Color32{0, 255, 0, 255});
        // With two pixels a row, indices 0 and 1 are the bottom row and 4 and 5 the top; the
        // middle row stays green. The alpha of 128 shows whether transparency survives the file.
        px[0] = px[1] = {255, 0, 0, 255};
        px[4] = px[5] = {0, 0, 255, 128};
        ASSERT_TRUE(Screenshot::WritePng((_dir / "Heads/ruvo.png").string(), 2, 3, px));
        // The PNG signature is right but no valid chunk follows, so the failure comes from
        // decoding and not from a missing file.
        std::ofstream((_dir / "Heads/broken.png").string(), std::ios::binary) << "\x89PNG\r\n\x1a\nnot really";
    }
    void TearDown() override {
        Paths::SetDataFolder(_previous);
        // With an error code given, a failed removal does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
    fs::path _dir;
    std::string _previous;
};
}  // namespace

TEST_F(TextureAssets, LoadsByPathWithRowsFromTheBottom) {
    auto t = Texture::Load("Heads/ruvo");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Name, "ruvo");
    EXPECT_EQ(t->Width(), 2);
    EXPECT_EQ(t->Height(), 3);
    EXPECT_TRUE(t->Readable());
    EXPECT_EQ(t->GetPixel32(0, 0), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(t->GetPixel32(1, 2), (Color32{0, 0, 255, 128}));
    EXPECT_EQ(t->Pixels()[4], (Color32{0, 0, 255, 128}));
}

TEST_F(TextureAssets, MissingAndCorruptPicturesAreNone) {
    LogCapture log;
    EXPECT_EQ(Texture::Load("Heads/nobody"), nullptr);
    EXPECT_TRUE(log.Lines().empty()) << "a missing picture is not an error here";
    EXPECT_EQ(Texture::Load("Heads/broken"), nullptr);
    // One line after two loads: the missing picture added none.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.Lines()[0].text.find("TRW cannot decode picture Heads/broken"), std::string::npos);
    EXPECT_EQ(Texture::Load("../etc/passwd"), nullptr);
}

TEST(TextureTest, PixelsReadAndWriteBottomRowFirst) {
    Texture t(3, 2, true);
    EXPECT_EQ(t.GetPixels32().size(), 6u);
    std::vector<glm::vec4> px(6, glm::vec4(0.f));
    px[3 * 1 + 2] = {1.f, 0.5f, 0.f, 1.f};  // (2, 1): top right
    t.SetPixels(px);
    // 0.5 * 255 = 127.5 is rounded up to 128, which reads back as 128 / 255 = 0.502 below.
    EXPECT_EQ(t.GetPixel32(2, 1), (Color32{255, 128, 0, 255}));
    EXPECT_NEAR(t.GetPixels()[5].g, 0.502f, 1e-3f);
    EXPECT_EQ(t.GetPixel32(5, 5), Color32{}) << "outside reads as transparent black";

    std::vector<Color32> block;
    std::string error;
    // The block is 2 wide and 1 high from (1, 1), so its second pixel is (2, 1).
    ASSERT_TRUE(t.TryGetPixels32(1, 1, 2, 1, block, error));
    EXPECT_EQ(block.size(), 2u);
    EXPECT_EQ(block[1], (Color32{255, 128, 0, 255}));
    // Columns 2 and 3 are asked of a texture 3 wide; the block is refused, not clipped.
    EXPECT_FALSE(t.TryGetPixels32(2, 0, 2, 2, block, error));
    EXPECT_NE(error.find("outside"), std::string::npos);
}

TEST(TextureTest, ApplyCanDropTheCpuCopyAndDestroyIsSeen) {
    LogCapture log;
    Texture t(4, 4, false);
    t.SetPixel(0, 0, {1, 2, 3, 4});
    t.Apply(true, true);
    EXPECT_TRUE(t.Readable());
    t.Apply(false, false);
    // From here a full read comes back empty, a block read fails with a message and a write logs a
    // line, yet the texture does not count as destroyed.
    EXPECT_FALSE(t.Readable());
    EXPECT_TRUE(t.GetPixels32().empty());
    std::vector<Color32> out;
    std::string error;
    EXPECT_FALSE(t.TryGetPixels32(0, 0, 1, 1, out, error));
    EXPECT_NE(error.find("not readable"), std::string::npos);
    t.SetPixel(0, 0, {});
    EXPECT_TRUE(log.Contains("not readable")) << "writing to an unreadable texture says so";
    EXPECT_FALSE(t.Destroyed());
    t.Destroy();
    EXPECT_TRUE(t.Destroyed());
}

TEST(TextureTest, WrongPixelCountIsRefused) {
    LogCapture log;
    Texture t(2, 2, false);
    const std::vector<Color32> three(3, Color32{9, 9, 9, 9});
    t.SetPixels32(three);
    // The three pixels are not written in part: the first one is still transparent black.
    EXPECT_EQ(t.GetPixel32(0, 0), Color32{});
    EXPECT_TRUE(log.Contains("needs 4 pixels, got 3"));
}

TEST(SpriteTest, SizeComesFromPixelsPerUnit) {
    auto tex = std::make_shared<Texture>(64, 16, false);
    auto strip = Sprite::Create(tex, {0.5f, 0.5f}, 64.f);
    ASSERT_NE(strip, nullptr);
    EXPECT_FLOAT_EQ(strip->Size().x, 1.f);
    EXPECT_FLOAT_EQ(strip->Size().y, 0.25f);
    auto part = Sprite::Create(tex, PixelRect{16.f, 0.f, 32.f, 8.f}, {0.f, 0.f}, 16.f);
    // The rectangle holds the two corners, not a corner and a size: 16 / 64, 0 / 16, (16 + 32) /
    // 64 and 8 / 16.
    EXPECT_EQ(part->UvRect(), glm::vec4(0.25f, 0.f, 0.75f, 0.5f));
    EXPECT_EQ(Sprite::Create(nullptr), nullptr);
    EXPECT_EQ(Sprite::Create(tex, PixelRect{0.f, 0.f, 0.f, 4.f}), nullptr);
    // A sprite's size is its pixels divided by this value, so zero gives no sprite.
    EXPECT_EQ(Sprite::Create(tex, {0.5f, 0.5f}, 0.f), nullptr);
}
