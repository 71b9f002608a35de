/*
 * Feeds argument lists to the option parser and checks the values read back, the defaults, and the
 * results Ok, Error and Help. The help test declares two options first and then parses twice with
 * the same object. The last test sets the data folder through static calls on Paths and checks the
 * output folder derived from it.
 */
#include <gtest/gtest.h>

#include "engine/core/Args.h"
#include "engine/core/Paths.h"

using namespace eng;

TEST(ArgsTest, EngineOptions) {
    Args a;
    // Both spellings are mixed here: a value as the next argument, and one joined with an equals
    // sign.
    ASSERT_EQ(a.Parse({"--headless", "--window", "800x600", "--frames", "120", "--settings=/tmp/s.json"}),
              Args::Result::Ok);
    EXPECT_TRUE(a.Headless());
    EXPECT_EQ(a.WindowWidth(), 800);
    EXPECT_EQ(a.WindowHeight(), 600);
    EXPECT_EQ(a.Frames(), 120);
    EXPECT_EQ(a.Value("--settings").value_or(""), "/tmp/s.json");

    Args defaults;
    ASSERT_EQ(defaults.Parse(std::vector<std::string>{}), Args::Result::Ok);
    EXPECT_EQ(defaults.WindowWidth(), 540);
    EXPECT_EQ(defaults.WindowHeight(), 960);
    EXPECT_EQ(defaults.Frames(), 0);
    EXPECT_FALSE(defaults.Headless());
}

TEST(ArgsTest, BadInputIsAnErrorWithAMessage) {
    // "-trwtest" fails here because this Args has not declared it; the help test declares it and
    // gets Ok.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--frames"},
        {"--frames", "ten"},
        {"--frames", "-1"},
        {"--window", "800"},
        {"--window", "0x600"},
        {"--window", "axb"},
        {"--headless=yes"},
        {"-trwtest"},
        {"--settings", "--headless"} /* a forgotten value: the next option is not taken for it */,
        {"--settings", ""},
        {"--settings="},
        {"--window=", "800x600"}};
    for (const auto& c : cases) {
        Args a;
        // The trace label is the first argument, so a case must hold at least one.
        SCOPED_TRACE(c.front());
        EXPECT_EQ(a.Parse(c), Args::Result::Error);
        EXPECT_FALSE(a.Message().empty());
    }
}

TEST(ArgsTest, HelpAndDeclaredOptions) {
    Args a;
    // An empty second field means the option takes no value, so the argument after it is read as
    // the next option.
    a.Declare({"-trwtest", "", "scripted check run"});
    a.Declare({"--selftest", "NAME", "self-check"});
    EXPECT_EQ(a.Parse({"-trwtest", "--selftest", "run"}), Args::Result::Ok);
    EXPECT_TRUE(a.Has("-trwtest"));
    EXPECT_EQ(a.Value("--selftest").value_or(""), "run");
    EXPECT_EQ(a.Raw().front(), "-trwtest");
    EXPECT_EQ(a.Parse({"--help"}), Args::Result::Help);
    const std::string usage = a.Usage("tarrowick");
    EXPECT_NE(usage.find("--selftest NAME"), std::string::npos);
    EXPECT_NE(usage.find("--window WxH"), std::string::npos);
}

TEST(PathsTest, OutputFolderIsTheDataFoldersParent) {
    Paths::SetDataFolder("/opt/game/assets");
    EXPECT_EQ(Paths::OutputFolder(), "/opt/game");
    // The trailing slash must not count as a folder level, or the parent would come out as
    // /opt/game/assets.
    Paths::SetDataFolder("/opt/game/assets/");
    EXPECT_EQ(Paths::OutputFolder(), "/opt/game");
    Paths::SetDataFolder("");
    EXPECT_EQ(Paths::DataFolder(), Paths::ExecutableFolder() + "/assets");
}
