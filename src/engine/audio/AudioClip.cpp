/*
 * Builds sound clips from files, bytes or samples, and ends with either 16-bit samples in _pcm or,
 * for long OGG audio, the compressed file in _encoded. Loading at once goes through FromBytes to
 * InitOgg or InitWav. A pending clip knows just its file until Request fetches the bytes into
 * Arrive, or DecodeJob decodes a separate copy on another thread and returns a step that moves the
 * result in. The _requested flag lets one of those two run, once. Buffer then uploads the samples
 * to OpenAL and remembers which opening of the device the buffer belongs to.
 */
#include "engine/audio/AudioClip.h"

#include <AL/al.h>

#include <climits>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/VorbisStream.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

// Decoding reads this many frames at a time.
constexpr int DecodeChunkFrames = 4096;

}  // namespace

AudioClip::~AudioClip() {
    // After the device has been reopened the same number may name another clip's buffer, so the
    // buffer is deleted just when the generation still matches.
    if (_buffer != 0 && _bufferGeneration == AudioDevice::Generation()) alDeleteBuffers(1, &_buffer);
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view path) {
    const std::string file = Assets::Resolve(path, {".ogg", ".wav"});
    if (file.empty()) {
        Log::Error("audio clip not found: " + std::string(path) + " (.ogg or .wav)");
        return nullptr;
    }
    return LoadFile(file, Assets::NameOf(path));
}

std::shared_ptr<AudioClip> AudioClip::LoadLater(std::string_view path) {
    const std::string file = Assets::Resolve(path, {".ogg", ".wav"});
    if (file.empty()) {
        Log::Error("audio clip not found: " + std::string(path) + " (.ogg or .wav)");
        return nullptr;
    }
    // The constructor is private, which std::make_shared could not reach, hence the plain new.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->_name = Assets::NameOf(path);
    clip->_streamed = Assets::IsDeferred(file);  // a deferred file is music until its bytes tell otherwise
    clip->_pending = true;
    clip->_file = file;
    // A weak reference to itself, for the callbacks to capture; a shared one would keep the clip
    // alive for good.
    clip->_self = clip;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& file, std::string name) {
    // The bytes cannot be read yet, so the caller gets a pending clip, and a failure shows up
    // later in Arrive instead of as null here.
    if (Assets::IsDeferred(file)) {
        std::shared_ptr<AudioClip> clip(new AudioClip());
        clip->_name = std::move(name);
        clip->_streamed = true;
        clip->_pending = true;
        clip->_file = file;
        clip->_self = clip;
        return clip;
    }
    std::string error;
    auto bytes = Assets::ReadBytes(file, &error);
    if (!bytes) {
        Log::Error("audio clip could not be read: " + file + " (" + error + ")");
        return nullptr;
    }
    return FromBytes(std::move(*bytes), std::move(name), file);
}

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string bytes, std::string name, std::string_view origin) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->_name = std::move(name);
    bool ok = false;
    // The first bytes decide, not the extension: a WAV file named .ogg still loads.
    if (VorbisStream::Looks(bytes)) {
        ok = clip->InitOgg(std::move(bytes), origin);
    } else if (WavFile::Looks(bytes)) {
        ok = clip->InitWav(bytes, origin);
    } else {
        Log::Error("audio clip is neither OGG Vorbis nor WAV: " + std::string(origin));
    }
    return ok ? clip : nullptr;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<int16_t> interleaved, int channels, int frequency,
                                                  std::string name) {
    // Whole frames are required: 5 samples in stereo would leave half a frame and give null, while
    // 6 make 3 frames.
    if ((channels != 1 && channels != 2) || frequency <= 0 || interleaved.empty() ||
        interleaved.size() % static_cast<size_t>(channels) != 0)
        return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->_name = std::move(name);
    clip->_channels = channels;
    clip->_frequency = frequency;
    clip->_samples = static_cast<int64_t>(interleaved.size() / static_cast<size_t>(channels));
    clip->_pcm = std::move(interleaved);
    return clip;
}

