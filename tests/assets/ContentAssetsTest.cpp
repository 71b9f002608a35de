// The content assets the game loads by path (tools/make-assets makes them): every one exists and decodes with the
// size, channels and length the game and the web download expect, each portrait's juice colour lands on the hue
// its generator meant, the music loops without a jump and plays at one loudness, the voices are short, equally loud
// and sit above the music at the game's default gains, no clip carries a DC offset, and the explosion has a
// crack that small speakers can play over its deep boom.
//
// The decoders are compiled into this file under private names, so the test does not depend on (or clash with)
// the engine's own copies of stb_image and stb_vorbis.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "audio/AudioManager.h"

#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

// stb_vorbis has no static build: its public functions are renamed for this file instead.
#define stb_vorbis_close trw_assettest_vorbis_close
#define stb_vorbis_decode_filename trw_assettest_vorbis_decode_filename
#define stb_vorbis_decode_frame_pushdata trw_assettest_vorbis_decode_frame_pushdata
#define stb_vorbis_decode_memory trw_assettest_vorbis_decode_memory
#define stb_vorbis_flush_pushdata trw_assettest_vorbis_flush_pushdata
#define stb_vorbis_get_comment trw_assettest_vorbis_get_comment
#define stb_vorbis_get_error trw_assettest_vorbis_get_error
#define stb_vorbis_get_file_offset trw_assettest_vorbis_get_file_offset
#define stb_vorbis_get_frame_float trw_assettest_vorbis_get_frame_float
#define stb_vorbis_get_frame_short trw_assettest_vorbis_get_frame_short
#define stb_vorbis_get_frame_short_interleaved trw_assettest_vorbis_get_frame_short_interleaved
#define stb_vorbis_get_info trw_assettest_vorbis_get_info
#define stb_vorbis_get_sample_offset trw_assettest_vorbis_get_sample_offset
#define stb_vorbis_get_samples_float trw_assettest_vorbis_get_samples_float
#define stb_vorbis_get_samples_float_interleaved trw_assettest_vorbis_get_samples_float_interleaved
#define stb_vorbis_get_samples_short trw_assettest_vorbis_get_samples_short
#define stb_vorbis_get_samples_short_interleaved trw_assettest_vorbis_get_samples_short_interleaved
#define stb_vorbis_open_file trw_assettest_vorbis_open_file
#define stb_vorbis_open_file_section trw_assettest_vorbis_open_file_section
#define stb_vorbis_open_filename trw_assettest_vorbis_open_filename
#define stb_vorbis_open_memory trw_assettest_vorbis_open_memory
#define stb_vorbis_open_pushdata trw_assettest_vorbis_open_pushdata
#define stb_vorbis_seek trw_assettest_vorbis_seek
#define stb_vorbis_seek_frame trw_assettest_vorbis_seek_frame
#define stb_vorbis_seek_start trw_assettest_vorbis_seek_start
#define stb_vorbis_stream_length_in_samples trw_assettest_vorbis_stream_length_in_samples
#define stb_vorbis_stream_length_in_seconds trw_assettest_vorbis_stream_length_in_seconds
#include <stb_vorbis.h>
// stb_vorbis leaves single-letter macros behind that would break the standard headers included after it.
#undef L
#undef C
#undef R

