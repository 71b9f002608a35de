// The game allocates nothing on its own thread once it has warmed up: not in a frame that throws a wave, not in the
// frame whose stroke cuts twelve heads nor in the second that follows it, not at game over (by a bomb or by the
// last miss: the field cleared, a new best score written to the settings file, the statistics record built and
// posted), not at game start, and not in natural play with the spawner's waves, bombs, cuts and misses.
//
// This program counts allocations at malloc (bench/support/AllocCounter: C libraries included) and runs the real
// game: the one scene the application builds, over the game's own assets, drawn every frame into an offscreen
// GL ES 3 context as the application draws it. What Mesa's libraries allocate on this thread is the driver's and
// is reported apart; other threads (the rasteriser's, the audio mixer's) are not the game's. Where a frame does
// allocate, the stacks of its allocations are printed (`addr2line -f -C -e MODULE OFFSET` names each frame).
//
// Under AddressSanitizer, which brings its own allocator, nothing is counted and the tests are skipped.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "blade/BladeController.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Settings.h"
#include "engine/net/HttpClient.h"
#include "flying/HeadDefs.h"
#include "flying/Sliceable.h"
#include "flying/Spawner.h"
#include "game/GameManager.h"
#include "support/AllocCounter.h"
#include "support/RealGame.h"

namespace {

using trw::GameManager;

class Game : public benchsupport::RealGame {
public:
    Game() {
        if (!Ok()) return;
        // The best score goes to a real settings file, as the game stores it.
        _settings =
            (std::filesystem::temp_directory_path() / ("trw-alloc-" + std::to_string(::getpid()) + ".json")).string();
        std::filesystem::remove(_settings);
        eng::Settings::Open(_settings);
        Parts.Spawner->NaturalSpawningEnabled = false;
        WaitOnTheTitle();
    }
    ~Game() { std::filesystem::remove(_settings); }

    // n frames, each drawn; the game's allocations they made, but for those set apart (their stacks printed,
    // named by what).
    uint64_t Frames(int n, const char* what) {
        benchsupport::StartAllocationTrace();
        for (int i = 0; i < n; ++i) Step();
        return Stop(what);
    }
    // What f does outside a frame (a button's handler), with its allocations as Frames counts them.
    uint64_t Call(const std::function<void()>& f, const char* what) {
        benchsupport::StartAllocationTrace();
        f();
        return Stop(what);
    }

