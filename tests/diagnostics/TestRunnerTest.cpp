/*
 * Drives the check runner and the self-test component in small scenes built by hand, and compares
 * their counters, log lines and text output word for word. A runner that is asked for starts once
 * its node becomes active, works over the following frames and leaves its verdict in a results
 * file. The tests capture the log before they trigger anything, because the expected lines are
 * written during the calls themselves. The clock and the data folder are shared by the whole
 * process, so the test that changes the folder also sets it again at its end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "diagnostics/Format.h"
#include "diagnostics/SelfTest.h"
#include "diagnostics/TestRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/GameManager.h"

using trw::TestRunner;
namespace fs = std::filesystem;

// The switch has to equal one whole argument, case included, but may stand at any position. An
// extra dash, a prefix, a suffix or capitals do not count.
TEST(TestRunnerTest, OnlyTheExactSwitchStartsIt) {
    const struct {
        std::vector<std::string> args;
        bool starts;
    } cases[] = {
        {{"-trwtest"}, true},   {{"--headless", "-trwtest"}, true},
        {{"--trwtest"}, false}, {{"-trwtestx"}, false},
        {{"x-trwtest"}, false}, {{}, false},
        {{"-TRWTEST"}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(TestRunner::Requested(c.args), c.starts) << ::testing::PrintToString(c.args);
}

TEST(TestRunnerTest, ChecksAreCountedInPlaceAndWrittenInTheFileFormat) {
    eng::Scene scene;
    auto* runner = scene.CreateNode("TestRunner")->AddComponent<TestRunner>();
    eng::LogCapture log;
    // No frame is stepped here: a check is counted and logged within the call. One failure among
    // three is enough for the FAILURES PRESENT verdict, and the lines keep call order.
    runner->Check("first", true, "a=1");
    runner->Check("second", false, "b=2");
    runner->Check("third", true, "c=3");
    EXPECT_EQ(runner->Passed(), 2);
    EXPECT_EQ(runner->Failed(), 1);
    EXPECT_EQ(runner->ResultsText(),
              "TARROWICK EDITOR TESTS\nresult: FAILURES PRESENT\npass=2 fail=1\n"
              "PASS first :: a=1\nFAIL second :: b=2\nPASS third :: c=3\n");
    EXPECT_TRUE(log.Contains("TRWTEST FAIL second :: b=2"));
}

TEST(TestRunnerTest, WithoutAPlayableControllerItWritesTheFixedResultsFile) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    const fs::path dir = fs::temp_directory_path() / ("trw-runner-" + std::to_string(::getpid()));
    fs::create_directories(dir / "assets");
    eng::Paths::SetDataFolder((dir / "assets").string());
    // No controller at all, and one that switched itself off because the scene set none of its references.
    for (const bool unboundController : {false, true}) {
        SCOPED_TRACE(unboundController ? "unbound controller" : "no controller");
        eng::Time::Reset();
        eng::Scene scene;
        eng::LogCapture log;
        if (unboundController) scene.CreateNode("GameManager")->AddComponent<trw::GameManager>();
        eng::Node* node = scene.CreateNode("TestRunner");
        // The node stays inactive while the component is added, so that Arguments is already set
        // when activation lets the runner look at it.
        node->SetActive(false);
        auto* runner = node->AddComponent<TestRunner>();
        runner->Arguments = {"-trwtest"};
        node->SetActive(true);
        scene.StepFrames(10);
        EXPECT_TRUE(runner->Finished());
        // Both passes abort alike; the count tells them apart, since the unbound controller is
        // found in the scene but cannot be used.
        EXPECT_TRUE(log.Contains(std::string("TRWTEST GameManager.Instance null; searched the scene, count=") +
                                 (unboundController ? "1" : "0")));
        EXPECT_TRUE(log.Contains("TRWTEST GameManager missing; aborting"));
        std::string text;
        // The results go next to the data folder, not into it: the folder is dir/assets and the
        // file is dir/TestResults.txt.
        ASSERT_TRUE(eng::Paths::ReadFile((dir / "TestResults.txt").string(), text));
        // The exact comparison also shows that the second pass replaces the first one's file
        // instead of appending to it.
        EXPECT_EQ(text,
                  "TARROWICK EDITOR TESTS\nresult: FAILURES PRESENT\npass=0 fail=1\n"
                  "FAIL game-manager-missing :: GameManager.Instance null and no GameManager in scene\n");
    }
    eng::Paths::SetDataFolder("");
    fs::remove_all(dir);
}

TEST(TestRunnerTest, DormantWithoutTheSwitch) {
    eng::Scene scene;
    eng::Node* node = scene.CreateNode("TestRunner");
    node->SetActive(false);
    auto* runner = node->AddComponent<TestRunner>();
    runner->Arguments = {"--headless"};
    node->SetActive(true);
    scene.StepFrames(10);
    EXPECT_FALSE(runner->Finished());
    // Not being finished could also mean still running; a routine count of zero shows that nothing
    // was started.
    EXPECT_EQ(scene.RunningRoutineCount(), 0);
}

TEST(DiagnosticsFormatTest, TextForms) {
    using namespace trw::diag;
    // 0.9f is really 0.89999998, so Num has to give the short decimal that stands for the float,
    // not the digits of its exact value.
    EXPECT_EQ(Num(0.9f), "0.9");
    EXPECT_EQ(Num(0.55f), "0.55");
    EXPECT_EQ(Num(1.95f), "1.95");
    EXPECT_EQ(Num(5.f), "5");
    EXPECT_EQ(Num(0.f), "0");
    EXPECT_EQ(Num(-6.2f), "-6.2");
    // Whole numbers and small fractions in ordinary decimal form, never "1e+01".
    EXPECT_EQ(Num(10.f), "10");
    EXPECT_EQ(Num(100.f), "100");
    EXPECT_EQ(Num(-20.f), "-20");
    EXPECT_EQ(Num(12.5f), "12.5");
    EXPECT_EQ(Num(1280.f), "1280");
    EXPECT_EQ(Num(0.0003f), "0.0003");
    EXPECT_EQ(Num(16.666666f), "16.666666");
    EXPECT_EQ(Fixed(1.734f, 2), "1.73");
    // -0.001 rounds to zero at two places, and the minus sign must go with it.
    EXPECT_EQ(Fixed(-0.001f, 2), "0.00");
    EXPECT_EQ(Fixed(14.4f, 0), "14");
    EXPECT_EQ(Bool(true), "True");
    EXPECT_EQ(StateName(trw::GameState::Paused), "Paused");
}

TEST(SelfTestTest, CheckLinesAndCounts) {
    eng::Scene scene;
    auto* st = scene.CreateNode("GameManager")->AddComponent<trw::SelfTest>();
    eng::LogCapture log;
    st->Check("one", true, "x=1");
    st->Check("two", false, "y=2");
    EXPECT_EQ(st->Passed(), 1);
    EXPECT_EQ(st->Failed(), 1);
    EXPECT_EQ(st->Lines(), (std::vector<std::string>{"PASS one :: x=1", "FAIL two :: y=2"}));
    EXPECT_TRUE(log.Contains("TRWSELFTEST FAIL two :: y=2"));
    EXPECT_FALSE(st->StartByName("no-such-routine"));
    // The command line accepts exactly the names the routines start by.
    for (const char* name : {"run", "run-shotbomb", "input", "bombflight", "bgshot", "hudcheck", "swipehold",
                             "autostart", "pointercheck", "layoutcheck", "effectshot:bomb:hobrun"})
        EXPECT_TRUE(trw::SelfTest::IsKnownName(name)) << name;
    // A name with parameters needs something after the colon: "effectshot:bomb:hobrun" is
    // accepted, the bare "effectshot:" is not.
    for (const char* name : {"", "Run", "effectshot:", "no-such-routine"})
        EXPECT_FALSE(trw::SelfTest::IsKnownName(name)) << name;
}
