#pragma once
// VorbisStream: an OGG Vorbis decoder over bytes held in memory (stb_vorbis). Clips use it to decode short sounds
// whole, and sources use one per playing music clip to decode it chunk by chunk. Output is 16-bit interleaved,
// mono or stereo (files with more channels are mixed down to stereo).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct stb_vorbis;

namespace eng {

class VorbisStream {
public:
    VorbisStream() = default;
    ~VorbisStream();
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    // True when the bytes start like an OGG file.
    static bool Looks(std::string_view bytes);
    // Checks the file's page structure and every page's checksum, since the decoder itself trusts what it reads
    // (a damaged file could make it crash). Returns the length of the run of whole pages from the start; 0, with
    // a reason, when a page is damaged or there is none. Less than the size when the last page is cut off.
    static size_t CheckPages(std::string_view bytes, std::string& error);
    // Opens a decoder over the bytes, which must outlive it. False (with a reason) when the headers are unusable.
    // The bytes should have passed CheckPages.
    bool Open(std::string_view bytes, std::string& error);
    void Close();

    int Channels() const { return _channels; }
    int Frequency() const { return _frequency; }
    // Frames in the whole stream as its last page tells; 0 when that cannot be read (a cut-off file).
    int64_t LengthFrames() const { return _lengthFrames; }

    // What a clip may be: channels, sample rates and length outside these are refused at Open.
    static constexpr int MaxChannels = 8;
    static constexpr unsigned MinRate = 8000, MaxRate = 192000;
    static constexpr int MaxSeconds = 20 * 60;
    // The decoder's working memory: tried in this order (a stereo 44.1 kHz clip needs about 200 KB).
    static constexpr size_t ArenaSteps[] = {512u << 10, 2u << 20, 8u << 20};

    // Decodes up to `frames` frames into `out` (room for frames * Channels() samples). Returns the frames written;
    // fewer than asked only at the end of the stream (or where the data is damaged).
    int Read(int16_t* out, int frames);
    // Back to the first frame.
    bool Rewind();

private:
    stb_vorbis* _vorbis = nullptr;
    std::unique_ptr<char[]> _arena;
    int _channels = 0;
    int _frequency = 0;
    int64_t _lengthFrames = 0;
};

}  // namespace eng
