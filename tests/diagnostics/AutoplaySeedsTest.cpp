// The check run's automatic games played with many seeds (not part of the suite: run it by hand with
//   trw_tests --gtest_also_run_disabled_tests --gtest_filter='*ManySeeds*'   (TRW_AUTOPLAY_GAMES=1000)
// It plays each game exactly as the check run does (time scale 4, a sample every 6 frames, 70 % of the live heads
// swiped) and prints how many games left the field empty for 5 s or more, and the longest stretch.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/AssetGameFixture.h"

namespace {
class AutoplaySeeds : public testsupport::AssetGameFixture {};
}  // namespace

TEST_F(AutoplaySeeds, DISABLED_ManySeeds) {
    const char* env = std::getenv("TRW_AUTOPLAY_GAMES");
    const int games = env ? std::atoi(env) : 200;
    // The frame's real time: 1/60 s as with --fixed-step; a slow machine's longer frames can be tried.
    const char* dtEnv = std::getenv("TRW_AUTOPLAY_DT");
    const float dt = dtEnv ? std::strtof(dtEnv, nullptr) : 1.f / 60.f;
    spawner->NaturalSpawningEnabled = true;
    eng::Time::SetTimeScale(4.f);
    int stalls = 0;
    float longest = 0.f;
    std::vector<float> gaps;
    for (int g = 0; g < games; ++g) {
        const uint32_t seed = 1000u + static_cast<uint32_t>(g);
        eng::Random::Seed(seed);
        eng::Rng rng(seed);
        gm->StartGame();
        gm->TestResetStats();
        float gameTime = 0.f;
        while (gm->CurrentState == trw::GameManager::State::Playing) {
            scene.StepFrames(6, dt);
            gameTime += 0.4f;
            for (const auto& ref : spawner->SnapshotActive()) {
                trw::Sliceable* s = ref.Get();
                if (!s || s->IsSliced() || s->IsBomb) continue;
                if (rng.NextDouble() < 0.7) {
                    const glm::vec3 p = s->GetNode()->Position();
                    blade->SimulateSwipe({p.x - 1.1f, p.y}, {p.x + 1.1f, p.y});
                }
            }
            if (gameTime > 120.f) gm->TestForceGameOver();
        }
        scene.StepFrames(2, dt);
        gaps.push_back(gm->MaxEmptyGap());
        if (gm->MaxEmptyGap() >= 5.f) {
            ++stalls;
            std::printf("seed %u: maxEmptyGap=%.2f s score=%d\n", seed, static_cast<double>(gm->MaxEmptyGap()),
                        gm->Score());
        }
        longest = std::max(longest, gm->MaxEmptyGap());
    }
    std::sort(gaps.begin(), gaps.end());
    std::printf("games=%d stalls(>=5s)=%d longest=%.2f s median=%.2f s p99=%.2f s\n", games, stalls,
                static_cast<double>(longest), static_cast<double>(gaps[gaps.size() / 2]),
                static_cast<double>(gaps[gaps.size() * 99 / 100]));
}
