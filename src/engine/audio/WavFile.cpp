/*
 * Walks the file's chunks once, noting the format fields and where the first data chunk lies, and
 * judges them only after the walk, so the two chunks may come in either order. Channels, Frequency
 * and Samples are cleared at the start and filled only when every check has passed, so a failed
 * Parse leaves no samples behind.
 */
#include "engine/audio/WavFile.h"

#include <cstring>

namespace eng {
namespace {

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatExtensible = 0xFFFE;
constexpr uint32_t MaxFrequency = 384000;
// Writers that do not know the length in advance leave one of these in the size fields.
constexpr uint32_t UnknownSizeA = 0;
constexpr uint32_t UnknownSizeB = 0xFFFFFFFFu;

// Little-endian: bytes 0x44 0xAC give 0xAC44, which is 44100. The casts to uint8_t keep a byte of
// 0x80 or more from being sign-extended over the other half. Nothing is checked here; the caller
// must know that both bytes exist.
uint16_t U16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t U32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(U16(b, at)) | static_cast<uint32_t>(U16(b, at + 2)) << 16;
}

}  // namespace

bool WavFile::Looks(std::string_view bytes) {
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

bool WavFile::Parse(std::string_view bytes, std::string& error) {
    Channels = Frequency = 0;
    Samples.clear();
    Truncated = false;
    if (!Looks(bytes)) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    const size_t n = bytes.size();
    bool haveFormat = false;
    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t frequency = 0;
    size_t dataStart = 0;
    uint64_t dataSize = 0;
    bool haveData = false;

    size_t pos = 12;
    while (pos + 8 <= n) {
        const std::string_view id = bytes.substr(pos, 4);
        const uint32_t size = U32(bytes, pos + 4);
        const size_t body = pos + 8;
        // Cannot wrap below zero, since the loop condition keeps the 8-byte chunk header inside
        // the file.
        const uint64_t available = n - body;
        if (id == "fmt ") {
            // The fields read below end at byte 16 of the chunk, so a shorter one would have them
            // read from its neighbour.
            if (size < 16 || size > available) {
                error = "format chunk is cut short";
                return false;
            }
            format = U16(bytes, body);
            channels = U16(bytes, body + 2);
            frequency = U32(bytes, body + 4);
            blockAlign = U16(bytes, body + 12);
            bits = U16(bytes, body + 14);
            if (format == FormatExtensible) {
                // The real format is the first two bytes of the sub-format GUID.
                if (size < 40) {
                    error = "extensible format chunk is cut short";
                    return false;
                }
                format = U16(bytes, body + 24);
            }
            haveFormat = true;
        } else if (id == "data" && !haveData) {
            // Later data chunks are ignored; a later format chunk replaces the earlier one.
            haveData = true;
            dataStart = body;
            if (size == UnknownSizeA || size == UnknownSizeB) {
                dataSize = available;
            } else if (size > available) {
                dataSize = available;
                Truncated = true;
            } else {
                dataSize = size;
            }
        }
        // Chunks are padded to an even length.
        const uint64_t next = static_cast<uint64_t>(body) + size + (size & 1u);
        // The sum is 64-bit because a size near 4 GB would wrap a 32-bit size_t and send the walk
        // backwards.
        if (next > n) break;
        pos = static_cast<size_t>(next);
    }

    if (!haveFormat) {
        error = "no format chunk";
        return false;
    }
    if (format != FormatPcm) {
        error = "format " + std::to_string(format) + " is not integer PCM";
        return false;
    }
    if (channels != 1 && channels != 2) {
        error = std::to_string(channels) + " channels (only mono and stereo are played)";
        return false;
    }
    if (bits != 8 && bits != 16) {
        error = std::to_string(bits) + "-bit samples (only 8 and 16 bits are read)";
        return false;
    }
    if (frequency == 0 || frequency > MaxFrequency) {
        error = "sample rate " + std::to_string(frequency) + " out of range";
        return false;
    }
    // 16-bit stereo gives 2 * 16 / 8 = 4 bytes. The checks above leave only 1, 2 or 4, so the
    // division below is never by zero.
    const uint16_t frameBytes = static_cast<uint16_t>(channels * bits / 8);
    if (blockAlign != frameBytes) {
        error = "block size " + std::to_string(blockAlign) + " does not match the sample layout";
        return false;
    }
    if (!haveData) {
        error = "no data chunk";
        return false;
    }
    // An incomplete last frame is dropped: 10 bytes of 4-byte frames make 2 frames.
    const size_t frames = static_cast<size_t>(dataSize / frameBytes);
    if (frames == 0) {
        error = "no samples";
        return false;
    }

    Samples.resize(frames * channels);
    const char* src = bytes.data() + dataStart;
    // The reads stay in bounds because dataSize was held to the bytes present. In the 8-bit branch
    // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    if (bits == 16) {
        for (size_t i = 0; i < Samples.size(); ++i) Samples[i] = static_cast<int16_t>(U16(bytes, dataStart + i * 2));
    } else {
        // 8-bit WAV samples are unsigned around 128.
        for (size_t i = 0; i < Samples.size(); ++i)
            Samples[i] = static_cast<int16_t>((static_cast<int>(static_cast<uint8_t>(src[i])) - 128) * 256);
    }
    Channels = channels;
    Frequency = static_cast<int>(frequency);
    return true;
}

}  // namespace eng
