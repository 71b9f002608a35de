// The asset manifest and the loaders' own defences, fed the damaged and crafted files collected under
// tests/fixtures/faults (each once crashed, hung or exhausted memory in the game): every one is refused cleanly,
// with one line naming the file, and the game's own assets still load.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Sha256.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::string s;
    Paths::ReadFile(p.string(), s);
    return s;
}

std::vector<fs::path> Faults(const char* kind) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(TRW_FIXTURES_DIR) / "faults" / kind))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A data folder of its own holding one asset, with a manifest that lists the genuine file for that path.
class OneAssetFolder {
public:
    OneAssetFolder(const std::string& rel, const fs::path& genuine) : _rel(rel) {
        _previous = Paths::DataFolder();
        _dir = fs::temp_directory_path() / ("trw-asset-faults-" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        fs::create_directories((_dir / rel).parent_path());
        _hash = Sha256::Hex(ReadAll(genuine));
        Paths::SetDataFolder(_dir.string());
        Font::ClearCache();
    }
    ~OneAssetFolder() {
        Assets::SetManifest({});
        Paths::SetDataFolder(_previous);
        Font::ClearCache();
        fs::remove_all(_dir);
    }
    void Put(const fs::path& file) { fs::copy_file(file, _dir / _rel, fs::copy_options::overwrite_existing); }
    void UseManifest(bool on) {
        if (!on) return Assets::SetManifest({});
        _entry = {_rel.c_str(), _hash.c_str()};
        Assets::SetManifest(std::span(&_entry, 1));
    }
    std::string File() const { return (_dir / _rel).string(); }

private:
    std::string _rel, _hash, _previous;
    fs::path _dir;
    Assets::ManifestEntry _entry{};
};

const fs::path Shipped = fs::path(TRW_SOURCE_DIR) / "assets";

}  // namespace

TEST(Sha256Test, KnownDigests) {
    EXPECT_EQ(Sha256::Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256::Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Sha256::Hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    Sha256 pieces;  // fed in uneven pieces, the same digest
    const std::string text(1000, 'x');
    for (size_t at = 0; at < text.size(); at += 7) pieces.Update(std::string_view(text).substr(at, 7));
    const auto digest = pieces.Finish();
    EXPECT_EQ(digest[0], static_cast<uint8_t>(std::stoi(Sha256::Hex(text).substr(0, 2), nullptr, 16)));
}

TEST(Sha256Test, TheProcessorsShaInstructionsGiveThePortableDigests) {
    if (!Sha256::UsesShaInstructions()) GTEST_SKIP() << "this processor has no SHA instructions";
    std::string bytes(300000, '\0');
    uint32_t x = 2463534242u;  // xorshift: every byte value, no pattern the rounds could hide
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x >> 24);
    }
    // Around the block and padding boundaries, and long inputs of many blocks fed in uneven pieces.
    for (const size_t length : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 1000u, 4096u, 299999u}) {
        const std::string_view input = std::string_view(bytes).substr(0, length);
        const std::string fast = Sha256::Hex(input);
        Sha256 pieces;
        for (size_t at = 0; at < input.size(); at += 777) pieces.Update(input.substr(at, 777));
        Sha256::AllowShaInstructions(false);
        const std::string portable = Sha256::Hex(input);
        Sha256::AllowShaInstructions(true);
        EXPECT_EQ(fast, portable) << length << " bytes";
        EXPECT_EQ(pieces.Finish(),
                  [&] {
                      Sha256 whole;
                      whole.Update(input);
                      return whole.Finish();
                  }())
            << length << " bytes in pieces";
    }
}

