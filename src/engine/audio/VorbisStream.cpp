#include "engine/audio/VorbisStream.h"

#include <climits>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>

namespace eng {

VorbisStream::~VorbisStream() { Close(); }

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

bool VorbisStream::Rewind() { return _vorbis && stb_vorbis_seek_start(_vorbis) != 0; }

}  // namespace eng
