#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>

#include <filesystem>
#include <functional>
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
    bool TempFileLeft() {
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().find(".tmp") != std::string::npos) return true;
        return false;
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
    EXPECT_FALSE(TempFileLeft());
}

TEST_F(SettingsTest, DamagedFileGivesOneWarningAndKeepsWhatCanBeRead) {
    struct Case {
        const char* text;
        int best;  // what TRW_Best reads as (3 is the default)
    };
    const Case cases[] = {
        {"{not json", 3},
        {"{\"TRW_Best\": 12", 3} /* the number may be cut short: not taken */,
        {"{\"TRW_Best\": 12,", 12},
        {"[1,2]", 3},
        {"\x01\x02", 3},
        {"", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Write(c.text);
        LogCapture log;
        Settings::Open(file);
        EXPECT_EQ(log.Count("corrupt"), 1);
        EXPECT_EQ(Settings::GetInt("TRW_Best", 3), c.best);
        EXPECT_EQ(Read(), c.text) << "the broken file is left alone until the next save";
    }
    Settings::SetInt("TRW_Best", 5);
    ASSERT_TRUE(Settings::Save());
    Settings::Open(file);
    EXPECT_EQ(Settings::GetInt("TRW_Best", 0), 5);
}

// The damaged and crafted files collected under tests/fixtures/faults/settings: each keeps every value it still
// holds, and the save after it loses nothing more.
TEST_F(SettingsTest, CollectedFaultFilesKeepEveryReadableValueAcrossASave) {
    constexpr int D = -100;  // the default asked for: the key is absent or was dropped
    struct Case {
        const char* name;
        int best, lang, track;
        float vol;  // NAN: absent
        int warnings;
    };
    const Case cases[] = {
        {"valid_control.json", 500, 2, 3, 0.5f, 0},
        {"UTF-8_BOM.json", 500, 2, 3, 0.5f, 0},
        {"NUL_inside.json", 500, D, D, NAN, 1},
        {"NaN_volume.json", 500, D, D, NAN, 1},
        {"array_for_the_volume.json", 500, D, D, NAN, 1},
        {"null_volume.json", 500, D, D, NAN, 1},
        {"string_for_an_int.json", 500, D, D, NAN, 1},
        {"float_for_an_int.json", 500, 2, D, NAN, 0},
        {"best_-7.json", -7, D, D, NAN, 0},
        {"best_2147483648.json", INT_MAX, D, D, NAN, 1},
        {"best_99999999999_over_int.json", INT_MAX, D, D, NAN, 1},
        {"language_7.json", 500, 7, D, NAN, 0},
        {"track_-40.json", 500, D, -40, NAN, 0},
        {"volume_-5.json", 500, D, D, -5.f, 0},
        {"volume_1e39_over_float.json", D, 2, D, FLT_MAX, 1},
        {"volume_1e999_over_double.json", D, 2, D, NAN, 1},
        {"trailing_garbage.json", 500, 2, 3, 0.5f, 1},
        {"truncated_to_half.json", 500, 2, D, NAN, 1},
        {"invalid_UTF-8_key.json", 500, D, D, NAN, 1},
        {"not_an_object.json", D, D, D, NAN, 1},
        {"empty.json", D, D, D, NAN, 1},
        {"binary_4_KB.json", D, D, D, NAN, 1},
    };
    const fs::path faults = fs::path(TRW_FIXTURES_DIR) / "faults" / "settings";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::copy_file(faults / c.name, file, fs::copy_options::overwrite_existing);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "as found" : "after a save");
            LogCapture log;
            Settings::Open(file);
            EXPECT_EQ(log.Count("TRW settings"), round == 0 ? c.warnings : 0);
            EXPECT_EQ(Settings::GetInt("TRW_Best", D), c.best);
            EXPECT_EQ(Settings::GetInt("TRW_Lang", D), c.lang);
            EXPECT_EQ(Settings::GetInt("TRW_Track", D), c.track);
            if (std::isnan(c.vol))
                EXPECT_FALSE(Settings::HasKey("TRW_Vol"));
            else
                EXPECT_FLOAT_EQ(Settings::GetFloat("TRW_Vol", NAN), c.vol);
            ASSERT_TRUE(Settings::Save());
        }
    }
    // The duplicate key keeps one of its two values, whichever, and nothing else goes.
    fs::copy_file(faults / "duplicate_key.json", file, fs::copy_options::overwrite_existing);
    Settings::Open(file);
    const int best = Settings::GetInt("TRW_Best", D);
    EXPECT_TRUE(best == 500 || best == 7) << best;
}

