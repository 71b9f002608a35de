// Work begun ahead on a thread of its own and taken where it is needed.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/Ahead.h"

using eng::Ahead;

TEST(AheadTest, TakeWaitsForTheWorkAndHandsItsResultOverOnce) {
    Ahead<std::string> ahead;
    EXPECT_FALSE(ahead.Begun());
    EXPECT_FALSE(ahead.Take().has_value()) << "nothing was begun";

    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    // The lambda writes ranOn from the other thread without a lock. Reading it further down is
    // sound because Take returns after the work has ended.
    ahead.Begin([&] {
        ranOn = std::this_thread::get_id();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // not done when taken
        return std::string("made");
    });
    EXPECT_TRUE(ahead.Begun());
    const auto taken = ahead.Take();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(*taken, "made");
    EXPECT_NE(ranOn, mainThread);
    EXPECT_FALSE(ahead.Begun());
    EXPECT_FALSE(ahead.Take().has_value()) << "taken once";
}

TEST(AheadTest, WorkThatThrowsGivesNothingAndANewBeginReplacesTheOld) {
    Ahead<int> ahead;
    ahead.Begin([]() -> int { throw std::runtime_error("no"); });
    // The exception does not reach the taker: Take gives an empty optional, the same as when
    // nothing was begun.
    EXPECT_FALSE(ahead.Take().has_value());

    ahead.Begin([] { return 1; });
    // Begun while the first result is still untaken. Take gives 2, and the 1 is not kept for the
    // Take after it.
    ahead.Begin([] { return 2; });
    EXPECT_EQ(ahead.Take(), 2);
    EXPECT_FALSE(ahead.Take().has_value());
}

TEST(AheadTest, WorkNotTakenIsWaitedForWhenItsHolderGoes) {
    // A plain bool, read once the inner scope has closed. If the holder did not wait there, the
    // check could run during the 20 ms sleep and see false.
    bool finished = false;
    {
        Ahead<int> ahead;
        ahead.Begin([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished = true;
            return 0;
        });
    }
    EXPECT_TRUE(finished);
}