namespace {

const std::filesystem::path AssetDir = std::filesystem::path(TRW_SOURCE_DIR) / "assets";

// The hue every portrait's generator gives it (tools/pictures/heads.py), in degrees.
const std::map<std::string, double> MeantHue = {
    {"ruvo", 280},  {"demla", 20},  {"hobrun", 60}, {"corvath", 0},    {"ostravin", 200}, {"fonwi", 320},
    {"murto", 80},  {"gurno", 160}, {"ufrid", 240}, {"kesh", 120},     {"fasquel", 300},  {"abrix", 180},
    {"palik", 340}, {"jelko", 260}, {"wardu", 220}, {"tazmerel", 140}, {"bilzo", 40},     {"nebrosk", 100},
};
constexpr double HueTolerance = 8.0;

struct Picture {
    int W = 0, H = 0, Channels = 0;
    std::vector<unsigned char> Rgba;  // always 4 channels, rows from the top
    bool Ok() const { return W > 0; }
};

Picture LoadPng(const std::filesystem::path& file) {
    Picture p;
    unsigned char* data = stbi_load(file.string().c_str(), &p.W, &p.H, &p.Channels, 4);
    if (data == nullptr) return {};
    p.Rgba.assign(data, data + static_cast<size_t>(p.W) * p.H * 4);
    stbi_image_free(data);
    return p;
}

struct Clip {
    int Channels = 0, Rate = 0;
    std::vector<float> Samples;  // interleaved, -1..1
    size_t Frames() const { return Channels ? Samples.size() / Channels : 0; }
    double Seconds() const { return Rate ? double(Frames()) / Rate : 0; }
};

Clip LoadOgg(const std::filesystem::path& file) {
    Clip c;
    short* out = nullptr;
    int frames = stb_vorbis_decode_filename(file.string().c_str(), &c.Channels, &c.Rate, &out);
    if (frames <= 0 || out == nullptr) return {};
    c.Samples.resize(static_cast<size_t>(frames) * c.Channels);
    for (size_t i = 0; i < c.Samples.size(); ++i) c.Samples[i] = out[i] / 32768.0f;
    std::free(out);
    return c;
}

double Db(double amplitude) {
    return 20.0 * std::log10(std::max(amplitude, 1e-9));
}

double Rms(const std::vector<float>& s, float floor = 0) {
    double sum = 0;
    size_t n = 0;
    for (float v : s)
        if (std::fabs(v) >= floor) sum += double(v) * v, ++n;
    return n ? std::sqrt(sum / n) : 0;
}

float Peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

// A second-order filter section (transposed direct form II) run over one channel.
struct Biquad {
    double b0, b1, b2, a1, a2;
    std::vector<double> Run(const std::vector<double>& x) const {
        std::vector<double> y(x.size());
        double z1 = 0, z2 = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            const double out = b0 * x[i] + z1;
            z1 = b1 * x[i] - a1 * out + z2;
            z2 = b2 * x[i] - a2 * out;
            y[i] = out;
        }
        return y;
    }
};

std::vector<double> Channel(const Clip& c, int ch) {
    std::vector<double> x(c.Frames());
    for (size_t i = 0; i < x.size(); ++i) x[i] = c.Samples[i * c.Channels + ch];
    return x;
}