TEST_F(SettingsTest, NumbersAreStoredFiniteAndWholeNumbersReadAsInts) {
    Settings::Open(file);
    Settings::SetFloat("TRW_Vol", 0.25f);
    LogCapture log;
    Settings::SetFloat("TRW_Vol", NAN);
    EXPECT_EQ(log.Count("not a number"), 1);
    EXPECT_FLOAT_EQ(Settings::GetFloat("TRW_Vol", 0.f), 0.25f) << "a NaN keeps the value before it";
    Settings::SetFloat("Far", INFINITY);
    Settings::SetFloat("Whole", 500.f);
    ASSERT_TRUE(Settings::Save());
    EXPECT_EQ(Read().find("null"), std::string::npos) << Read();
    Settings::Open(file);
    EXPECT_EQ(Settings::GetFloat("Far", 0.f), FLT_MAX);
    EXPECT_EQ(Settings::GetInt("Whole", 0), 500) << "500.0 is the whole number 500";
    EXPECT_EQ(Settings::GetInt("TRW_Vol", 9), 9) << "a fraction is no whole number";
}

// Two copies of the game saving at the same moment, 200 times: the file is always whole, one writer's or the
// other's, and no temporary file is left behind.
TEST_F(SettingsTest, TwoWritersAtOnceNeverDamageTheFile) {
    constexpr int Rounds = 200;
    int damaged = 0;
    for (int round = 0; round < Rounds; ++round) {
        pid_t children[2];
        for (int w = 0; w < 2; ++w) {
            children[w] = ::fork();
            ASSERT_GE(children[w], 0);
            if (children[w] == 0) {
                Settings::Open(file);
                for (int k = 0; k < 20; ++k) Settings::SetInt("Key" + std::to_string(k), w * 1000 + round);
                Settings::SetInt("Writer", w);
                ::_exit(Settings::Save() ? 0 : 1);
            }
        }
        for (pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        LogCapture log;
        Settings::Open(file);
        const int writer = Settings::GetInt("Writer", -1);
        bool whole = log.Lines().empty() && (writer == 0 || writer == 1);
        for (int k = 0; k < 20 && whole; ++k)
            whole = Settings::GetInt("Key" + std::to_string(k), -1) == writer * 1000 + round;
        damaged += whole ? 0 : 1;
    }
    EXPECT_EQ(damaged, 0) << "of " << Rounds << " rounds";
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename(), "settings.json") << "left behind: " << entry.path();
}

// What a writer killed before its rename leaves is cleared at the next start, but never a file that a running copy
// may still be writing, nor anything that only looks alike.
TEST_F(SettingsTest, UnfinishedSavesOfStoppedCopiesAreRemovedAndLiveOnesKept) {
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const auto tempName = [&](long pid) { return "settings.json.tmp-" + std::to_string(pid) + "-0-0000abcd"; };
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    struct Case {
        std::string name;
        bool aged;
        bool removed;
    };
    const Case cases[] = {
        {tempName(gone), true, true},            // its writer is gone and it is old
        {"settings.json.tmp", true, true},       // the fixed name of earlier versions, old
        {tempName(gone) + "x", false, false},    // writer gone, but written just now
        {tempName(::getpid()), true, false},     // its writer still runs
        {"settings.json.tmpfile", true, false},  // not a name a save makes
        {"other.json.tmp-1-0-00000000", true, false},
    };
    for (const Case& c : cases) {
        std::ofstream(dir / c.name) << "{\"Best\": 1}";
        if (c.aged) fs::last_write_time(dir / c.name, old);
    }
    Write("{\"Best\": 500}\n");
    LogCapture log;
    Settings::Open(file);
    EXPECT_EQ(Settings::GetInt("Best", 0), 500);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    EXPECT_EQ(log.Count("removed 2 unfinished save"), 1);
}

