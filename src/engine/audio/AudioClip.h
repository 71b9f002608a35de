#pragma once
// AudioClip: a sound loaded by asset path. AudioClip::Load("SFX/slice") finds assets/SFX/slice.ogg, else
// assets/SFX/slice.wav; the clip's name is the asset's name ("slice"). The format is told by the file's first
// bytes: OGG Vorbis (decoded with stb_vorbis) or WAV (8- or 16-bit PCM, mono or stereo).
//
// Short clips are decoded whole into 16-bit samples once. OGG clips longer than StreamAboveSeconds (music) keep
// only their compressed bytes; each source that plays one decodes it a chunk at a time as it goes, so a track
// costs its file size in memory, not minutes of samples.
//
// A missing or damaged file loads as none (null) with an error log line naming the path; nothing is thrown.
// Clips are shared: a source holds its clip while it plays it, so dropping the last other reference is safe.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class AudioClip {
public:
    static constexpr float StreamAboveSeconds = 10.f;

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // By asset path without extension (.ogg first, then .wav). Null, with an error log line, when missing or corrupt.
    static std::shared_ptr<AudioClip> Load(std::string_view path);
    // By asset path, found now but read and decoded only when first played or asked for (Request): a clip the game
    // may never need costs nothing at start-up. Null, with Load's error line, when the file is not there; a file
    // that turns out damaged is reported when it is read, and the clip then stays silent.
    static std::shared_ptr<AudioClip> LoadLater(std::string_view path);
    // From a file path; null (with an error log line naming the file) when unreadable or corrupt.
    static std::shared_ptr<AudioClip> LoadFile(const std::string& file, std::string name);
    // From the bytes of an OGG or WAV file; `origin` names them in error lines.
    static std::shared_ptr<AudioClip> FromBytes(std::string bytes, std::string name, std::string_view origin);
    // From interleaved 16-bit samples made in memory (generated sounds). Null when the layout is unusable.
    static std::shared_ptr<AudioClip> FromSamples(std::vector<int16_t> interleaved, int channels, int frequency,
                                                  std::string name);

    const std::string& Name() const { return _name; }
    int Channels() const { return _channels; }
    int Frequency() const { return _frequency; }
    // Frames (samples per channel).
    int64_t Samples() const { return _samples; }
    // Seconds.
    float Length() const {
        return _frequency > 0 ? static_cast<float>(static_cast<double>(_samples) / _frequency) : 0.f;
    }
    // Decoded while playing instead of held as samples.
    bool Streamed() const { return _streamed; }
    // A clip whose bytes are not here yet: a deferred file (Assets::IsDeferred) that has not arrived, or a clip of
    // LoadLater not yet read. It has no length yet and plays as silence. Request asks for the bytes (once): a
    // deferred file's arrive between frames, any other file's at once, decoded before Request returns.
    bool Pending() const { return _pending; }
    void Request();
    // Request's work taken off the main thread, for a pending clip whose file is read from disk (not deferred):
    // marks the clip asked for and returns a job that reads and decodes the file on any thread, touching only a
    // copy of its own, and hands back the step that gives the samples to this clip on the main thread (making its
    // OpenAL buffer there, and logging what went wrong as Request would). Empty when the clip is not pending, was
    // asked for already, or is deferred (Request it).
    std::function<std::function<void()>()> DecodeJob();

    // Decoded samples, interleaved (empty for a streamed clip).
    const std::vector<int16_t>& Pcm() const { return _pcm; }
    // The compressed file a streamed clip decodes from (empty otherwise).
    std::string_view EncodedBytes() const { return _encoded; }

    // The OpenAL buffer holding the samples, made on first use under the open device (0 when there is no device,
    // or for a streamed clip).
    unsigned int Buffer();

private:
    AudioClip() = default;
    bool InitOgg(std::string bytes, std::string_view origin);
    bool InitWav(std::string_view bytes, std::string_view origin);
    void Arrive(std::optional<std::string> bytes);
    // An error (or a warning) about the file: logged now, or kept for the main thread while a job decodes.
    void Report(bool error, std::string line);

    struct Line {
        bool error;
        std::string text;
    };
    std::vector<Line>* _lines = nullptr;  // set while a job decodes this copy

    std::string _name;
    int _channels = 0;
    int _frequency = 0;
    int64_t _samples = 0;
    bool _streamed = false;
    bool _pending = false;
    bool _requested = false;
    std::string _file;  // of a deferred clip
    std::weak_ptr<AudioClip> _self;
    std::vector<int16_t> _pcm;
    std::string _encoded;
    unsigned int _buffer = 0;
    uint32_t _bufferGeneration = 0;
};

}  // namespace eng
