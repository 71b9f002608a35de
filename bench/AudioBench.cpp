// Audio and HTTP costs on the frame: a frame with streamed music and two idle players on OpenAL's null device,
// one streaming refill (decoding a chunk of music), loading a short clip, and polling a request in flight.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/VorbisStream.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/net/HttpClient.h"
#include "support/AllocCounter.h"

namespace {

std::string FixtureBytes(const char* name) {
    const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/fixtures/audio" / name;
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

static void BM_AudioFrameWithStreamedMusic(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    eng::Log::SetMinimumLevel(eng::LogLevel::Error);
    eng::Time::Reset();
    eng::Scene scene;
    auto* music = scene.CreateNode("Music")->AddComponent<eng::AudioSource>();
    auto* voice = scene.CreateNode("Voice")->AddComponent<eng::AudioSource>();
    auto* sfx = scene.CreateNode("Sfx")->AddComponent<eng::AudioSource>();
    (void)voice;
    (void)sfx;
    music->Clip = eng::AudioClip::FromBytes(FixtureBytes("music.ogg"), "music", "music.ogg");
    music->Loop = true;
    music->Play();
    // The stream is opened on the source's worker: measure the frames once it sounds, not its opening.
    for (int i = 0; i < 600 && music->Starting(); ++i) {
        scene.StepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (music->Starting()) return state.SkipWithError("the music never started");
    scene.StepFrames(3);
    benchsupport::AllocationScope allocations;
    int64_t frames = 0;
    for (auto _ : state) {
        scene.Frame(1.f / 60.f);
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations.Count()) / static_cast<double>(frames);
    state.counters["device"] = eng::AudioDevice::Ready() ? 1 : 0;
}
BENCHMARK(BM_AudioFrameWithStreamedMusic);

// What one refill of a music voice costs: a 0.1 s chunk of 44.1 kHz stereo.
static void BM_StreamRefillChunk44kStereo(benchmark::State& state) {
    const std::string chirp = FixtureBytes("chirp.ogg");
    eng::VorbisStream stream;
    std::string error;
    if (!stream.Open(chirp, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int frames = static_cast<int>(44100 * eng::AudioSource::StreamChunkSeconds);
    std::vector<int16_t> out(static_cast<size_t>(frames * 2));
    for (auto _ : state) {
        int got = stream.Read(out.data(), frames);
        if (got < frames) {
            stream.Rewind();
            got += stream.Read(out.data() + got * 2, frames - got);
        }
        benchmark::DoNotOptimize(got);
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_StreamRefillChunk44kStereo);

// Loading a voice-sized clip: 0.5 s of 44.1 kHz stereo OGG, checked and decoded whole.
static void BM_LoadShortOggClip(benchmark::State& state) {
    eng::Log::SetMinimumLevel(eng::LogLevel::Error);
    const std::string chirp = FixtureBytes("chirp.ogg");
    for (auto _ : state) benchmark::DoNotOptimize(eng::AudioClip::FromBytes(chirp, "chirp", "chirp.ogg"));
}
BENCHMARK(BM_LoadShortOggClip);

// The page check every OGG clip passes at load (over the whole file of a streamed track): bytes per second.
static void BM_CheckOggPages(benchmark::State& state) {
    const std::string chirp = FixtureBytes("chirp.ogg");
    std::string chained;
    for (int i = 0; i < 200; ++i) chained += chirp;  // about 1 MB of whole pages
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(eng::VorbisStream::CheckPages(chained, error));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(chained.size()));
}
BENCHMARK(BM_CheckOggPages);

// A frame's poll with one request waiting on a server that never answers.
static void BM_HttpPollWithARequestInFlight(benchmark::State& state) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    ::listen(listener, 4);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/api/game-stats";
    auto request = eng::HttpClient::Post(url, R"({"game":"tarrowick"})", {{"Content-Type", "application/json"}}, 60.f);
    benchsupport::AllocationScope allocations;
    int64_t polls = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(request->Done());
        ++polls;
    }
    state.counters["allocs/poll"] = static_cast<double>(allocations.Count()) / static_cast<double>(polls);
    state.counters["done"] = request->Finished() ? 1 : 0;
    ::close(listener);
    while (!request->Done()) {
    }
}
BENCHMARK(BM_HttpPollWithARequestInFlight);
