// The rules' per-stroke figures: the newest stroke, an older stroke again, absent strokes, and emptying.
#include <gtest/gtest.h>

#include "game/StrokeTally.h"

namespace {

TEST(StrokeTally, KeepsEachStrokesFigureWhateverOrderTheyComeIn) {
    trw::StrokeTally tally;
    EXPECT_EQ(tally.Get(7), 0) << "a stroke with no entry reads 0";
    tally.Set(5, 1);
    tally.Set(9, 3);
    tally.Set(7, 2);  // an older stroke than the newest (a scripted segment may carry any id)
    tally.Set(5, 4);  // and one already there
    tally.Set(-2, 6);
    EXPECT_EQ(tally.Get(5), 4);
    EXPECT_EQ(tally.Get(7), 2);
    EXPECT_EQ(tally.Get(9), 3);
    EXPECT_EQ(tally.Get(-2), 6);
    EXPECT_EQ(tally.Get(8), 0);
    EXPECT_EQ(tally.Size(), 4u);
    tally.Clear();
    EXPECT_EQ(tally.Size(), 0u);
    EXPECT_EQ(tally.Get(9), 0);
}

TEST(StrokeTally, HoldsMoreStrokesThanItsRoom) {
    trw::StrokeTally tally;
    const int strokes = static_cast<int>(trw::StrokeTally::Capacity) + 10;
    for (int s = 1; s <= strokes; ++s) tally.Set(s, s % 5 + 1);
    for (int s = 1; s <= strokes; ++s) ASSERT_EQ(tally.Get(s), s % 5 + 1) << "stroke " << s;
}

}  // namespace
