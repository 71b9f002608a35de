// Start-up: from starting the process to its first presented frame, for the game (headless, its title screen)
// and for the bare clear-and-swap program beside it (bench/bare), started alternately in one run so the machine's
// load falls on both alike. Each start is timed from just before the process is spawned to the moment its
// "TRW first frame after" line arrives on the pipe; the process is then stopped. Counters: the medians of each,
// their ratio, and the game's extra milliseconds. The bare program asks for a 2-sample window, which on Mesa's
// software driver costs it a one-time compile at window creation; the game's window has no samples (its renderer
// has a multisampled target of its own). So the bare program is also started with a window like the game's
// (`plain_ms`, `ratio_plain`).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Paths.h"
#include "support/RealGame.h"

extern char** environ;

namespace {

// Milliseconds from spawning the program to its first-frame line; a negative value when it never came.
double TimeToFirstFrame(const std::string& program, const std::vector<std::string>& arguments) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1.0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    double ms = -1.0;
    if (spawned == 0) {
        std::string seen;
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            seen.append(buffer, static_cast<size_t>(n));
            if (seen.find("TRW first frame after") != std::string::npos) {
                ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                break;
            }
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    close(pipeFds[0]);
    return ms;
}

}  // namespace

static void BM_StartupToFirstFrame(benchmark::State& state) {
    const std::string folder = eng::Paths::ExecutableFolder();
    const std::string game = folder + "/../tarrowick", bare = folder + "/trw_bare_frame";
    if (benchsupport::GameDataFolder().empty() || access(game.c_str(), X_OK) != 0 || access(bare.c_str(), X_OK) != 0)
        return state.SkipWithError("the game or the bare program is not built");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    const std::string settings = "/tmp/trw-bench-startup-" + std::to_string(getpid()) + ".json";
    std::vector<double> gameMs, bareMs, plainMs;
    const std::vector<std::string> plainWindow = {"--samples", "0"};
    // One start of each, unmeasured: the files are in the page cache for all before timing begins.
    TimeToFirstFrame(game, {"--headless", "--settings", settings});
    TimeToFirstFrame(bare, {});
    TimeToFirstFrame(bare, plainWindow);
    for (auto _ : state) {
        const double g = TimeToFirstFrame(game, {"--headless", "--settings", settings});
        const double b = TimeToFirstFrame(bare, {});
        const double p = TimeToFirstFrame(bare, plainWindow);
        if (g < 0.0 || b < 0.0 || p < 0.0) return state.SkipWithError("a program ended before its first frame");
        gameMs.push_back(g);
        bareMs.push_back(b);
        plainMs.push_back(p);
    }
    std::remove(settings.c_str());
    const auto gm = benchsupport::Summarise(gameMs), bm = benchsupport::Summarise(bareMs);
    const auto pm = benchsupport::Summarise(plainMs);
    state.counters["game_ms"] = gm.Median;
    state.counters["bare_ms"] = bm.Median;
    state.counters["ratio"] = bm.Median > 0.0 ? gm.Median / bm.Median : 0.0;
    state.counters["extra_ms"] = gm.Median - bm.Median;
    state.counters["plain_ms"] = pm.Median;
    state.counters["ratio_plain"] = pm.Median > 0.0 ? gm.Median / pm.Median : 0.0;
}
BENCHMARK(BM_StartupToFirstFrame)->Iterations(15)->Unit(benchmark::kMillisecond);
