/*
 * Checks when and what the spawner launches, and how thrown objects return to their pool. Timing
 * tests step the scene in frames of a sixtieth of a second and compare the spawner's counters
 * before and after; the rest force launches at known places with natural spawning off. Wave size
 * and bomb timing involve chance, so those tests record a long stretch of play and check limits
 * over the whole record. Removed objects are looked for one frame later, once the end of the frame
 * has dealt with them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "flying/HalfPiece.h"
#include "game/GameFixture.h"

using testsupport::GameFixture;

namespace {
// The recordings gather over a test, so a test that plays two stretches must clear them in
// between.
class SpawnerTest : public GameFixture {
protected:
    // Plays n seconds of a game with natural spawning; the field is cleared every second so nothing is missed.
    void PlayRecording(float seconds, int fixedScore = -1) {
        spawner->NaturalSpawningEnabled = true;
        const int frames = static_cast<int>(seconds * 60.f);
        for (int i = 0; i < frames; ++i) {
            // Pinned again before every frame so that the interval and wave size stay those of one
            // score throughout; a negative value leaves the score alone.
            if (fixedScore >= 0) gm->TestSetScore(fixedScore);
            // Counters are read on both sides of a single frame, so launches in the same frame
            // count as one wave. The total includes bombs as well as heads.
            const int before = spawner->TotalSpawns();
            const int bombsBefore = spawner->CountBombs();
            Frames(1);
            const int launched = spawner->TotalSpawns() - before;
            if (launched > 0) waves.push_back(launched);
            if (spawner->CountBombs() > bombsBefore) bombLaunchTimes.push_back(gm->GameElapsed());
            maxBombsAtOnce = std::max(maxBombsAtOnce, spawner->CountBombs());
            // This runs after the bomb count is read, so clearing does not hide a launch, and the
            // next frame starts from an empty field.
            if (i % 60 == 59) spawner->ClearAll();
        }
    }
    std::vector<int> waves;
    std::vector<float> bombLaunchTimes;
    int maxBombsAtOnce = 0;
};
}  // namespace

TEST_F(SpawnerTest, IntervalShortensWithScore) {
    // The interval falls in a straight line from 0.9 at score 0 to 0.55 at 100, with 0.725
    // halfway, and stays there for higher scores.
    const struct {
        int score;
        float interval;
    } cases[] = {{0, 0.9f}, {50, 0.725f}, {100, 0.55f}, {1000, 0.55f}};
    for (const auto& c : cases) {
        gm->TestSetScore(c.score);
        EXPECT_NEAR(spawner->CurrentInterval(), c.interval, 1e-5f) << c.score;
    }
}

TEST_F(SpawnerTest, FirstWaveComesAfterAThirdOfASecondThenOnTheTimer) {
    gm->StartGame();
    Frames(20);  // 0.333 s
    EXPECT_EQ(spawner->TotalSpawns(), 0);
    // Frame 22 is at 0.367 s. Stepping two frames over the expected moment leaves room for
    // rounding in the timer.
    Frames(2);
    EXPECT_EQ(spawner->TotalSpawns(), 1);
    Frames(53);  // 0.9 s after the first wave, minus a frame
    EXPECT_EQ(spawner->TotalSpawns(), 1);
    // 0.9 s is 54 frames: at frame 75 there is still one launch, by frame 77 the second has come.
    Frames(2);
    EXPECT_EQ(spawner->TotalSpawns(), 2);
}

TEST_F(SpawnerTest, NoBombInTheFirstFiveSecondsNorTwoAtOnce) {
    gm->StartGame();
    gm->TestSetLives(3);
    PlayRecording(60.f);
    // Without this the loop below would pass on an empty record.
    ASSERT_FALSE(bombLaunchTimes.empty()) << "a minute of play throws bombs";
    for (float t : bombLaunchTimes) EXPECT_GT(t, 5.f);
    EXPECT_EQ(maxBombsAtOnce, 1);
}

TEST_F(SpawnerTest, WavesHoldOneHeadBelowThirtyAndUpToThreeFromThirty) {
    gm->StartGame();
    PlayRecording(30.f, 29);
    for (int w : waves) EXPECT_EQ(w, 1);
    // Drops the waves played at 29, which would otherwise be mixed with those at 30.
    waves.clear();
    PlayRecording(60.f, 30);
    int multi = 0;
    for (int w : waves) {
        EXPECT_LE(w, 3);
        if (w > 1) ++multi;
    }
    // Larger waves are a matter of chance, so a minute of play has to show at least one but no
    // exact number.
    EXPECT_GT(multi, 0);
}

TEST_F(SpawnerTest, LaunchesStayInsideTheViewWithUpwardSpeed) {
    gm->StartGame();
    for (int i = 0; i < 300; ++i) {
        Frames(1);
        for (const auto& ref : spawner->SnapshotActive()) {
            auto* s = ref.Get();
            // Objects well above the launch height have had time to drift sideways, so their x
            // says nothing about where they started. A reference may also have gone dead.
            if (!s || s->GetNode()->Position().y > gm->SpawnY() + 0.01f) continue;
            const float x = s->GetNode()->Position().x;
            EXPECT_LE(std::abs(x), gm->HalfWidth() - 0.9f + 0.3f);  // one frame of drift at most
        }
        if (i % 50 == 49) spawner->ClearAll();
    }
    auto* s = spawner->SpawnHead({0.f, gm->SpawnY()}, {0.f, 13.f});
    EXPECT_FALSE(s->IsBomb);
    EXPECT_GE(s->SpinDegPerSec, -220.f);
    EXPECT_LE(s->SpinDegPerSec, 220.f);
}

TEST_F(SpawnerTest, ForcedLaunchesWorkWithNaturalSpawningOff) {
    StartQuietGame();
    Frames(120);
    EXPECT_EQ(spawner->TotalSpawns(), 0);
    // An unknown id falls back to the hobrun head instead of failing.
    auto* head = spawner->ForceSpawnHead("no-such-head", {1.f, 2.f}, {0.f, 1.f});
    EXPECT_EQ(head->Def.Id, "hobrun");
    EXPECT_EQ(head->GetNode()->Name(), "Head_hobrun");
    auto* bomb = spawner->ForceSpawnBomb({0.f, 0.f}, {0.f, 1.f});
    EXPECT_TRUE(bomb->IsBomb);
    EXPECT_EQ(bomb->Def.Id, "bomb");
    EXPECT_EQ(bomb->GetNode()->Name(), "Bomb");
    EXPECT_EQ(spawner->CountBombs(), 1);
    EXPECT_EQ(spawner->ActiveCount(), 2);
    EXPECT_EQ(spawner->TotalSpawns(), 2);
}

TEST_F(SpawnerTest, ClearAllEmptiesTheFieldAndHalves) {
    StartQuietGame();
    HeadAt("kesh", {0.f, 0.f});
    scene.CreateNode("half")->AddComponent<trw::HalfPiece>();  // not from a pool: destroyed
    eng::Node* pooled = scene.CreateNode("pooled");
    pooled->AddComponent<trw::HalfPiece>()->MarkPooled();  // from a pool: goes back to it
    const eng::Ref<eng::Node> kept(pooled);
    spawner->ClearAll();
    EXPECT_EQ(spawner->ActiveCount(), 0);
    Frames(1);
    // The pooled half still exists but is inactive, and this search passes over inactive objects.
    EXPECT_TRUE(scene.FindAll<trw::HalfPiece>().empty());
    EXPECT_EQ(scene.Find("half"), nullptr);
    ASSERT_TRUE(kept.Alive());
    EXPECT_FALSE(pooled->ActiveSelf());
    EXPECT_EQ(scene.Find("Head_kesh"), nullptr);
}

TEST_F(SpawnerTest, ThrownObjectsComeFromThePoolAndGoBackToIt) {
    StartQuietGame();
    Frames(1);
    const int pooled = spawner->Pool().Size();
    // A head cut, a head missed, a bomb cleared: each gone to every reference at the end of the frame.
    trw::Sliceable* cut = HeadAt("kesh", {0.f, 0.f});
    // Starts just below the miss line and moves down, so the next frame counts it as missed and
    // takes one life.
    trw::Sliceable* missed = HeadAt("demla", {2.f, gm->MissY() - 0.1f}, {0.f, -1.f});
    trw::Sliceable* bomb = spawner->ForceSpawnBomb({-2.f, 3.f}, {0.f, 0.f});
    // References go dead when an object returns to the pool, although the object itself lives on.
    // That is why the raw pointers can still be compared with later throws.
    const eng::Ref<trw::Sliceable> cutRef(cut), missedRef(missed), bombRef(bomb);
    blade->SimulateSwipe({-1.f, 0.f}, {1.f, 0.f});
    Frames(1);
    spawner->ClearAll();
    Frames(1);
    EXPECT_FALSE(cutRef.Alive());
    EXPECT_FALSE(missedRef.Alive());
    EXPECT_FALSE(bombRef.Alive());
    EXPECT_EQ(gm->SlicedCount(), 1);
    EXPECT_EQ(gm->Lives(), 2);
    EXPECT_EQ(scene.Find("Head_kesh"), nullptr);
    EXPECT_EQ(scene.Find("Bomb"), nullptr);
    EXPECT_EQ(spawner->Pool().IdleCount(), spawner->Pool().Size());
    const size_t nodes = scene.NodeCount();  // the bomb's front is built when a bomb is first thrown

    // Thrown again, they are the same objects, made what the new throw asks for.
    trw::Sliceable* head = HeadAt("ruvo", {1.f, 1.f}, {0.5f, 2.f});
    trw::Sliceable* bomb2 = spawner->ForceSpawnBomb({0.f, 2.f}, {0.f, 0.f});
    // Either returned head may be handed out first; the pool's order is left open.
    EXPECT_TRUE(head == cut || head == missed);
    EXPECT_EQ(bomb2, bomb);
    EXPECT_EQ(head->GetNode()->Name(), "Head_ruvo");
    EXPECT_EQ(head->Def.Id, "ruvo");
    EXPECT_FALSE(head->IsSliced());
    EXPECT_FALSE(head->IsBomb);
    EXPECT_EQ(head->Velocity, glm::vec2(0.5f, 2.f));
    EXPECT_TRUE(head->GetNode()->ActiveSelf());
    ASSERT_NE(bomb2->FrontGroup(), nullptr) << "the bomb's front is found again";
    EXPECT_NE(bomb2->Spark(), nullptr);
    EXPECT_NE(bomb2->SparkHalo(), nullptr);
    EXPECT_EQ(scene.Find("Bomb"), bomb2->GetNode());
    EXPECT_EQ(scene.NodeCount(), nodes) << "no scene object was made or destroyed";
    EXPECT_EQ(spawner->Pool().Size(), pooled);

    // More in the air than the pool holds: it grows.
    for (int i = 0; i < trw::FlyingPool::InitialHeads + 2; ++i) HeadAt("kesh", {0.f, 0.f});
    EXPECT_EQ(spawner->Pool().Size(), pooled + 3);
    EXPECT_EQ(spawner->ActiveCount(), trw::FlyingPool::InitialHeads + 4);
}

TEST_F(SpawnerTest, PauseStopsTheTimer) {
    gm->StartGame();
    Frames(10);
    gm->PauseToggle();
    Frames(120);
    EXPECT_EQ(spawner->TotalSpawns(), 0);
    gm->ResumeGame();
    // 10 frames before the pause and 12 after make the 22 that the first wave needs. Had the
    // paused frames counted, the wave would have come early; had resuming restarted the timer, it
    // would not be here yet.
    Frames(12);
    EXPECT_EQ(spawner->TotalSpawns(), 1);
}
