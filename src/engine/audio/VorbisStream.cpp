#include "engine/audio/VorbisStream.h"

#include <climits>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>

namespace eng {
namespace {

// The OGG page checksum: CRC-32 with polynomial 0x04C11DB7, most significant bit first, starting from 0.
struct CrcTable {
    uint32_t entries[256];
    constexpr CrcTable() : entries() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            entries[i] = r;
        }
    }
};
constexpr CrcTable Crc;

uint32_t Update(uint32_t crc, const unsigned char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ Crc.entries[((crc >> 24) ^ data[i]) & 0xff];
    return crc;
}

constexpr size_t PageHeaderBytes = 27;

}  // namespace

size_t VorbisStream::CheckPages(std::string_view bytes, std::string& error) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t pos = 0;
    while (pos < n) {
        if (pos + PageHeaderBytes > n) break;  // the last page is cut off
        if (std::memcmp(b + pos, "OggS", 4) != 0 || b[pos + 4] != 0) {
            error = "no page where one should start, at byte " + std::to_string(pos);
            return 0;
        }
        const size_t segments = b[pos + 26];
        if (pos + PageHeaderBytes + segments > n) break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += b[pos + PageHeaderBytes + i];
        const size_t size = PageHeaderBytes + segments + body;
        if (pos + size > n) break;
        const uint32_t stored = static_cast<uint32_t>(b[pos + 22]) | static_cast<uint32_t>(b[pos + 23]) << 8 |
                                static_cast<uint32_t>(b[pos + 24]) << 16 | static_cast<uint32_t>(b[pos + 25]) << 24;
        static constexpr unsigned char Zero[4] = {0, 0, 0, 0};
        uint32_t crc = Update(0, b + pos, 22);
        crc = Update(crc, Zero, 4);
        crc = Update(crc, b + pos + 26, size - 26);
        if (crc != stored) {
            error = "page checksum wrong at byte " + std::to_string(pos);
            return 0;
        }
        pos += size;
    }
    if (pos == 0) error = "no complete page";
    return pos;
}

VorbisStream::~VorbisStream() {
    Close();
}

bool VorbisStream::Looks(std::string_view bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

bool VorbisStream::Open(std::string_view bytes, std::string& error) {
    Close();
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "file too large";
        return false;
    }
    int code = 0;
    _vorbis = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<int>(bytes.size()), &code, nullptr);
    if (!_vorbis) {
        error = "not a readable OGG Vorbis stream (decoder error " + std::to_string(code) + ")";
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(_vorbis);
    if (info.channels <= 0 || info.sample_rate == 0 || info.sample_rate > 384000) {
        error = "unusable stream header";
        Close();
        return false;
    }
    _channels = info.channels >= 2 ? 2 : 1;
    _frequency = static_cast<int>(info.sample_rate);
    _lengthFrames = stb_vorbis_stream_length_in_samples(_vorbis);
    // Measuring the length seeks to the end; decoding starts from the beginning.
    stb_vorbis_seek_start(_vorbis);
    return true;
}

void VorbisStream::Close() {
    if (_vorbis) stb_vorbis_close(_vorbis);
    _vorbis = nullptr;
    _channels = _frequency = 0;
    _lengthFrames = 0;
}

int VorbisStream::Read(int16_t* out, int frames) {
    if (!_vorbis || frames <= 0) return 0;
    int done = 0;
    while (done < frames) {
        const int got = stb_vorbis_get_samples_short_interleaved(_vorbis, _channels, out + done * _channels,
                                                                 (frames - done) * _channels);
        if (got <= 0) break;
        done += got;
    }
    return done;
}

bool VorbisStream::Rewind() {
    return _vorbis && stb_vorbis_seek_start(_vorbis) != 0;
}

}  // namespace eng
