#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("trw-settings-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "settings.json").string();
    }
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
        Settings::Open("");
    }
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::string Read() {
        std::string s;
        Paths::ReadFile(file, s);
        return s;
    }
    fs::path dir;
    std::string file;
};
}  // namespace

TEST_F(SettingsTest, RoundTripKeepsIntsAndFloats) {
    Settings::Open(file);
    EXPECT_EQ(Settings::GetInt("TRW_Best", 7), 7) << "a missing file is an empty store";
    Settings::SetInt("TRW_Best", 420);
    Settings::SetFloat("TRW_Vol", 0.7f);
    Settings::SetFloat("Whole", 1.f);
    ASSERT_TRUE(Settings::Save());
    Settings::Open(file);
    EXPECT_EQ(Settings::GetInt("TRW_Best", 0), 420);
    EXPECT_FLOAT_EQ(Settings::GetFloat("TRW_Vol", 0.f), 0.7f);
    EXPECT_FLOAT_EQ(Settings::GetFloat("Whole", 0.f), 1.f) << "a whole float stays a float";
    EXPECT_EQ(Settings::GetFloat("TRW_Best", -1.f), -1.f) << "a key of the other kind reads as its default";
    EXPECT_FALSE(fs::exists(file + ".tmp"));
}

TEST_F(SettingsTest, CorruptOrTruncatedFileGivesOneWarningAndDefaults) {
    const char* cases[] = {"{not json", "{\"TRW_Best\": 12", "[1,2]", "{\"TRW_Best\": \"high\"}", "\x01\x02"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        Write(text);
        LogCapture log;
        Settings::Open(file);
        EXPECT_EQ(log.Count("corrupt"), 1);
        EXPECT_EQ(Settings::GetInt("TRW_Best", 3), 3);
        EXPECT_EQ(Read(), text) << "the broken file is left alone until the next save";
    }
    Settings::SetInt("TRW_Best", 5);
    ASSERT_TRUE(Settings::Save());
    Settings::Open(file);
    EXPECT_EQ(Settings::GetInt("TRW_Best", 0), 5);
}

TEST_F(SettingsTest, FailedSaveWarnsAndKeepsThePreviousFileWhole) {
    if (::geteuid() == 0) {
        // root ignores folder permissions; a file standing where the folder should be fails the same way.
        Settings::Open((dir / "blocker" / "settings.json").string());
        Write("");
        fs::rename(file, dir / "blocker");
        Settings::SetInt("TRW_Best", 1);
        LogCapture log;
        EXPECT_FALSE(Settings::Save());
        EXPECT_EQ(log.Count("TRW settings"), 1);
        return;
    }
    Settings::Open(file);
    Settings::SetInt("TRW_Best", 10);
    ASSERT_TRUE(Settings::Save());
    const std::string before = Read();
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    Settings::SetInt("TRW_Best", 99);
    LogCapture log;
    EXPECT_FALSE(Settings::Save());
    EXPECT_EQ(log.Count("TRW settings"), 1);
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(Read(), before);
    EXPECT_EQ(Settings::GetInt("TRW_Best", 0), 99) << "the game goes on with the value in memory";
}

TEST_F(SettingsTest, RenameFailureKeepsThePreviousFile) {
    // A folder standing where the file should be: writing the temporary file works, the rename does not.
    fs::create_directories(file);
    fs::create_directories(fs::path(file) / "inside");
    Settings::Open(file);
    Settings::SetInt("TRW_Best", 1);
    LogCapture log;
    EXPECT_FALSE(Settings::Save());
    EXPECT_GE(log.Count("TRW settings"), 1);
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_FALSE(fs::exists(file + ".tmp"));
}

TEST(SettingsPathTest, DefaultPathFollowsXdgDataHome) {
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(Settings::DefaultPath(), "/tmp/xdg-test/tarrowick/settings.json");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/root", 1);
    EXPECT_EQ(Settings::DefaultPath(), std::string(std::getenv("HOME")) + "/.local/share/tarrowick/settings.json");
    if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST_F(SettingsTest, RequestedSavesWaitForTheEndOfTheFrameAndWriteTheNewestValues) {
    Settings::Open(file);
    EXPECT_TRUE(Settings::FlushPendingSave()) << "nothing asked, nothing to do";
    EXPECT_EQ(Settings::SaveCount(), 0);
    for (int i = 1; i <= 25; ++i) {
        Settings::SetFloat("TRW_Vol", 0.04f * static_cast<float>(i));
        Settings::RequestSave();
    }
    EXPECT_FALSE(fs::exists(file)) << "no write before the frame ends";
    Scene scene;
    scene.Frame(1.f / 60.f);
    EXPECT_EQ(Settings::SaveCount(), 1);
    EXPECT_FALSE(Settings::SavePending());
    scene.Frame(1.f / 60.f);
    EXPECT_EQ(Settings::SaveCount(), 1) << "a frame without changes writes nothing";
    Settings::Open(file);
    EXPECT_FLOAT_EQ(Settings::GetFloat("TRW_Vol", -1.f), 1.f);
}
