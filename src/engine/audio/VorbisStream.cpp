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

uint32_t U32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The stream's second packet, the comment header, put together from its pages (at most `limit` bytes of it).
std::string CommentPacket(std::string_view bytes, size_t limit) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    std::string packet;
    int index = 0;  // of the packet being read
    for (size_t pos = 0; pos + PageHeaderBytes <= bytes.size();) {
        const size_t segments = b[pos + 26];
        size_t body = pos + PageHeaderBytes + segments;
        if (body > bytes.size()) break;
        for (size_t i = 0; i < segments; ++i) {
            const size_t lace = b[pos + PageHeaderBytes + i];
            if (body + lace > bytes.size()) return packet;
            if (index == 1 && packet.size() < limit) packet.append(bytes.substr(body, lace));
            body += lace;
            if (lace < 255 && ++index > 1) return packet;
        }
        pos = body;
    }
    return packet;
}

// The decoder takes the comment header's lengths on trust (a crafted one makes it write before or past its
// buffers); every length must fit in the packet that holds it.
bool CommentHeaderFits(std::string_view bytes) {
    const std::string packet = CommentPacket(bytes, 1u << 20);
    const auto* p = reinterpret_cast<const unsigned char*>(packet.data());
    const size_t n = packet.size();
    if (n < 7 + 4 || p[0] != 3 || packet.compare(1, 6, "vorbis") != 0) return false;
    size_t at = 7;
    const uint64_t vendor = U32(p + at);
    at += 4;
    if (vendor > n - at) return false;
    at += vendor;
    if (n - at < 4) return false;
    const uint64_t count = U32(p + at);
    at += 4;
    if (count > (n - at) / 4) return false;
    for (uint64_t i = 0; i < count; ++i) {
        if (n - at < 4) return false;
        const uint64_t length = U32(p + at);
        at += 4;
        if (length > n - at) return false;
        at += length;
    }
    return true;
}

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
    // The decoder works inside an arena of ours rather than the heap: it never frees what it did not allocate
    // (a crafted header cannot corrupt the heap), a failed open leaks nothing, and its memory has a ceiling. A
    // stream whose tables need more than one step gives is opened again in the next.
    if (!CommentHeaderFits(bytes)) {
        error = "the comment header does not fit in its packet";
        return false;
    }
    int code = 0;
    for (const size_t size : ArenaSteps) {
        _arena.reset(new char[size]);
        stb_vorbis_alloc arena{_arena.get(), static_cast<int>(size)};
        _vorbis = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                         static_cast<int>(bytes.size()), &code, &arena);
        if (_vorbis || code != VORBIS_outofmem) break;
    }
    if (!_vorbis) {
        _arena.reset();
        error = code == VORBIS_outofmem
                    ? std::string("the stream's tables need more memory than a clip may use")
                    : "not a readable OGG Vorbis stream (decoder error " + std::to_string(code) + ")";
        return false;
    }
    // What the header says is checked before anything is decoded.
    const stb_vorbis_info info = stb_vorbis_get_info(_vorbis);
    if (info.channels <= 0 || info.channels > MaxChannels || info.sample_rate < MinRate || info.sample_rate > MaxRate) {
        error = "unusable stream header (" + std::to_string(info.channels) + " channels at " +
                std::to_string(info.sample_rate) + " Hz)";
        Close();
        return false;
    }
    _channels = info.channels >= 2 ? 2 : 1;
    _frequency = static_cast<int>(info.sample_rate);
    _lengthFrames = stb_vorbis_stream_length_in_samples(_vorbis);
    if (_lengthFrames > static_cast<int64_t>(MaxSeconds) * _frequency) {
        error = "longer than " + std::to_string(MaxSeconds / 60) + " minutes";
        Close();
        return false;
    }
    // Measuring the length seeks to the end; decoding starts from the beginning.
    stb_vorbis_seek_start(_vorbis);
    return true;
}

void VorbisStream::Close() {
    if (_vorbis) stb_vorbis_close(_vorbis);
    _vorbis = nullptr;
    _arena.reset();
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
