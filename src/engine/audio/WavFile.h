#pragma once
// WavFile: reads RIFF/WAVE files of 8- or 16-bit integer PCM, mono or stereo (plain or extensible format header),
// into 16-bit interleaved samples. Every size and offset is checked against the bytes actually present, so a
// damaged file gives an error text instead of reading past its end.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class WavFile {
public:
    int Channels = 0;
    int Frequency = 0;
    std::vector<int16_t> Samples;  // interleaved, Channels per frame
    // The data chunk was shorter than its header said (the file was cut off); what is there is kept.
    bool Truncated = false;

    // True when the bytes start like a WAVE file (the format is then WAV even if the rest is damaged).
    static bool Looks(std::string_view bytes);
    // Parses the whole file; on failure returns false with a short reason in `error`.
    bool Parse(std::string_view bytes, std::string& error);

    int Frames() const { return Channels > 0 ? static_cast<int>(Samples.size()) / Channels : 0; }
};

}  // namespace eng
