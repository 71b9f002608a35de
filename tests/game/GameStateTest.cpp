/*
 * Drives the game controller through its states and checks what each change does to score, lives,
 * time scale, stored settings, pacing counters and stats records. Calls on the controller take
 * effect at once, so many checks follow with no frame between; elapsed play time and the empty gap
 * need frames to grow. The Test... calls set up a score, a life count or a game over without
 * playing for it. Each test has its own scene and settings file, so none relies on another having
 * run.
 */
#include <gtest/gtest.h>

#include "game/GameFixture.h"

using testsupport::GameFixture;
using State = trw::GameManager::State;

namespace {
class GameStateTest : public GameFixture {};

class StoredSettingsTest : public GameFixture {
    void BeforeBuild() override {
        eng::Settings::SetInt("TRW_Best", 40);
        // 7 lies outside the 0 to 2 that SetLanguage allows, so reading it back unchanged shows
        // that loading does not clamp.
        eng::Settings::SetInt("TRW_Lang", 7);
    }
};
}  // namespace

TEST_F(GameStateTest, FreshInstallStartsOnTitleInSimplifiedChineseWithNoBest) {
    Frames(1);
    EXPECT_EQ(trw::GameManager::Instance(), gm);
    EXPECT_EQ(gm->CurrentState, State::Title);
    EXPECT_EQ(gm->Language, 0);
    EXPECT_EQ(gm->Best(), 0);
    EXPECT_EQ(gm->Lives(), 3);
}

TEST_F(StoredSettingsTest, StoredBestAndLanguageAreLoadedUnclamped) {
    EXPECT_EQ(gm->Best(), 40);
    EXPECT_EQ(gm->Language, 7);
    gm->SetLanguage(1);
    EXPECT_EQ(gm->Language, 1);
}

TEST_F(GameStateTest, TransitionsAndTimeScale) {
    Frames(1);
    gm->PauseToggle();
    EXPECT_EQ(gm->CurrentState, State::Title) << "pause does nothing on the title screen";
    gm->ResumeGame();
    EXPECT_EQ(gm->CurrentState, State::Title);

    gm->StartGame();
    EXPECT_EQ(gm->CurrentState, State::Playing);
    gm->ResumeGame();
    EXPECT_EQ(gm->CurrentState, State::Playing) << "resume while playing changes nothing";

    gm->PauseToggle();
    EXPECT_EQ(gm->CurrentState, State::Paused);
    EXPECT_EQ(eng::Time::TimeScale(), 0.f);
    gm->PauseToggle();
    EXPECT_EQ(gm->CurrentState, State::Playing);
    EXPECT_EQ(eng::Time::TimeScale(), 1.f);

    // Pausing first brings the time scale to 0; without it the check for 1 after quitting would
    // prove nothing.
    gm->PauseToggle();
    gm->QuitToTitle();
    EXPECT_EQ(gm->CurrentState, State::Title);
    EXPECT_EQ(eng::Time::TimeScale(), 1.f) << "quitting from the pause panel unfreezes time";

    gm->StartGame();
    gm->TestForceGameOver();
    EXPECT_EQ(gm->CurrentState, State::Over);
    gm->PauseToggle();
    EXPECT_EQ(gm->CurrentState, State::Over);
}

TEST_F(GameStateTest, RestartWhilePlayingClearsTheField) {
    StartQuietGame();
    HeadAt("kesh", {0.f, 0.f});
    HeadAt("palik", {1.f, 0.f});
    // Both values differ from a new game's 0 points and 3 lives, so the reset is visible.
    gm->TestSetScore(12);
    gm->TestSetLives(1);
    gm->StartGame();
    EXPECT_EQ(gm->Score(), 0);
    EXPECT_EQ(gm->Lives(), 3);
    EXPECT_EQ(spawner->ActiveCount(), 0);
    Frames(1);
    EXPECT_EQ(scene.Find("Head_kesh"), nullptr);
}

TEST_F(GameStateTest, GameElapsedAdvancesOnlyWhilePlaying) {
    Frames(30);
    EXPECT_EQ(gm->GameElapsed(), 0.f);
    StartQuietGame();
    Frames(60);
    EXPECT_NEAR(gm->GameElapsed(), 1.f, 1e-3f);
    gm->PauseToggle();
    Frames(60);
    EXPECT_NEAR(gm->GameElapsed(), 1.f, 1e-3f);
    // Resumed first, so that the game ends from play and not from the pause already tested above.
    gm->ResumeGame();
    gm->TestForceGameOver();
    Frames(60);
    EXPECT_NEAR(gm->GameElapsed(), 1.f, 1e-3f);
}

