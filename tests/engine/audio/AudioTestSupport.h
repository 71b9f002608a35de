#pragma once
// Shared helpers of the audio tests: the fixture folder as the data folder, a temporary asset folder, and a
// frame loop that lets real time pass for the null device's mixer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/core/Paths.h"
#include "engine/core/Scene.h"

namespace audiotest {

namespace fs = std::filesystem;

inline std::string Fixture(const std::string& name) {
    return std::string(TRW_FIXTURES_DIR) + "/audio/" + name;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh data folder for one test, removed afterwards; the previous data folder comes back.
class TempAssets {
public:
    TempAssets() : _previous(eng::Paths::DataFolder()) {
        _dir = fs::temp_directory_path() / ("trw-audio-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        eng::Paths::SetDataFolder(_dir.string());
    }
    ~TempAssets() {
        eng::Paths::SetDataFolder(_previous);
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
    const fs::path& Dir() const { return _dir; }

private:
    std::string _previous;
    fs::path _dir;
};

// Runs frames (of their real length) until the condition holds or the time is up; true when it held.
template <class Pred>
bool FramesUntil(eng::Scene& scene, Pred pred, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto last = Clock::now();
    while (!pred()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto now = Clock::now();
        scene.Frame(std::chrono::duration<float>(now - last).count());
        last = now;
    }
    return true;
}

// Runs frames for a stretch of real time.
inline void FramesFor(eng::Scene& scene, double seconds) {
    FramesUntil(
        scene, [] { return false; }, seconds);
}

}  // namespace audiotest
