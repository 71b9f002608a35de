/*
 * Checks scoring, lives, combos and the ways a game ends by placing heads and bombs at chosen
 * points, passing hand-made segments or misses to the game manager, and reading back the result. A
 * quiet start keeps natural spawning off, so a test knows exactly what is in the air. The last
 * argument of a segment call is the stroke id: cuts sharing an id build one combo, cuts under
 * different ids do not. Objects must be placed before the segment is tried, and a segment that
 * begins outside play cuts nothing.
 */
#include <gtest/gtest.h>

#include "game/GameFixture.h"

using testsupport::GameFixture;
using trw::GameManager;
using State = GameManager::State;

namespace {
// The default head is worth one point, so a total in these tests reads as heads cut plus combo
// bonus.
class RulesTest : public GameFixture {
protected:
    // Heads standing on the line y = 0 at the given x positions.
    void HeadsOnLine(std::initializer_list<float> xs, const char* id = "kesh") {
        for (float x : xs) HeadAt(id, {x, 0.f});
    }
};
}  // namespace

TEST(SegmentHitsCircleTest, Boundaries) {
    // The distance is taken to the nearest point of the segment, ends included. A centre at x =
    // 1.4 is 0.4 from the end (1, 0) and hits with r = 0.5; at x = 1.6 it is 0.6 away and misses.
    // Equal ends have no direction, so they must fall back to a plain point test.
    const struct {
        glm::vec2 a, b, c;
        float r;
        bool hit;
        const char* what;
    } cases[] = {
        {{-1, 0}, {1, 0}, {0, 0.5f}, 0.5f, true, "touching counts"},
        {{-1, 0}, {1, 0}, {0, 0.5001f}, 0.5f, false, "just outside"},
        {{-1, 0}, {1, 0}, {1.4f, 0}, 0.5f, true, "beyond the end but within r of it"},
        {{-1, 0}, {1, 0}, {1.6f, 0}, 0.5f, false, "beyond the end, out of reach"},
        {{-1, 0}, {1, 0}, {-1.5f, 0}, 0.5f, true, "touching the start's circle"},
        {{2, 2}, {2, 2}, {2.3f, 2}, 0.5f, true, "zero length: the point a"},
        {{2, 2}, {2, 2}, {3, 2}, 0.5f, false, "zero length, far"},
        {{0, -3}, {0, 3}, {0.77f, 0}, 0.78f, true, "vertical segment"},
    };
    for (const auto& c : cases) EXPECT_EQ(GameManager::SegmentHitsCircle(c.a, c.b, c.c, c.r), c.hit) << c.what;
}

TEST_F(RulesTest, ThreeHeadsInOneSegmentMakeACombo) {
    StartQuietGame();
    HeadsOnLine({-2.f, 0.f, 2.f});
    EXPECT_EQ(gm->TrySliceSegment({-4, 0}, {4, 0}, 1), 3);
    // Three heads give 3 points and the combo bonus adds 3 more.
    EXPECT_EQ(gm->Score(), 6);
    EXPECT_EQ(gm->SlicedCount(), 3);
    EXPECT_EQ(gm->MaxCombo(), 3);
    EXPECT_TRUE(gm->ComboShown());
    EXPECT_EQ(gm->LastComboCount(), 3);
    EXPECT_EQ(gm->LastComboBonus(), 3);
    EXPECT_EQ(spawner->ActiveCount(), 0);

    // A fourth head later in the same drag.
    HeadAt("palik", {0.f, 2.f});
    // The same stroke id continues the combo. The head adds 1 and the bonus grows from 3 to 4, so
    // only the difference of 1 is paid: 6 + 1 + 1 = 8.
    EXPECT_EQ(gm->TrySliceSegment({0, 3}, {0, 1}, 1), 1);
    EXPECT_EQ(gm->Score(), 8);
    EXPECT_EQ(gm->MaxCombo(), 4);
    EXPECT_EQ(gm->LastComboCount(), 4);
    EXPECT_EQ(gm->LastComboBonus(), 4);
}

TEST_F(RulesTest, TwoAndTwoInSeparateDragsIsNoCombo) {
    StartQuietGame();
    HeadsOnLine({-1.f, 1.f});
    gm->TrySliceSegment({-3, 0}, {3, 0}, 7);
    HeadsOnLine({-1.f, 1.f});
    // The new id starts the count again at zero, so each drag stays at two cuts and four heads
    // bring exactly 4 points.
    gm->TrySliceSegment({-3, 0}, {3, 0}, 8);
    EXPECT_EQ(gm->Score(), 4);
    EXPECT_EQ(gm->MaxCombo(), 0);
    EXPECT_FALSE(gm->ComboShown());
}

TEST_F(RulesTest, SpecialHeadScoresFiftyAndJoinsCombos) {
    StartQuietGame();
    HeadAt("ruvo", {-2.f, 0.f});
    HeadsOnLine({0.f, 2.f});
    gm->TrySliceSegment({-4, 0}, {4, 0}, 1);
    // 50 for the special head, 1 + 1 for the others, and a bonus of 3 for three cuts.
    EXPECT_EQ(gm->Score(), 55);
    EXPECT_TRUE(gm->RuvoEffectShown());
}