    // The wave of twelve heads of as many kinds, hanging in a row at mid-height.
    void ThrowTwelve() {
        for (int i = 0; i < 12; ++i)
            Parts.Spawner->ForceSpawnHead(trw::HeadDefs::All()[static_cast<size_t>(1 + i % 17)].Id,
                                          {-3.3f + 0.6f * static_cast<float>(i), 0.f}, {0.f, 0.f});
    }
    // A stroke across the view at height y, played by the blade in the next three frames (down, move, up).
    void Stroke(float y) {
        Parts.Blade->EnqueueTestDown({-4.f, y});
        Parts.Blade->EnqueueTestMove({4.f, y});
        Parts.Blade->EnqueueTestUp();
    }
    void Start() {
        Parts.Spawner->NaturalSpawningEnabled = false;
        Parts.Game->StartGame();
    }
    // The game's score above the best, so that its game over writes a new best to the settings file.
    void HeadForANewBest() { Parts.Game->TestSetScore(Parts.Game->Best() + 1); }
    // Lets the last game's statistics post end (its routine too) before the next game over, as the seconds of a
    // real game would: one still in flight holds its request, and the next post would make one more.
    void LetThePostEnd() {
        for (int i = 0; i < 500 && eng::HttpClient::InFlight() > 0; ++i) {
            eng::HttpClient::Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Step();
    }

    // Each scenario as the tests measure it; the warm-up plays them all first.
    uint64_t CutTwelve() {
        uint64_t made = Call([this] { ThrowTwelve(); }, "throwing twelve heads");
        made += Frames(1, "the frame after twelve heads were thrown");
        Stroke(0.f);
        made += Frames(3, "the stroke cutting twelve heads");
        made += Frames(60, "the second after the cut (halves, juice, banners, voices)");
        return made;
    }
    // The special head cut alone: its effect and its banner (a routine of its own), as natural play cuts it.
    uint64_t CutTheSpecialHead() {
        uint64_t made = Call(
            [this] {
                Parts.Spawner->ForceSpawnHead(trw::HeadDefs::All()[trw::HeadDefs::RuvoIndex].Id, {0.f, 0.f},
                                              {0.f, 0.f});
            },
            "throwing the special head");
        made += Frames(1, "the frame after the special head was thrown");
        Stroke(0.f);
        return made + Frames(63, "the stroke cutting the special head and the second after it");
    }
    uint64_t BombEndsTheGame() {
        LetThePostEnd();
        uint64_t made = Call([this] { Parts.Spawner->ForceSpawnBomb({0.f, 2.f}, {0.f, 0.f}); }, "throwing a bomb");
        made += Frames(1, "the frame after a bomb was thrown");
        Stroke(2.f);
        made += Frames(3, "the stroke cutting the bomb (game over)");
        made += Frames(30, "the frames after game over by the bomb");
        return made;
    }
    uint64_t MissesEndTheGame() {
        // Three heads falling below the miss line: three misses in one frame, the last one ends the game.
        LetThePostEnd();
        const float y = Parts.Game->MissY() - 0.1f;
        uint64_t made = Call(
            [&] {
                for (int i = 0; i < 3; ++i)
                    Parts.Spawner->ForceSpawnHead(trw::HeadDefs::All()[static_cast<size_t>(2 + i)].Id,
                                                  {-1.f + static_cast<float>(i), y}, {0.f, -1.f});
            },
            "throwing three heads");
        return made + Frames(30, "game over by three misses and the frames after it");
    }
    uint64_t StartFromGameOver() {
        uint64_t made = Call([this] { Start(); }, "StartGame from the game-over screen");
        made += Frames(30, "the first frames of a new game");
        return made;
    }
    uint64_t NaturalPlay(int frames) {
        Parts.Game->StartGame();
        Parts.Spawner->NaturalSpawningEnabled = true;
        uint64_t made = 0;
        for (int i = 0; i < frames; ++i) {
            // A stroke across the upper half every half second: heads are cut, bombs now and then, some fall.
            if (i % 30 == 0) Stroke(i % 60 == 0 ? 1.5f : 3.f);
            made += Frames(1, "a frame of natural play");
            // A game that ends (a bomb cut, the last miss) is followed by the next, as a player starts again.
            if (Parts.Game->CurrentState == GameManager::State::Over)
                made += Call([this] { Parts.Game->StartGame(); }, "StartGame in natural play");
        }
        Parts.Spawner->NaturalSpawningEnabled = false;
        return made;
    }

    void PlayEverything() {
        _quiet = true;
        Start();
        Frames(2, "warm-up");
        CutTwelve();
        CutTwelve();
        CutTheSpecialHead();
        HeadForANewBest();
        BombEndsTheGame();
        StartFromGameOver();
        HeadForANewBest();
        MissesEndTheGame();
        StartFromGameOver();
        // Twice: the busiest moments of natural play (the most objects drawn at once) come at random.
        NaturalPlay(NaturalPlayFrames);
        NaturalPlay(NaturalPlayFrames);
        Parts.Game->TestForceGameOver();
        Frames(30, "warm-up");
        _quiet = false;
    }

    static constexpr int NaturalPlayFrames = 1200;

private:
    uint64_t Stop(const char* what) const {
        const uint64_t made = benchsupport::StopAllocationTrace();
        if (made > 0 && !_quiet) {
            std::fprintf(stderr, "%s: %llu allocation(s) on the game's thread (and %zu set apart)\n", what,
                         static_cast<unsigned long long>(made), benchsupport::TracedApart());
            benchsupport::PrintAllocationTrace();
        }
        return made;
    }

    std::string _settings;
    bool _quiet = false;  // while warming up
};

// What is measured apart: OpenAL Soft (1.19) allocates an entry for every buffer queued on a source, and the
// music's stream queues one every tenth of a second, whatever the game does (this version has no way to rewrite a
// playing buffer in place). Starting a sound hands its source's settings to the library's mixer thread in a record
// taken from a free list that the mixer fills again as it catches up; when the mixer runs late (a loaded machine),
// the list is empty and the library allocates one more, so how many a cut makes depends on the mixer thread's
// timing, not on the game (about one run in five on a loaded CI machine). The statistics record's post and the
// settings file written for a new best are counted: they allocate nothing on this thread once warm. The scripted
// pointer events this program gives the blade are queued between frames, outside what is counted.
constexpr const char* Apart[] = {"alSourceQueueBuffers", "alSourcePlayv"};

class AllocationGuard : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!benchsupport::CountingAllocations()) return;
        eng::Log::SetMinimumLevel(eng::LogLevel::Error);
        apartFound = benchsupport::SetAllocationsApart(Apart, std::size(Apart));
        game = std::make_unique<Game>();
        // Warm-up: every scenario once (twice for the cut), so that pools, buffers and caches have reached the
        // size play needs. The game's thread allocates freely here.
        if (game->Ok()) {
            benchsupport::StartAllocationTrace();  // primes the tracer outside the measured parts
            benchsupport::StopAllocationTrace();
            game->PlayEverything();
        }
    }
    static void TearDownTestSuite() {
        game.reset();
        eng::Log::SetMinimumLevel(eng::LogLevel::Info);
    }
    void SetUp() override {
        if (!benchsupport::CountingAllocations()) GTEST_SKIP() << "allocations are not counted in this build";
        ASSERT_TRUE(game && game->Ok()) << (game ? game->Error() : "no game");
        ASSERT_TRUE(apartFound) << "a function measured apart is not found by its name (renamed?)";
    }

    static std::unique_ptr<Game> game;
    static bool apartFound;
};
std::unique_ptr<Game> AllocationGuard::game;
bool AllocationGuard::apartFound = false;