bool AudioClip::InitOgg(std::string bytes, std::string_view origin) {
    std::string error;
    // The count of leading bytes that can be used: 0 means nothing can be played, less than the
    // size means the tail is cut off below and the rest is kept with a warning.
    const size_t whole = VorbisStream::CheckPages(bytes, error);
    if (whole == 0) {
        Report(true, "audio clip is damaged: " + std::string(origin) + " (" + error + ")");
        return false;
    }
    if (whole < bytes.size()) {
        Report(false, "audio clip is cut short: " + std::string(origin) + "; playing what is there");
        bytes.resize(whole);
    }
    VorbisStream stream;
    if (!stream.Open(bytes, error)) {
        Report(true, "audio clip is damaged: " + std::string(origin) + " (" + error + ")");
        return false;
    }
    _channels = stream.Channels();
    _frequency = stream.Frequency();
    const int64_t length = stream.LengthFrames();
    // At 44100 Hz the limit is 10 * 44100 = 441000 frames: a clip of exactly that length is
    // decoded whole, one frame more is streamed.
    if (length > static_cast<int64_t>(StreamAboveSeconds * static_cast<float>(_frequency))) {
        // Check that the audio itself decodes, so a broken track is reported now rather than played as silence.
        int16_t probe[2 * 64];
        if (stream.Read(probe, 64) <= 0) {
            Report(true, "audio clip is damaged: " + std::string(origin) + " (no audio decodes)");
            return false;
        }
        // Closed before the bytes it was opened on are moved into _encoded.
        stream.Close();
        _streamed = true;
        _samples = length;
        _encoded = std::move(bytes);
        return true;
    }
    // Short (or of unknown length): decode it all now.
    if (length > 0) _pcm.reserve(static_cast<size_t>(length) * static_cast<size_t>(_channels));
    // Each round grows _pcm by a full chunk, decodes into the new part and trims it to what came;
    // a short read ends the loop. A stereo clip of 10000 frames reads 4096, 4096 and 1808, leaving
    // 20000 samples.
    for (;;) {
        const size_t at = _pcm.size();
        _pcm.resize(at + static_cast<size_t>(DecodeChunkFrames * _channels));
        const int got = stream.Read(_pcm.data() + at, DecodeChunkFrames);
        _pcm.resize(at + static_cast<size_t>(got * _channels));
        if (got < DecodeChunkFrames) break;
        // A stream that decodes on past what its header allowed is cut there.
        if (_pcm.size() / static_cast<size_t>(_channels) >
            static_cast<size_t>(VorbisStream::MaxSeconds) * static_cast<size_t>(_frequency))
            break;
    }
    // The samples stay for the clip's lifetime, so the spare capacity left by the last chunk is
    // given back.
    _pcm.shrink_to_fit();
    _samples = static_cast<int64_t>(_pcm.size() / static_cast<size_t>(_channels));
    // A header can open correctly with no audio behind it; such a clip counts as damaged, like a
    // long one whose probe fails.
    if (_samples == 0) {
        Report(true, "audio clip is damaged: " + std::string(origin) + " (no audio decodes)");
        return false;
    }
    return true;
}

bool AudioClip::InitWav(std::string_view bytes, std::string_view origin) {
    WavFile wav;
    std::string error;
    if (!wav.Parse(bytes, error)) {
        Report(true, "audio clip is damaged: " + std::string(origin) + " (" + error + ")");
        return false;
    }
    // A truncated file is a warning, not a failure: the frames that were read still make a clip.
    if (wav.Truncated) Report(false, "audio clip is cut short: " + std::string(origin) + "; playing what is there");
    _channels = wav.Channels;
    _frequency = wav.Frequency;
    _samples = wav.Frames();
    _pcm = std::move(wav.Samples);
    return true;
}

void AudioClip::Request() {
    if (!_pending || _requested) return;
    // Set before Fetch, which may call back before it returns. It is not reset, so a clip whose
    // file failed is not asked for again.
    _requested = true;
    // The callback holds the clip weakly: if the last owner lets go while the bytes are on their
    // way, they are dropped on arrival.
    Assets::Fetch(_file, [self = _self](std::optional<std::string> bytes) {
        if (auto clip = self.lock()) clip->Arrive(std::move(bytes));
    });
}

void AudioClip::Arrive(std::optional<std::string> bytes) {
    // Cleared on failure too, so nobody goes on waiting for a clip that will not come; it then has
    // no samples.
    _pending = false;
    if (!bytes) {
        const std::string why = Assets::WhyNotRead(_file);
        Log::Error("audio clip could not be fetched: " + _file + (why.empty() ? "" : " (" + why + ")"));
        return;
    }
    // Decoded as any loaded file is (InitOgg and InitWav name a damaged one); a short file ends up decoded whole.
    _streamed = false;
    // InitOgg and InitWav log their own failures, so their results are not needed here.
    if (WavFile::Looks(*bytes)) {
        InitWav(*bytes, _file);
    } else {
        InitOgg(std::move(*bytes), _file);  // anything else is a damaged OGG file
    }
}