// Integrated loudness in LUFS (ITU-R BS.1770): K-weighting, 400 ms blocks every 100 ms, the absolute gate at -70
// and the relative gate 10 LU under the mean. A clip shorter than a block is one block.
double Lufs(const Clip& c) {
    const double pi = 3.14159265358979323846, rate = c.Rate;
    double k = std::tan(pi * 1681.974450955533 / rate), q = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + k / q + k * k;
    const Biquad shelf{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                       2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    k = std::tan(pi * 38.13547087602444 / rate), q = 0.5003270373238773, a0 = 1 + k / q + k * k;
    const Biquad highpass{1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    std::vector<std::vector<double>> weighted;
    for (int ch = 0; ch < c.Channels; ++ch) weighted.push_back(highpass.Run(shelf.Run(Channel(c, ch))));
    size_t block = static_cast<size_t>(0.4 * rate), hop = static_cast<size_t>(0.1 * rate);
    if (c.Frames() < block) block = hop = c.Frames();
    std::vector<double> powers;
    for (size_t start = 0; start + block <= c.Frames(); start += hop) {
        double p = 0;
        for (const auto& w : weighted) {
            double sum = 0;
            for (size_t i = start; i < start + block; ++i) sum += w[i] * w[i];
            p += sum / block;
        }
        powers.push_back(p);
    }
    const auto loud = [](double p) { return -0.691 + 10 * std::log10(std::max(p, 1e-12)); };
    const auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t n = 0;
        for (double p : powers)
            if (loud(p) > gate) sum += p, ++n;
        return n ? sum / n : 0.0;
    };
    return loud(gatedMean(loud(gatedMean(-70.0)) - 10.0));
}

// The largest offset from zero of any channel's mean.
double DcOffset(const Clip& c) {
    double worst = 0;
    for (int ch = 0; ch < c.Channels; ++ch) {
        double sum = 0;
        for (size_t i = 0; i < c.Frames(); ++i) sum += c.Samples[i * c.Channels + ch];
        worst = std::max(worst, std::fabs(sum / std::max<size_t>(c.Frames(), 1)));
    }
    return worst;
}

// The share of the first channel's energy that a 2nd-order Butterworth high pass (or low pass) at `hz` keeps.
double EnergyShare(const Clip& c, double hz, bool above) {
    const double w = 2 * 3.14159265358979323846 * hz / c.Rate, alpha = std::sin(w) / std::sqrt(2.0);
    const double cw = std::cos(w), a0 = 1 + alpha;
    const double b0 = (above ? (1 + cw) : (1 - cw)) / 2 / a0, b1 = (above ? -(1 + cw) : (1 - cw)) / a0;
    const Biquad filter{b0, b1, b0, -2 * cw / a0, (1 - alpha) / a0};
    const std::vector<double> x = Channel(c, 0), y = filter.Run(x);
    double ex = 0, ey = 0;
    for (size_t i = 0; i < x.size(); ++i) ex += x[i] * x[i], ey += y[i] * y[i];
    return ex > 0 ? ey / ex : 0;
}

struct Hsv {
    double H, S, V;
};

Hsv ToHsv(double r, double g, double b) {
    double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    double h = 0;
    if (d > 0) {
        if (mx == r)
            h = std::fmod((g - b) / d + 6.0, 6.0);
        else if (mx == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
    }
    return {h, mx > 0 ? d / mx : 0, mx};
}

// The game's juice sampling up to the averaged colour's hue (degrees): every third pixel of every third row
// counted from the bottom, a saturation-weighted histogram of 72 hue bins, then the mean of the pixels within
// 25 degrees of the best bin. Raising saturation and value afterwards does not move the hue.
double JuiceHue(const Picture& p) {
    auto pixel = [&](int x, int rowFromBottom) {
        const unsigned char* px = &p.Rgba[(static_cast<size_t>(p.H - 1 - rowFromBottom) * p.W + x) * 4];
        return std::array<double, 3>{px[0] / 255.0, px[1] / 255.0, px[2] / 255.0};
    };
    std::array<double, 72> bins{};
    for (int y = 0; y < p.H; y += 3)
        for (int x = 0; x < p.W; x += 3) {
            auto c = pixel(x, y);
            Hsv hsv = ToHsv(c[0], c[1], c[2]);
            if (hsv.V < 0.12 || hsv.S < 0.15) continue;
            bins[std::clamp(int(hsv.H * 72), 0, 71)] += hsv.S;
        }
    int best = int(std::max_element(bins.begin(), bins.end()) - bins.begin());
    double hc = (best + 0.5) / 72, sum[3] = {0, 0, 0}, weight = 0;
    for (int y = 0; y < p.H; y += 3)
        for (int x = 0; x < p.W; x += 3) {
            auto c = pixel(x, y);
            Hsv hsv = ToHsv(c[0], c[1], c[2]);
            if (hsv.V < 0.12 || hsv.S < 0.15) continue;
            double d = hsv.H - hc;
            if (std::fabs(d - std::floor(d + 0.5)) > 5.0 / 72) continue;
            for (int k = 0; k < 3; ++k) sum[k] += hsv.S * c[k];
            weight += hsv.S;
        }
    if (weight <= 0) return -1;
    return ToHsv(sum[0] / weight, sum[1] / weight, sum[2] / weight).H * 360.0;
}

double HueDistance(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

TEST(ContentAssets, PortraitsAreSquareRgbaWithTheirOwnJuiceHue) {
    std::map<std::string, double> got;
    for (const auto& [id, meant] : MeantHue) {
        SCOPED_TRACE(id);
        Picture p = LoadPng(AssetDir / "Heads" / (id + ".png"));
        ASSERT_TRUE(p.Ok()) << "missing or unreadable portrait";
        EXPECT_EQ(p.W, 512);
        EXPECT_EQ(p.H, 512);
        EXPECT_EQ(p.Channels, 4);
        // opaque everywhere: the picture is wrapped round a whole sphere
        size_t clear = 0;
        for (size_t i = 3; i < p.Rgba.size(); i += 4) clear += p.Rgba[i] < 255;
        EXPECT_EQ(clear, 0u);
        double hue = JuiceHue(p);
        ASSERT_GE(hue, 0) << "no saturated colour to sample";
        EXPECT_LE(HueDistance(hue, meant), HueTolerance) << "sampled " << hue << ", meant " << meant;
        got[id] = hue;
    }
    ASSERT_EQ(got.size(), 18u);
    // heads that are often on screen together must splash in clearly different colours
    EXPECT_GT(HueDistance(got["ruvo"], got["corvath"]), 60.0);
    EXPECT_GT(HueDistance(got["fasquel"], got["bilzo"]), 60.0);
    for (auto a = got.begin(); a != got.end(); ++a)
        for (auto b = std::next(a); b != got.end(); ++b)
            EXPECT_GT(HueDistance(a->second, b->second), 10.0) << a->first << " and " << b->first;
}

TEST(ContentAssets, BombPictureHoldsItsEmblemInsideTheMedallion) {
    Picture p = LoadPng(AssetDir / "Misc" / "sindle-bomb-pd.png");
    ASSERT_TRUE(p.Ok());
    EXPECT_GE(p.W, 798);
    EXPECT_GE(p.H, 860);
    constexpr double Cx = 518, Cy = 580, R = 280;
    // inside the circle: a bold, colourful emblem; just outside it: the dark body of the bomb
    double insideSat = 0, outsideV = 0;
    int inside = 0, outside = 0;
    for (int y = 0; y < p.H; y += 2)
        for (int x = 0; x < p.W; x += 2) {
            double d = std::hypot(x + 0.5 - Cx, y + 0.5 - Cy);
            const unsigned char* px = &p.Rgba[(static_cast<size_t>(y) * p.W + x) * 4];
            Hsv hsv = ToHsv(px[0] / 255.0, px[1] / 255.0, px[2] / 255.0);
            if (d < R - 12)
                insideSat += hsv.S * hsv.V, ++inside;
            else if (d > R + 10 && d < R + 60)
                outsideV += hsv.V, ++outside;
        }
    EXPECT_GT(insideSat / inside, 0.3);
    EXPECT_LT(outsideV / outside, 0.25);
}

TEST(ContentAssets, MusicTracksLoopSeamlesslyAtOneLoudnessWithinTheDownloadBudget) {
    const char* names[] = {"anthem", "battle1", "battle2", "court", "sky", "triumph"};
    uintmax_t bytes = 0;
    std::vector<double> loudness;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto file = AssetDir / "BGM" / (std::string(name) + ".ogg");
        ASSERT_TRUE(std::filesystem::exists(file));
        bytes += std::filesystem::file_size(file);
        Clip c = LoadOgg(file);
        ASSERT_GT(c.Frames(), 0u) << "does not decode";
        EXPECT_EQ(c.Channels, 2);
        EXPECT_EQ(c.Rate, 44100);
        EXPECT_GE(c.Seconds(), 45.0);
        EXPECT_LE(c.Seconds(), 90.0);
        EXPECT_LT(Peak(c.Samples), 0.99f) << "clips";
        loudness.push_back(Db(Rms(c.Samples)));
        // the loop point: the last frame runs on into the first with a step no larger than the ordinary steps
        // from one sample to the next (99 in 100 of them), where a cut would make a click
        for (int ch = 0; ch < c.Channels; ++ch) {
            std::vector<float> steps;
            for (size_t i = 1; i < c.Frames(); ++i)
                steps.push_back(std::fabs(c.Samples[i * c.Channels + ch] - c.Samples[(i - 1) * c.Channels + ch]));
            std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
            float ordinary = steps[steps.size() * 99 / 100];
            float first = c.Samples[ch], last = c.Samples[(c.Frames() - 1) * c.Channels + ch];
            EXPECT_LE(std::fabs(first - last), ordinary) << "channel " << ch;
        }
        // no gap: sound right at both ends
        auto edgeRms = [&](size_t from) {
            std::vector<float> part(c.Samples.begin() + from * c.Channels,
                                    c.Samples.begin() + (from + c.Rate / 4) * c.Channels);
            return Db(Rms(part));
        };
        EXPECT_GT(edgeRms(0), -40.0);
        EXPECT_GT(edgeRms(c.Frames() - c.Rate / 4), -40.0);
    }
    EXPECT_LE(bytes, 4u * 1024 * 1024);
    auto [lo, hi] = std::minmax_element(loudness.begin(), loudness.end());
    EXPECT_LT(*hi - *lo, 2.0) << "the tracks differ in loudness";
}

TEST(ContentAssets, VoicesAreShortAndEquallyLoudInBothLanguages) {
    std::vector<double> loudness;
    for (const auto& [id, hue] : MeantHue) {
        for (const char* suffix : {"-shout", "-shout-en"}) {
            std::string name = id + suffix;
            SCOPED_TRACE(name);
            Clip c = LoadOgg(AssetDir / "SFX" / (name + ".ogg"));
            ASSERT_GT(c.Frames(), 0u) << "missing or does not decode";
            EXPECT_EQ(c.Channels, 1);
            EXPECT_GE(c.Seconds(), 0.4);
            EXPECT_LE(c.Seconds(), 3.0);
            EXPECT_LT(Peak(c.Samples), 0.99f);
            loudness.push_back(Db(Rms(c.Samples, 0.01f * Peak(c.Samples))));
        }
    }
    ASSERT_EQ(loudness.size(), 36u);
    auto [lo, hi] = std::minmax_element(loudness.begin(), loudness.end());
    EXPECT_LT(*hi - *lo, 4.0) << "voices differ in loudness";
}

// Zero crossings per second: high for a hiss, low for a rumble.
double Brightness(const Clip& c) {
    size_t crossings = 0;
    for (size_t i = 1; i < c.Frames(); ++i)
        crossings += (c.Samples[(i - 1) * c.Channels] < 0) != (c.Samples[i * c.Channels] < 0);
    return crossings / c.Seconds();
}

TEST(ContentAssets, SliceIsAShortBrightSwishAndExplosionACrackOverADeepBoomWithATail) {
    Clip slice = LoadOgg(AssetDir / "SFX" / "slice.ogg");
    Clip boom = LoadOgg(AssetDir / "SFX" / "explosion.ogg");
    ASSERT_GT(slice.Frames(), 0u);
    ASSERT_GT(boom.Frames(), 0u);
    EXPECT_GE(slice.Seconds(), 0.1);
    EXPECT_LE(slice.Seconds(), 0.6);
    EXPECT_GE(boom.Seconds(), 1.0);
    EXPECT_LE(boom.Seconds(), 3.0);
    EXPECT_GT(Brightness(slice), 3 * Brightness(boom));
    // Phone speakers play little below a few hundred hertz: a third of the boom's energy lies above 300 Hz (the
    // crack, the blast and the debris), while a quarter stays below 150 Hz (the thump and the rumble).
    EXPECT_GE(EnergyShare(boom, 300, true), 1.0 / 3);
    EXPECT_GE(EnergyShare(boom, 150, false), 0.25);
    // the boom's tail: still audible a second in, and fading out by the end
    auto windowDb = [&](const Clip& c, double at) {
        size_t from = size_t(at * c.Rate) * c.Channels;
        std::vector<float> part(c.Samples.begin() + from, c.Samples.begin() + from + c.Rate / 10 * c.Channels);
        return Db(Rms(part));
    };
    EXPECT_GT(windowDb(boom, 1.0), -45.0);
    EXPECT_LT(windowDb(boom, boom.Seconds() - 0.1), windowDb(boom, 0.05) - 20.0);
}

// Every clip is centred on zero (a DC offset thumps when a clip starts and stops), and at the game's default gains
// (music at the volume, voices at the volume plus the voice boost) a voice sits about 3 LU above the music.
TEST(ContentAssets, EveryClipIsCentredAndVoicesSitAboveTheMusicAtTheDefaultGains) {
    std::vector<double> music, voices;
    for (const auto& entry : std::filesystem::directory_iterator(AssetDir / "BGM"))
        if (entry.path().extension() == ".ogg") {
            SCOPED_TRACE(entry.path().filename().string());
            Clip c = LoadOgg(entry.path());
            ASSERT_GT(c.Frames(), 0u);
            EXPECT_LT(DcOffset(c), 0.005);
            music.push_back(Lufs(c));
        }
    for (const auto& entry : std::filesystem::directory_iterator(AssetDir / "SFX"))
        if (entry.path().extension() == ".ogg") {
            SCOPED_TRACE(entry.path().filename().string());
            Clip c = LoadOgg(entry.path());
            ASSERT_GT(c.Frames(), 0u);
            EXPECT_LT(DcOffset(c), 0.005);
            if (entry.path().stem().string().find("-shout") != std::string::npos) voices.push_back(Lufs(c));
        }
    ASSERT_EQ(music.size(), 6u);
    ASSERT_EQ(voices.size(), 36u);
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double musicGain = Db(trw::AudioManager::DefaultVolume);
    const double voiceGain = Db(std::min(1.f, trw::AudioManager::DefaultVolume + trw::AudioManager::VoiceBoost));
    const double over = (median(voices) + voiceGain) - (median(music) + musicGain);
    EXPECT_GT(over, 2.0) << "voices over the music, LU";
    EXPECT_LT(over, 4.0) << "voices over the music, LU";
    const auto [vlo, vhi] = std::minmax_element(voices.begin(), voices.end());
    EXPECT_LT(*vhi - *vlo, 3.0) << "voices differ in loudness (LU)";
    const auto [mlo, mhi] = std::minmax_element(music.begin(), music.end());
    EXPECT_LT(*mhi - *mlo, 1.5) << "tracks differ in loudness (LU)";
}

}  // namespace