TEST_F(AllocationGuard, CuttingTwelveHeadsAllocatesNothing) {
    game->Start();
    game->Frames(2, "the first frames of a game");
    EXPECT_EQ(game->CutTwelve(), 0u);
    EXPECT_EQ(game->Parts.Game->SlicedCount(), 12);
    EXPECT_EQ(game->Parts.Game->MaxCombo(), 12);
}

TEST_F(AllocationGuard, GameOverAndGameStartAllocateNothing) {
    game->Start();
    game->Frames(2, "the first frames of a game");
    const int posts = game->Parts.Game->StatsPostCount();
    const int saves = eng::Settings::SaveCount();
    EXPECT_EQ(game->BombEndsTheGame(), 0u);
    EXPECT_EQ(game->Parts.Game->CurrentState, GameManager::State::Over);
    EXPECT_EQ(game->StartFromGameOver(), 0u);
    EXPECT_EQ(game->Parts.Game->CurrentState, GameManager::State::Playing);
    EXPECT_EQ(game->MissesEndTheGame(), 0u);
    EXPECT_EQ(game->Parts.Game->CurrentState, GameManager::State::Over);
    EXPECT_EQ(game->Parts.Game->StatsPostCount(), posts + 2) << "each game over sends its record";
    EXPECT_EQ(game->StartFromGameOver(), 0u);
    EXPECT_EQ(eng::Settings::SaveCount(), saves) << "no game set a new best";
}

// A game over with a new best, twice: the record posted and the settings file written (temporary file, flush,
// rename); the second score is a digit longer than any before (its texts, the record and the file grow by one).
// The last miss ends both games (a second bomb so soon would find the first one's explosion still sounding, which
// no real game does).
TEST_F(AllocationGuard, GameOverWithANewBestAllocatesNothing) {
    const int posts = game->Parts.Game->StatsPostCount();
    const int saves = eng::Settings::SaveCount();
    for (int i = 0; i < 2; ++i) {
        game->Start();
        game->Frames(2, "the first frames of a game");
        if (i == 0)
            game->HeadForANewBest();
        else
            game->Parts.Game->TestSetScore(game->Parts.Game->Best() * 10 + 9);
        EXPECT_EQ(game->MissesEndTheGame(), 0u);
        EXPECT_EQ(game->Parts.Game->CurrentState, GameManager::State::Over);
    }
    EXPECT_EQ(game->Parts.Game->StatsPostCount(), posts + 2);
    EXPECT_EQ(eng::Settings::SaveCount(), saves + 2) << "each new best is written";
    eng::Settings::Open(eng::Settings::Path());
    EXPECT_EQ(eng::Settings::GetInt("TRW_Best", 0), game->Parts.Game->Best()) << "the file holds the new best";
}

TEST_F(AllocationGuard, NaturalPlayAllocatesNothing) {
    const int spawned = game->Parts.Spawner->TotalSpawns();
    const int posts = game->Parts.Game->StatsPostCount();
    EXPECT_EQ(game->NaturalPlay(Game::NaturalPlayFrames), 0u);
    EXPECT_GT(game->Parts.Spawner->TotalSpawns(), spawned + 20) << "the spawner threw its waves";
    EXPECT_GT(game->Parts.Game->StatsPostCount(), posts) << "games ended and began again";
}

}  // namespace