TEST_F(RulesTest, LivesComeBackForEveryHundredCrossed) {
    // The rows cover a crossing that restores a life, one with lives already at the cap of 3 and
    // so no banner, landing exactly on 100, and scoring above 100 without reaching the next
    // hundred.
    const struct {
        int score, lives;
        const char* id;
        int expectScore, expectLives;
        bool banner;
    } cases[] = {
        {95, 2, "ruvo", 145, 3, true},
        {95, 3, "ruvo", 145, 3, false},
        {99, 1, "kesh", 100, 2, true},
        {150, 1, "kesh", 151, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        StartQuietGame();
        gm->TestSetScore(c.score);
        gm->TestSetLives(c.lives);
        EXPECT_EQ(gm->Lives(), c.lives) << "setting the score gives no life back";
        HeadAt(c.id, {0.f, 0.f});
        gm->TrySliceSegment({-1, 0}, {1, 0}, 100 + c.score);
        EXPECT_EQ(gm->Score(), c.expectScore);
        EXPECT_EQ(gm->Lives(), c.expectLives);
        EXPECT_EQ(gm->LifeRestoreShown(), c.banner);
    }
}

TEST_F(RulesTest, ComboBonusCrossesAHundredOnItsOwn) {
    StartQuietGame();
    gm->TestSetScore(96);
    gm->TestSetLives(1);
    HeadsOnLine({-2.f, 0.f, 2.f});
    gm->TrySliceSegment({-4, 0}, {4, 0}, 1);
    EXPECT_EQ(gm->Score(), 102);  // 96 + 1 + 1 + 1 = 99, then the bonus 3 crosses the hundred
    EXPECT_EQ(gm->Lives(), 2);
}

TEST_F(RulesTest, MissesCostLivesAndThreeEndTheGame) {
    StartQuietGame();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gm->CurrentState, State::Playing);
        // Each miss takes its object off the field, so every round needs a new head.
        auto* s = HeadAt("kesh", {0.f, 0.f});
        gm->OnMiss(s);
        EXPECT_EQ(gm->Lives(), 2 - i);
    }
    EXPECT_EQ(gm->CurrentState, State::Over);
    EXPECT_EQ(gm->LastStatsEndReason(), "misses");
}

TEST_F(RulesTest, MissedBombCostsNothing) {
    StartQuietGame();
    auto* bomb = spawner->ForceSpawnBomb({0.f, 0.f}, {0.f, 0.f});
    gm->OnMiss(bomb);
    EXPECT_EQ(gm->Lives(), 3);
    EXPECT_EQ(spawner->ActiveCount(), 0);
}

TEST_F(RulesTest, CutBombEndsTheGameAtOnce) {
    StartQuietGame();
    gm->TestSetScore(17);
    spawner->ForceSpawnBomb({0.f, 0.f}, {0.f, 0.f});
    // The return value counts the bomb as a hit, while the sliced count below leaves it out.
    EXPECT_EQ(gm->TrySliceSegment({-2, 0}, {2, 0}, 1), 1);
    EXPECT_EQ(gm->CurrentState, State::Over);
    EXPECT_EQ(gm->Score(), 17);
    EXPECT_TRUE(gm->ExplosionShown());
    EXPECT_TRUE(gm->BombEffectShown());
    EXPECT_EQ(gm->SlicedCount(), 0);
    EXPECT_EQ(gm->LastStatsEndReason(), "bomb");

    HeadAt("kesh", {0.f, 0.f});
    EXPECT_EQ(gm->TrySliceSegment({-2, 0}, {2, 0}, 2), 0) << "nothing is cut after the game has ended";
    EXPECT_EQ(gm->Score(), 17);
}

TEST_F(RulesTest, BombEarlierInOrderDoesNotStopTheHeadInTheSamePass) {
    StartQuietGame();
    gm->TestSetScore(99);
    gm->TestSetLives(2);
    spawner->ForceSpawnBomb({-1.5f, 0.f}, {0.f, 0.f});
    HeadAt("kesh", {1.5f, 0.f});
    // The bomb is handled first: it ends the game and posts the record at 99. The pass still goes
    // on to the head, which brings the score to 100 without restoring a life.
    EXPECT_EQ(gm->TrySliceSegment({-4, 0}, {4, 0}, 1), 2);
    EXPECT_EQ(gm->CurrentState, State::Over);
    EXPECT_EQ(gm->Score(), 100) << "the head is still cut after the game ended";
    EXPECT_EQ(gm->Lives(), 2) << "no life back outside play";
    EXPECT_EQ(gm->StatsPostCount(), 1);
    EXPECT_NE(gm->LastStatsPayload().find("\"score\":99"), std::string::npos) << "the record went out before the head";
}

TEST_F(RulesTest, ZeroLengthSegmentHitsTheCircleItLiesIn) {
    StartQuietGame();
    HeadAt("kesh", {1.f, 1.f});
    // The point is about 0.54 from the head's centre, so this also holds the hit radius to at
    // least that.
    EXPECT_EQ(gm->TrySliceSegment({1.5f, 1.2f}, {1.5f, 1.2f}, 1), 1);
    EXPECT_EQ(gm->Score(), 1);
}

TEST_F(RulesTest, OutsidePlayNothingIsCut) {
    HeadAt("kesh", {0.f, 0.f});
    // No game has started yet; the second half of the test repeats the attempt while paused.
    EXPECT_EQ(gm->TrySliceSegment({-1, 0}, {1, 0}, 1), 0);
    StartQuietGame();
    HeadAt("kesh", {0.f, 0.f});
    gm->PauseToggle();
    EXPECT_EQ(gm->TrySliceSegment({-1, 0}, {1, 0}, 1), 0);
}
