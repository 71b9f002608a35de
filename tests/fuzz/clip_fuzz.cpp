// Clip bytes of any content (OGG or WAV), decoded as a loaded clip is; longer ones are also read as a music stream.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/VorbisStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Scratch();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    eng::AudioClip::FromBytes(bytes, "fuzz", "fuzz");
    std::string error;
    eng::VorbisStream stream;
    if (eng::VorbisStream::CheckPages(bytes, error) > 0 && stream.Open(bytes, error)) {
        int16_t out[2 * 1024];
        for (int i = 0; i < 64 && stream.Read(out, 1024) > 0; ++i) {
        }
        stream.Rewind();
    }
    return 0;
}