void AudioClip::Report(bool error, std::string line) {
    if (_lines) {
        _lines->push_back({error, std::move(line)});
    } else if (error) {
        Log::Error(line);
    } else {
        Log::Warning(line);
    }
}

std::function<std::function<void()>()> AudioClip::DecodeJob() {
    // A deferred file is left to Request because the job reads through ReadBytes, which looks on
    // the disk and knows nothing of the fetcher.
    if (!_pending || _requested || Assets::IsDeferred(_file)) return {};
    _requested = true;
    // The job takes a weak reference and a copy of the path, so the worker thread reads no field
    // of the clip, which the main thread may be using.
    return [self = _self, file = _file]() -> std::function<void()> {
        auto lines = std::make_shared<std::vector<Line>>();
        // A private clip to decode into, so the job can use the same InitOgg and InitWav as a
        // direct load.
        std::shared_ptr<AudioClip> decoded(new AudioClip());
        try {
            std::string error;
            std::optional<std::string> bytes = Assets::ReadBytes(file, &error);
            decoded->_lines = lines.get();
            if (!bytes) {
                decoded->Report(true,
                                "audio clip could not be fetched: " + file + (error.empty() ? "" : " (" + error + ")"));
            } else if (WavFile::Looks(*bytes)) {
                decoded->InitWav(*bytes, file);
            } else {
                decoded->InitOgg(std::move(*bytes), file);  // anything else is a damaged OGG file
            }
            // The pointer does not own the list, so it is cleared before decoded is passed on.
            decoded->_lines = nullptr;
        } catch (const std::exception& e) {
            // The clip must still stop pending (a game start waits for it): it stays silent.
            decoded = std::shared_ptr<AudioClip>(new AudioClip());
            lines->push_back({true, "audio clip could not be decoded: " + file + " (" + e.what() + ")"});
        }
        // Shares ownership of the decoded copy and the lines, which keeps both alive after the job
        // has returned.
        return [self, decoded, lines] {
            // Logged before the clip is looked up, so a damaged file is reported even if the clip
            // is gone by now.
            for (const Line& l : *lines) l.error ? Log::Error(l.text) : Log::Warning(l.text);
            auto clip = self.lock();
            if (!clip) return;
            // This also runs after a failed decode: the copy then has zero frames, and the clip
            // stops pending and stays silent.
            clip->_pending = false;
            clip->_streamed = decoded->_streamed;
            clip->_channels = decoded->_channels;
            clip->_frequency = decoded->_frequency;
            clip->_samples = decoded->_samples;
            // Moved, not copied, so this step delivers the samples once; running it again would
            // leave the clip empty.
            clip->_pcm = std::move(decoded->_pcm);
            clip->_encoded = std::move(decoded->_encoded);
            clip->Buffer();  // the OpenAL buffer, made here on the main thread rather than at the first play
        };
    };
}

unsigned int AudioClip::Buffer() {
    // Ready may open the device on this call, so it is asked last, after the cases that need no
    // device.
    if (_streamed || _pcm.empty() || !AudioDevice::Ready()) return 0;
    if (_buffer != 0 && _bufferGeneration == AudioDevice::Generation()) return _buffer;
    // A number from an earlier opening of the device means nothing now; it is forgotten, not
    // deleted, and the samples kept in _pcm are uploaded again.
    _buffer = 0;
    const size_t bytes = _pcm.size() * sizeof(int16_t);
    // alBufferData takes the size as a signed int, so a larger clip gets no buffer rather than an
    // overflowed size.
    if (bytes > static_cast<size_t>(INT_MAX)) return 0;
    // Clears any error left by earlier OpenAL calls, so the checks below speak for the calls made
    // here.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(buffer, _channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, _pcm.data(),
                 static_cast<ALsizei>(bytes), _frequency);
    if (alGetError() != AL_NO_ERROR) {
        // _buffer is still 0 at this point, so the next call tries the upload afresh.
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    _buffer = buffer;
    _bufferGeneration = AudioDevice::Generation();
    return _buffer;
}

}  // namespace eng