TEST_F(GameStateTest, BestScoreIsWrittenOnlyWhenBeaten) {
    StartQuietGame();
    gm->TestSetScore(10);
    gm->TestForceGameOver();
    EXPECT_EQ(gm->Best(), 10);
    EXPECT_EQ(eng::Settings::GetInt("TRW_Best", 0), 10);

    // Equal is no new best, and nothing is written.
    eng::Settings::SetInt("TRW_Best", -5);
    // The stored -5 is a marker. The tie is judged against the best of 10 held in memory; a
    // needless write would replace the marker with 10.
    gm->StartGame();
    gm->TestSetScore(10);
    gm->TestForceGameOver();
    EXPECT_EQ(eng::Settings::GetInt("TRW_Best", 0), -5);

    gm->StartGame();
    gm->TestSetScore(11);
    gm->TestForceGameOver();
    EXPECT_EQ(gm->Best(), 11);
    Frames(1);
    // Opening the file again makes the next check read what reached the disk.
    eng::Settings::Open(settingsFile);
    EXPECT_EQ(eng::Settings::GetInt("TRW_Best", 0), 11) << "the new best is written by the end of the frame";
}

TEST_F(GameStateTest, SetLanguageClampsAndStores) {
    // Each expected value differs from the one stored before it (0 at the start, then 2, 0, 1, 2,
    // 0), so a skipped write cannot pass unnoticed.
    const struct { int given, expected; } cases[] = {{5, 2}, {-1, 0}, {1, 1}, {2, 2}, {0, 0}};
    for (const auto& c : cases) {
        gm->SetLanguage(c.given);
        EXPECT_EQ(gm->Language, c.expected) << c.given;
        Frames(1);
        eng::Settings::Open(settingsFile);
        EXPECT_EQ(eng::Settings::GetInt("TRW_Lang", -9), c.expected);
    }
}

TEST_F(GameStateTest, PacingCountersFollowTheField) {
    StartQuietGame();
    Frames(21);  // 0.35 s with nothing in flight
    EXPECT_NEAR(gm->MaxEmptyGap(), 0.35f, 1e-3f);
    HeadAt("kesh", {0.f, 0.f}, {0.f, 5.f});
    HeadAt("jelko", {1.f, 0.f}, {0.f, 5.f});
    // Ten more frames are about 0.17 s; a gap still growing would reach about 0.52.
    Frames(10);
    EXPECT_EQ(gm->MaxSimultaneous(), 2);
    EXPECT_NEAR(gm->MaxEmptyGap(), 0.35f, 1e-3f) << "the gap stops growing while something flies";
    gm->TestResetStats();
    EXPECT_EQ(gm->MaxSimultaneous(), 0);
    EXPECT_EQ(gm->MaxEmptyGap(), 0.f);

    // Heads launched and cut between two frames (as the automatic games cut them) were in flight all the same:
    // one every 0.8 s for 8 s is no stall, though the count never saw one.
    spawner->ClearAll();
    Frames(2);
    gm->TestResetStats();
    // 48 frames are 0.8 s, so ten waves last 8 s. If launches between frames went unnoticed, the
    // gap would grow to about 8 instead of starting over at each wave.
    for (int wave = 0; wave < 10; ++wave) {
        trw::Sliceable* head = HeadAt("kesh", {0.f, 0.f});
        blade->SimulateSwipe({-1.f, 0.f}, {1.f, 0.f});
        ASSERT_TRUE(head->IsSliced());
        Frames(48);
    }
    EXPECT_EQ(gm->MaxSimultaneous(), 0);
    EXPECT_NEAR(gm->MaxEmptyGap(), 0.8f, 0.02f);
}

TEST_F(GameStateTest, OneStatsRecordPerGame) {
    StartQuietGame();
    gm->TestForceGameOver();
    // The count rises within the call, before any frame and whatever becomes of the request: it
    // counts sends, not deliveries.
    EXPECT_EQ(gm->StatsPostCount(), 1);
    gm->QuitToTitle();
    gm->TestForceGameOver();
    EXPECT_EQ(gm->StatsPostCount(), 1) << "a forced game over after quitting sends nothing more";
    gm->StartGame();
    gm->QuitToTitle();
    EXPECT_EQ(gm->StatsPostCount(), 1) << "quitting sends nothing";
}
