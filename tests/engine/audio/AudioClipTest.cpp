/*
 * Feeds whole and damaged WAV and OGG data to the audio loader and checks the samples, the format
 * and the log lines that come out. Small builders assemble WAV files: Fmt, Extensible and Pcm16
 * make chunk bodies, and Wav joins them into one RIFF file. Tests then go through AudioClip::Load
 * for paths or AudioClip::FromBytes for memory, and one drives VorbisStream directly. A LogCapture
 * is created just before the load it watches, so the counts cover that load and not the set-up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/VorbisStream.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/audio/AudioTestSupport.h"

using namespace eng;
using namespace audiotest;

namespace {

// ---- building WAV files byte by byte ----
std::string Le16(uint16_t v) {
    // Low byte first, as RIFF wants: 8000 is 0x1F40 and becomes 40 1F. The braces build the string
    // from two chars, so zero bytes are kept and the result is two bytes long even for 0.
    return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
}
std::string Le32(uint32_t v) {
    // The low half goes first: 44100 is 0x0000AC44 and becomes 44 AC 00 00.
    return Le16(static_cast<uint16_t>(v & 0xffff)) + Le16(static_cast<uint16_t>(v >> 16));
}

struct Chunk {
    // With `declared` left out, Wav writes the true body size. Passing a value makes the chunk lie
    // about its length while its bytes stay as they are.
    Chunk(std::string i, std::string b, std::optional<uint32_t> declared = std::nullopt)
        : id(std::move(i)), body(std::move(b)), declaredSize(declared) {}
    std::string id;
    std::string body;
    std::optional<uint32_t> declaredSize;  // a size field that does not match the body
};

// Builds the 16-byte body of a format chunk. A negative blockAlign means "work it out": 2 channels
// of 16 bits give 4 bytes per frame. Any other value is written as given, which lets a test store
// one that contradicts the channels and bits.
std::string Fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, int blockAlign = -1) {
    const uint16_t align =
        blockAlign >= 0 ? static_cast<uint16_t>(blockAlign) : static_cast<uint16_t>(channels * bits / 8);
    // The byte rate follows the alignment actually written, so 8000 Hz at 4 bytes per frame gives
    // 32000.
    return Le16(format) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits);
}

// The result is 40 bytes: the plain 16, the two-byte cbSize, and the 22 bytes it counts (2 valid
// bits, 4 mask, 16 GUID). The GUID tail needs its explicit length of 14, because it starts with a
// zero byte and would otherwise end there.
std::string Extensible(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t subFormat) {
    // cbSize 22, valid bits, channel mask, then the sub-format GUID (its first two bytes name the format).
    return Fmt(0xFFFE, channels, rate, bits) + Le16(22) + Le16(bits) + Le32(3) + Le16(subFormat) +
           std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
}

std::string Pcm16(std::initializer_list<int16_t> samples) {
    std::string out;
    // The cast keeps the two's complement bits: -1000 becomes 0xFC18, stored as 18 FC.
    for (int16_t s : samples) out += Le16(static_cast<uint16_t>(s));
    return out;
}

std::string Wav(const std::vector<Chunk>& chunks) {
    std::string body = "WAVE";
    for (const Chunk& c : chunks) {
        // Only the size field takes the declared value; the body is written in full either way.
        body += c.id + Le32(c.declaredSize.value_or(static_cast<uint32_t>(c.body.size()))) + c.body;
        // RIFF chunks start on even offsets. The pad byte is not part of the chunk's size: "abc"
        // is stored with size 3 but takes four bytes.
        if (c.body.size() % 2 == 1) body += '\0';
    }
    // The outer size counts "WAVE" and the chunks but not the eight bytes before them. It stays
    // true even when a chunk declares a false size.
    return "RIFF" + Le32(static_cast<uint32_t>(body.size())) + body;
}

// Filters by level, so a warning logged beside an error does not upset a check for exactly one
// error.
std::vector<std::string> ErrorLines(const LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& line : log.Lines())
        if (line.level == LogLevel::Error) out.push_back(line.text);
    return out;
}

class AudioClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The data folder is state shared by the whole process, so it is saved here and put back
        // in TearDown for the tests that run afterwards.
        _previous = Paths::DataFolder();
        Paths::SetDataFolder(TRW_FIXTURES_DIR);
    }
    void TearDown() override { Paths::SetDataFolder(_previous); }
    std::string _previous;
};

}  // namespace

TEST_F(AudioClipTest, DecodesTheFixtures) {
    struct Case {
        const char* path;
        const char* name;
        int channels;
        int frequency;
        // Counted per channel: chirp has 22050 at 44100 Hz, which is half a second, while its Pcm
        // holds 44100 values.
        int64_t samples;
        bool streamed;
    };
    const Case cases[] = {
        {"audio/tone-mono16", "tone-mono16", 1, 22050, 5512, false},
        {"audio/tone-stereo8", "tone-stereo8", 2, 11025, 2205, false},
        {"audio/chirp", "chirp", 2, 44100, 22050, false},
        {"audio/music", "music", 1, 11025, 132300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        auto clip = AudioClip::Load(c.path);
        ASSERT_TRUE(clip);
        EXPECT_EQ(log.Lines().size(), 0u);
        EXPECT_EQ(clip->Name(), c.name);
        EXPECT_EQ(clip->Channels(), c.channels);
        EXPECT_EQ(clip->Frequency(), c.frequency);
        EXPECT_EQ(clip->Samples(), c.samples);
        EXPECT_NEAR(clip->Length(), static_cast<double>(c.samples) / c.frequency, 1e-4);
        EXPECT_EQ(clip->Streamed(), c.streamed);
        if (c.streamed) {
            // A streamed clip holds its encoded bytes in place of decoded samples.
            EXPECT_TRUE(clip->Pcm().empty());
            EXPECT_FALSE(clip->EncodedBytes().empty());
        } else {
            ASSERT_EQ(clip->Pcm().size(), static_cast<size_t>(c.samples * c.channels));
            // The tones were made at half scale: the decoded peak must be near 16384, not silence or noise.
            int peak = 0;
            // Widened to int first, since the magnitude of -32768 does not fit in 16 bits.
            for (int16_t s : clip->Pcm()) peak = std::max(peak, std::abs(static_cast<int>(s)));
            EXPECT_GT(peak, 12000);
            EXPECT_LT(peak, 20000);
        }
    }
}

TEST_F(AudioClipTest, OggIsPreferredOverWavOfTheSameName) {
    TempAssets assets;
    WriteFile(assets.Dir() / "SFX/both.ogg", ReadFile(Fixture("chirp.ogg")));
    WriteFile(assets.Dir() / "SFX/both.wav", ReadFile(Fixture("tone-mono16.wav")));
    WriteFile(assets.Dir() / "SFX/onlywav.wav", ReadFile(Fixture("tone-mono16.wav")));
    auto both = AudioClip::Load("SFX/both");
    ASSERT_TRUE(both);
    // The rate tells which file was loaded: 44100 is the chirp from the OGG, 22050 would be the
    // tone from the WAV.
    EXPECT_EQ(both->Frequency(), 44100);
    auto onlyWav = AudioClip::Load("SFX/onlywav");
    ASSERT_TRUE(onlyWav);
    EXPECT_EQ(onlyWav->Frequency(), 22050);
    EXPECT_EQ(onlyWav->Name(), "onlywav");
}

TEST_F(AudioClipTest, ReadsWavLayoutsSampleExact) {
    struct Case {
        const char* what;
        std::string bytes;
        int channels;
        std::vector<int16_t> samples;
    };
    // Both ends of the 16-bit range are included to expose sign and byte-order mistakes. Six
    // values also split evenly into three stereo frames.
    const std::string pcm = Pcm16({0, 1000, -1000, 32767, -32768, 7});
    // In the 8-bit case each byte b becomes (b - 128) * 256, so 0xff gives 127 * 256 = 32512 and
    // 0x00 gives -32768. In the odd-sized case, a reader that forgot the pad byte would look for
    // the next chunk id one byte too early.
    const Case cases[] = {
        {"16-bit mono", Wav({{"fmt ", Fmt(1, 1, 8000, 16)}, {"data", pcm}}), 1, {0, 1000, -1000, 32767, -32768, 7}},
        {"16-bit stereo", Wav({{"fmt ", Fmt(1, 2, 8000, 16)}, {"data", pcm}}), 2, {0, 1000, -1000, 32767, -32768, 7}},
        {"8-bit is unsigned around 128",
         Wav({{"fmt ", Fmt(1, 1, 8000, 8)}, {"data", std::string("\x80\xff\x00\x81", 4)}}),
         1,
         {0, 32512, -32768, 256}},
        {"extensible header",
         Wav({{"fmt ", Extensible(1, 8000, 16, 1)}, {"data", pcm}}),
         1,
         {0, 1000, -1000, 32767, -32768, 7}},
        {"odd-sized chunk before the format is skipped with its pad byte",
         Wav({{"LIST", "abc"}, {"fmt ", Fmt(1, 1, 8000, 16)}, {"data", Pcm16({5, 6})}}),
         1,
         {5, 6}},
        {"format after the data", Wav({{"data", Pcm16({5, 6})}, {"fmt ", Fmt(1, 1, 8000, 16)}}), 1, {5, 6}},
        {"unknown data size from a streaming writer",
         Wav({{"fmt ", Fmt(1, 1, 8000, 16)}, {"data", Pcm16({5, 6}), 0xFFFFFFFFu}}),
         1,
         {5, 6}},
        {"odd trailing byte of a 16-bit stream is dropped",
         Wav({{"fmt ", Fmt(1, 1, 8000, 16)}, {"data", Pcm16({5, 6}) + "x"}}),
         1,
         {5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        auto clip = AudioClip::FromBytes(c.bytes, "t", "memory");
        ASSERT_TRUE(clip);
        // The size 0xFFFFFFFF and the odd trailing byte must both pass without a damage message,
        // unlike the cut-off file in the next test.
        EXPECT_FALSE(log.Contains("damaged"));
        EXPECT_EQ(clip->Channels(), c.channels);
        EXPECT_EQ(clip->Frequency(), 8000);
        EXPECT_EQ(clip->Pcm(), c.samples);
        EXPECT_EQ(clip->Samples(), static_cast<int64_t>(c.samples.size()) / c.channels);
    }
}

TEST_F(AudioClipTest, ACutOffWavKeepsWhatIsThereWithAWarning) {
    TempAssets assets;
    // The data chunk claims 100 bytes, 4 are present.
    WriteFile(assets.Dir() / "SFX/cut.wav", Wav({{"fmt ", Fmt(1, 1, 8000, 16)}, {"data", Pcm16({5, 6}), 100}}));
    LogCapture log;
    auto clip = AudioClip::Load("SFX/cut");
    ASSERT_TRUE(clip);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(clip->Pcm(), (std::vector<int16_t>{5, 6}));
    // Asserted, not just expected, because the next lines index the first entry.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.Lines()[0].text.find("SFX/cut.wav"), std::string::npos);
}

TEST_F(AudioClipTest, MissingAndCorruptClipsLoadAsNoneNamingThePath) {
    const std::string chirp = ReadFile(Fixture("chirp.ogg"));
    const std::string fmt16 = Fmt(1, 1, 8000, 16);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The unsupported formats carry whole frames of data, such as 6 bytes for one frame of three
    // 16-bit channels, so it is the format that gets them refused and not a short body. The
    // mismatched block size says 2 where 16-bit stereo needs 4.
    const Case cases[] = {
        {"empty file", ""},
        {"text", "this is not a sound at all"},
        {"RIFF header only", "RIFF\x04\x00\x00\x00WAVE"},
        {"format chunk cut short", Wav({{"fmt ", fmt16.substr(0, 10)}, {"data", Pcm16({1})}})},
        {"format chunk longer than the file", Wav({{"fmt ", fmt16, 4000}})},
        {"24-bit samples", Wav({{"fmt ", Fmt(1, 1, 8000, 24)}, {"data", std::string(6, '\0')}})},
        {"three channels", Wav({{"fmt ", Fmt(1, 3, 8000, 16)}, {"data", std::string(6, '\0')}})},
        {"float samples", Wav({{"fmt ", Fmt(3, 1, 8000, 32)}, {"data", std::string(8, '\0')}})},
        {"extensible float", Wav({{"fmt ", Extensible(1, 8000, 32, 3)}, {"data", std::string(8, '\0')}})},
        {"block size that does not match", Wav({{"fmt ", Fmt(1, 2, 8000, 16, 2)}, {"data", Pcm16({1, 2})}})},
        {"sample rate 0", Wav({{"fmt ", Fmt(1, 1, 0, 16)}, {"data", Pcm16({1, 2})}})},
        {"no data chunk", Wav({{"fmt ", fmt16}})},
        {"empty data chunk", Wav({{"fmt ", fmt16}, {"data", ""}})},
        {"no format chunk", Wav({{"data", Pcm16({1, 2})}})},
        {"OGG signature then noise", "OggS" + std::string(300, '\x5a')},
        {"OGG cut inside its headers", chirp.substr(0, 200)},
    };
    TempAssets assets;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case overwrites the same file, OGG bytes included, so the contents are the only
        // thing that changes between passes.
        WriteFile(assets.Dir() / "SFX/bad.wav", c.bytes);
        LogCapture log;
        EXPECT_FALSE(AudioClip::Load("SFX/bad"));
        const auto errors = ErrorLines(log);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find((assets.Dir() / "SFX/bad.wav").string()), std::string::npos) << errors[0];
    }
    // A name with no file behind it, one that climbs out of the data folder and an absolute one.
    // Here lines of every level are counted, so the single error must be the only output.
    for (const char* path : {"SFX/nothing", "../audio/chirp", "/etc/hostname"}) {
        SCOPED_TRACE(path);
        LogCapture log;
        EXPECT_FALSE(AudioClip::Load(path));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.Lines()[0].text.find(path), std::string::npos);
    }
}

TEST_F(AudioClipTest, VorbisStreamReadsToTheEndAndRewindsToTheSameFrames) {
    const std::string bytes = ReadFile(Fixture("music.ogg"));
    VorbisStream stream;
    std::string error;
    ASSERT_TRUE(stream.Open(bytes, error)) << error;
    EXPECT_EQ(stream.LengthFrames(), 132300);
    // 1000 values hold 1000 frames only because this track is mono; a stereo one would need twice
    // the room.
    std::vector<int16_t> first(1000), chunk(1000);
    ASSERT_EQ(stream.Read(first.data(), 1000), 1000);
    // Starts at 1000 because the first block has already been read; the loop adds the rest until a
    // read returns 0.
    int64_t total = 1000;
    while (int got = stream.Read(chunk.data(), 1000)) total += got;
    EXPECT_EQ(total, 132300);
    // Reading again at the end must keep returning 0.
    EXPECT_EQ(stream.Read(chunk.data(), 1000), 0);
    ASSERT_TRUE(stream.Rewind());
    ASSERT_EQ(stream.Read(chunk.data(), 1000), 1000);
    EXPECT_EQ(chunk, first);
}

// The decoder trusts its input, so damage anywhere in a file (flipped bytes, a cut-off end) must be caught before
// it: the clip loads as none with an error, or as a sound with what is intact. Run under the sanitizers too.
TEST_F(AudioClipTest, DamagedBytesAnywhereNeverCrash) {
    // The fixed seed gives the same damage on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const char* fixture : {"chirp.ogg", "music.ogg", "tone-stereo8.wav"}) {
        SCOPED_TRACE(fixture);
        const std::string good = ReadFile(Fixture(fixture));
        for (int i = 0; i < 400; ++i) {
            // Each round starts from the intact bytes, so damage does not pile up over the 400
            // rounds.
            std::string bytes = good;
            const int flips = 1 + static_cast<int>(random() % 8);
            for (int k = 0; k < flips; ++k) bytes[random() % bytes.size()] = static_cast<char>(random());
            // About one round in four is also cut, to a length from 0 up to one byte less than the
            // full size.
            if (random() % 4 == 0) bytes.resize(random() % bytes.size());
            LogCapture log;
            auto clip = AudioClip::FromBytes(bytes, "x", "memory");
            if (!clip) {
                EXPECT_EQ(ErrorLines(log).size(), 1u);
                continue;
            }
            EXPECT_TRUE(clip->Channels() == 1 || clip->Channels() == 2);
            // A clip that does load must hold at least one sample; damage that leaves nothing to
            // play has to end in the error branch above.
            EXPECT_GT(clip->Samples(), 0);
        }
    }
}