TEST_F(SettingsTest, OnlyASmallRegularFileIsReadAndNothingElseIsWrittenOver) {
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(dir / "big.json") << "{\"TRW_Best\": 1," << std::string(70 * 1024, ' ') << "}";
    for (const std::string& path : {fifo, std::string("/dev/zero"), (dir / "big.json").string(), dir.string()}) {
        SCOPED_TRACE(path);
        LogCapture log;
        Settings::Open(path);  // returns at once: a FIFO without a writer does not block
        EXPECT_EQ(log.Count("cannot read " + path), 1);
        EXPECT_EQ(Settings::GetInt("TRW_Best", 3), 3);
        Settings::SetInt("TRW_Best", 9);
        EXPECT_FALSE(Settings::Save());
        EXPECT_EQ(log.Count("not saved"), 1);
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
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
    EXPECT_FALSE(TempFileLeft());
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

// The end of the frame hands its text to the writer thread and goes on; texts handed while the writer is still busy
// replace one another, and the file ends with the newest values whole (the two keys always from the same frame).
TEST_F(SettingsTest, ManySavesWhileTheWriterIsBusyEndWithTheNewestValues) {
    Settings::Open(file);
    constexpr int Frames = 300;
    for (int i = 1; i <= Frames; ++i) {
        Settings::SetInt("TRW_Best", i);
        Settings::SetFloat("TRW_Vol", static_cast<float>(i) / Frames);
        Settings::RequestSave();
        EXPECT_TRUE(Settings::FlushPendingSave());
    }
    EXPECT_EQ(Settings::SaveCount(), Frames) << "every frame asked for its write";
    EXPECT_TRUE(Settings::FinishWrites());
    EXPECT_FALSE(TempFileLeft());
    EXPECT_EQ(Read(), "{\n  \"TRW_Best\": 300,\n  \"TRW_Vol\": 1.0\n}\n");
    // A direct save after handed ones is the last word.
    Settings::SetInt("TRW_Best", 301);
    Settings::RequestSave();
    Settings::FlushPendingSave();
    ASSERT_TRUE(Settings::Save());
    EXPECT_TRUE(Settings::FinishWrites());
    Settings::Open(file);
    EXPECT_EQ(Settings::GetInt("TRW_Best", 0), 301);
}

// What a frame asked for is on the disk when the game quits: the platform waits for the writer, and a process that
// ends right after the frame's hand-off (exit without the platform's goodbye) still has its last text written.
TEST_F(SettingsTest, QuittingRightAfterARequestLeavesTheNewestValuesOnDisk) {
    Settings::Open(file);
    Settings::SetInt("TRW_Lang", 3);
    Settings::RequestSave();
    Settings::FlushPendingSave();
    Settings::SetInt("TRW_Lang", 4);
    Settings::RequestSave();
    EXPECT_TRUE(Settings::FinishWrites());
    EXPECT_FALSE(Settings::SavePending());
    EXPECT_EQ(Read(), "{\n  \"TRW_Lang\": 4\n}\n") << "read straight after, without opening the store again";

    // The dying process is a fresh run of this program (a fork would inherit a writer thread that is not there),
    // which writes into the folder of this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("TRW_SETTINGS_EXIT_FILE", file.c_str(), 0);
    const std::string target = std::getenv("TRW_SETTINGS_EXIT_FILE");
    EXPECT_EXIT(
        {
            Settings::Open(target);
            Settings::SetInt("TRW_Lang", 5);
            Settings::RequestSave();
            Settings::FlushPendingSave();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    unsetenv("TRW_SETTINGS_EXIT_FILE");
    EXPECT_EQ(Read(), "{\n  \"TRW_Lang\": 5\n}\n");
}

// A write that fails on the writer's thread (here the file grows past the process's file-size limit) is logged by
// the game's thread word for word, once, and the old file stays as it was.
TEST_F(SettingsTest, FailedBackgroundWriteIsLoggedOnceAndKeepsTheOldFile) {
    Settings::Open(file);
    Settings::SetInt("TRW_Best", 10);
    ASSERT_TRUE(Settings::Save());
    const std::string before = Read();
    for (int k = 0; k < 100; ++k) Settings::SetInt("Key" + std::to_string(k), k);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    LogCapture log;
    Settings::RequestSave();
    EXPECT_TRUE(Settings::FlushPendingSave()) << "handed over; the disk is not waited for";
    const bool finished = Settings::FinishWrites();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousSignal);
    EXPECT_FALSE(finished);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].text.rfind("TRW settings: cannot write " + file + ".tmp-", 0), 0u) << log.Lines()[0].text;
    EXPECT_NE(log.Lines()[0].text.find(": File too large"), std::string::npos) << log.Lines()[0].text;
    EXPECT_TRUE(Settings::FlushPendingSave());
    EXPECT_TRUE(Settings::FinishWrites());
    EXPECT_EQ(log.Lines().size(), 1u) << "logged once";
    EXPECT_EQ(Read(), before);
    EXPECT_FALSE(TempFileLeft());
    EXPECT_EQ(Settings::GetInt("Key99", 0), 99) << "the game goes on with the values in memory";
}

// The file's text: one key a line in name order, floats with a fraction or an exponent, and a key that is not a
// setting name (a quote, a line break, a byte beyond ASCII) escaped, so the file stays JSON and keeps every other
// value. A folder that is not there yet is made by the first save.
TEST_F(SettingsTest, SavedTextIsJsonInTheFormEarlierVersionsWrote) {
    struct Case {
        const char* what;
        std::function<void()> set;
        std::string text;
    };
    const Case cases[] = {
        {"empty", [] {}, "{}\n"},
        {"ints and floats",
         [] {
             Settings::SetInt("TRW_Best", -420);
             Settings::SetFloat("TRW_Vol", 0.7f);
             Settings::SetFloat("Whole", 500.f);
             Settings::SetFloat("Far", INFINITY);
             Settings::SetFloat("Tiny", 1e-7f);
         },
         "{\n  \"Far\": 3.4028234663852886e+38,\n  \"TRW_Best\": -420,\n  \"TRW_Vol\": 0.699999988079071,\n"
         "  \"Tiny\": 1.0000000116860974e-07,\n  \"Whole\": 500.0\n}\n"},
        {"odd keys",
         [] {
             Settings::SetInt("a\"b\\c", 1);
             Settings::SetInt("line\nbreak\xC3\xA9", 2);
             Settings::SetInt("TRW_Best", 3);
         },
         "{\n  \"TRW_Best\": 3,\n  \"a\\\"b\\\\c\": 1,\n  \"line\\u000abreak\\u00c3\\u00a9\": 2\n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (dir / c.what / "deeper" / "settings.json").string();
        Settings::Open(path);
        c.set();
        ASSERT_TRUE(Settings::Save());
        std::string text;
        ASSERT_TRUE(Paths::ReadFile(path, text));
        EXPECT_EQ(text, c.text);
        LogCapture log;
        Settings::Open(path);
        EXPECT_EQ(log.Count("corrupt"), 0) << "the file is JSON";
        if (Settings::HasKey("TRW_Best")) {
            EXPECT_NE(Settings::GetInt("TRW_Best", 0), 0);
        }
    }
}