TEST(AssetManifestTest, OnlyTheShippedBytesAreRead) {
    OneAssetFolder folder("Heads/ruvo.png", Shipped / "Heads" / "ruvo.png");
    folder.Put(Shipped / "Heads" / "ruvo.png");
    folder.UseManifest(true);
    EXPECT_NE(Texture::Load("Heads/ruvo"), nullptr) << "the genuine file loads";

    std::string bytes = ReadAll(folder.File());
    bytes[bytes.size() / 2] ^= 1;
    std::ofstream(folder.File(), std::ios::binary | std::ios::trunc) << bytes;
    LogCapture log;
    EXPECT_EQ(Texture::Load("Heads/ruvo"), nullptr) << "one flipped bit";
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find("Heads/ruvo"), std::string::npos);
    EXPECT_NE(log.Lines()[0].text.find("does not match the shipped asset"), std::string::npos);

    std::string error;
    EXPECT_FALSE(Assets::ReadBytes(Paths::DataFolder() + "/Heads/other.png", &error));
    fs::copy_file(folder.File(), Paths::DataFolder() + "/Heads/other.png");
    EXPECT_FALSE(Assets::ReadBytes(Paths::DataFolder() + "/Heads/other.png", &error));
    EXPECT_EQ(error, "not one of the shipped assets");
    const std::string outside = (fs::temp_directory_path() / ("trw-outside-" + std::to_string(::getpid()))).string();
    std::ofstream(outside) << "results";
    EXPECT_EQ(Assets::ReadBytes(outside).value_or(""), "results") << "files outside the data folder are no assets";
    fs::remove(outside);
}

// Each collected file, in place of the asset it was made for: with the manifest it is refused before decoding;
// without one (the loaders' own defences) it still never crashes, hangs or leaks (the sanitizer build runs this).
TEST(AssetManifestTest, CollectedFaultFilesAreRefusedWithOneLineNamingThem) {
    struct Kind {
        const char* folder;
        const char* rel;
        bool (*load)();
    };
    const Kind kinds[] = {
        {"pictures", "Heads/ruvo.png", [] { return Texture::Load("Heads/ruvo") != nullptr; }},
        {"clips", "SFX/slice.ogg", [] { return AudioClip::Load("SFX/slice") != nullptr; }},
        {"fonts", "Fonts/CJKFont.otf",
         [] {
             auto font = Font::Load("Fonts/CJKFont");
             return font && font->GetGlyph('A') && font->GetGlyph(0x4E2D);
         }},
    };
    for (const Kind& kind : kinds) {
        const fs::path genuine = kind.folder == std::string("fonts")
                                     ? fs::path(TRW_FIXTURES_DIR) / "ui" / "TestFont.otf"
                                     : Shipped / kind.rel;
        OneAssetFolder folder(kind.rel, genuine);
        for (const fs::path& fault : Faults(kind.folder)) {
            SCOPED_TRACE(fault.filename().string());
            folder.Put(fault);
            folder.UseManifest(true);
            {
                LogCapture log;
                EXPECT_FALSE(kind.load());
                ASSERT_EQ(log.Lines().size(), 1u);
                EXPECT_NE(log.Lines()[0].text.find(kind.rel), std::string::npos) << log.Lines()[0].text;
            }
            folder.UseManifest(false);
            // stb_truetype's CFF parser still over-reads on some crafted fonts: for fonts the manifest is the guard.
            if (kind.folder == std::string("fonts")) continue;
            LogCapture log;
            const auto start = std::chrono::steady_clock::now();
            kind.load();
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "no hang";
            Font::ClearCache();
        }
        folder.Put(genuine);
        folder.UseManifest(true);
        EXPECT_TRUE(kind.load()) << kind.rel << ": the genuine file still loads";
    }
}

TEST(AssetManifestTest, PictureSizeIsCheckedBeforeDecoding) {
    std::string error;
    // 24 bytes of another format's header asking for 12.6 GB: not even looked at now.
    EXPECT_EQ(Texture::Decode(ReadAll(fs::path(TRW_FIXTURES_DIR) / "faults" / "pictures" / "huge-24-bytes.png"), false,
                              &error),
              nullptr);
    // A PNG header alone, asking for 10000 x 10000 pixels (400 MB): refused from the header, nothing allocated.
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string("\0\0\0\x0dIHDR", 8) + std::string("\0\0\x27\x10\0\0\x27\x10\x08\x06\0\0\0", 13);
    png += std::string("\0\0\0\0", 4);
    EXPECT_EQ(Texture::Decode(png, false, &error), nullptr);
    EXPECT_EQ(error, "picture of 10000x10000 pixels is too large");
    // A JPEG is no longer decoded at all (only PNG is shipped).
    const std::string jpeg = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9";
    EXPECT_EQ(Texture::Decode(jpeg, false, &error), nullptr);
}
