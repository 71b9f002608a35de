// Every test runs with the game's identity handed to the engine, as main() does first thing: the engine's log
// lines carry the game's prefix and its settings live under the game's names.
#include <gtest/gtest.h>

#include "game/GameIdentity.h"

namespace {

class GameIdentityEnvironment : public ::testing::Environment {
public:
    void SetUp() override { eng::App::SetInfo(trw::GameIdentity()); }
};

const ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new GameIdentityEnvironment);

}  // namespace
