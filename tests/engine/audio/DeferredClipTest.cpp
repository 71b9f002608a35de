// Deferred clips: a file the web page leaves out of its first download (the music) is found like any asset, plays
// as silence while its bytes are on their way, is asked for once, and starts for real when they arrive.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

using namespace eng;

namespace {

class DeferredClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        _previous = Paths::DataFolder();
        Paths::SetDataFolder(TRW_FIXTURES_DIR);
        Time::Reset();
        later = std::string(TRW_FIXTURES_DIR) + "/audio/later.ogg";  // not on disk: it "arrives" in the test
        Assets::SetDeferred({later});
        Assets::SetFetcher([this](const std::string& file, Assets::FetchDone done) {
            requested.push_back(file);
            pending.push_back(std::move(done));
        });
        node = scene.CreateNode("Audio");
        source = node->AddComponent<AudioSource>();
    }
    void TearDown() override {
        Assets::SetDeferred({});
        Assets::SetFetcher(nullptr);
        Paths::SetDataFolder(_previous);
    }
    // The fetcher answers the oldest request.
    void Deliver(std::optional<std::string> bytes) {
        ASSERT_FALSE(pending.empty());
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done(std::move(bytes));
    }

    std::string _previous;
    std::string later;
    std::vector<std::string> requested;
    std::vector<Assets::FetchDone> pending;
    Scene scene;
    Node* node = nullptr;
    AudioSource* source = nullptr;
};

}  // namespace

TEST_F(DeferredClipTest, IsFoundButNotFetchedUntilPlayed) {
    EXPECT_EQ(Assets::Resolve("audio/later", {".ogg", ".wav"}), later);
    EXPECT_TRUE(Assets::IsDeferred(later));
    EXPECT_FALSE(Assets::IsDeferred(audiotest::Fixture("music.ogg")));

    auto clip = AudioClip::Load("audio/later");
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->Pending());
    EXPECT_TRUE(clip->Streamed());
    EXPECT_EQ(clip->Name(), "later");
    EXPECT_EQ(clip->Length(), 0.f);
    scene.StepFrames(3);
    EXPECT_TRUE(requested.empty());
}

// RMS of the left channel of what the loopback device mixes next.
double LoopbackLevel(int frames = 4096) {
    std::vector<int16_t> mix(static_cast<size_t>(frames * 2));
    EXPECT_TRUE(AudioDevice::RenderLoopback(mix.data(), frames));
    double sum = 0.0;
    for (int i = 0; i < frames; ++i)
        sum += static_cast<double>(mix[static_cast<size_t>(i * 2)]) * mix[static_cast<size_t>(i * 2)];
    return std::sqrt(sum / frames);
}

TEST_F(DeferredClipTest, PlaysOnceItsBytesArrive) {
    const bool hear = AudioDevice::OpenLoopback(22050);
    auto clip = AudioClip::Load("audio/later");
    ASSERT_TRUE(clip);
    source->Clip = clip;
    source->Loop = true;
    source->Play();
    source->Play();  // asked twice, fetched once
    scene.StepFrames(2);
    ASSERT_EQ(requested, std::vector<std::string>{later});
    EXPECT_TRUE(source->IsPlaying());  // waiting counts as playing, as music held back by the browser does
    EXPECT_EQ(source->PlayingClip(), clip);
    if (hear) {
        EXPECT_LT(LoopbackLevel(), 1.0);  // nothing to hear yet
    }

    Deliver(audiotest::ReadFile(audiotest::Fixture("music.ogg")));
    EXPECT_FALSE(clip->Pending());
    EXPECT_GT(clip->Length(), 10.f);
    EXPECT_TRUE(clip->Streamed());
    // The waiting voice starts once its stream is opened (on the source's worker): a frame or two.
    EXPECT_TRUE(source->Starting());
    ASSERT_TRUE(audiotest::FramesUntil(
        scene, [&] { return !source->Starting(); }, 10.0));
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->PlayingClip(), clip);
    if (hear) {
        EXPECT_GT(LoopbackLevel(), 50.0);  // the music itself, through the device
    }
    EXPECT_EQ(requested.size(), 1u);
    AudioDevice::Shutdown();
}

TEST_F(DeferredClipTest, AFailedOrDamagedFetchLeavesTheSourceSilent) {
    struct Case {
        const char* what;
        std::optional<std::string> bytes;
        const char* logged;
    };
    const Case cases[] = {
        {"no answer", std::nullopt, "could not be fetched"},
        {"not audio", std::string("<html>not found</html>"), "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        requested.clear();
        auto clip = AudioClip::Load("audio/later");
        ASSERT_TRUE(clip);
        source->Clip = clip;
        source->Play();
        LogCapture log;
        Deliver(c.bytes);
        EXPECT_FALSE(clip->Pending());
        EXPECT_GE(log.Count(c.logged), 1) << c.what;
        scene.StepFrames(3);  // the start it was waiting for finds nothing to play, and nothing breaks
        EXPECT_EQ(clip->Length(), 0.f);
        source->Stop();
    }
}
