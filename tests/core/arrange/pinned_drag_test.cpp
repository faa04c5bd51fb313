/*
 * Checks dragging pins within a band that shows pinned apps first and recent ones after them. A
 * press takes the shown paths, how many of them are pins, the stored pins, the metrics, the tile
 * and the point. Moves then give a tentative order of the stored list, and release tells whether
 * to reorder, click or do nothing.
 */
#include "core/arrange/pinned_drag.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

using Paths = std::vector<std::string>;

// One row of 100-point cells starting at the view's left edge, 40 points down.
GridMetrics band()
{
    // The row covers y from 40 to 140, and cell i is centred at x = 50 + 100 × i.
    GridMetrics m;
    m.columns = 6;
    m.rows = 1;
    m.pageSize = { 600, 152 };
    m.cellSize = { 100, 100 };
    m.iconSize = 60;
    m.insetTop = 40;
    return m;
}

Point below(long i, bool right)
{
    // At y = 135 the point is near the bottom of the row, and ten points to a side choose before
    // or after: below(1, true) is x = 160, after tile 1.
    return { 50.0 + 100.0 * i + (right ? 10 : -10), 135 };
}

// Index 2 is refused because just the first two tiles are pins. The second press is on a tile
// shown as a pin, yet the stored list is empty, so there is no order to change.
TEST(PinnedDragTest, OnlyShownPinsLift)
{
    PinnedDrag drag;
    EXPECT_FALSE(drag.press({ "P1", "P2", "R1" }, 2, { "P1", "P2" }, band(), 2, below(2, false)))
        << "a recent";
    EXPECT_FALSE(drag.press({ "P1" }, 1, {}, band(), 0, below(0, false))) << "not stored as a pin";
    EXPECT_TRUE(drag.press({ "P1", "P2", "R1" }, 2, { "P1", "P2" }, band(), 1, below(1, false)));
}

TEST(PinnedDragTest, TheTentativeOrderSkipsPinsTheBandLeavesOut)
{
    PinnedDrag drag;
    const Paths stored { "A", "gone", "B", "C" };
    ASSERT_TRUE(drag.press({ "A", "B", "C", "R" }, 3, stored, band(), 0, below(0, false)));
    EXPECT_FALSE(drag.pinnedOverride()) << "not lifted yet";
    EXPECT_TRUE(drag.move(below(1, true)));
    // The place is found among the shown pins and carried over to the stored list: A lands right
    // after B, and "gone", which the band does not show, keeps its place before B.
    EXPECT_EQ(drag.pinnedOverride(), (Paths { "gone", "B", "A", "C" }));
    EXPECT_FALSE(drag.move({ below(1, true).x + 1, 135 })) << "same place";
    EXPECT_TRUE(drag.move(below(5, true))) << "past the recents: after the last pin";
    EXPECT_EQ(drag.pinnedOverride(), (Paths { "gone", "B", "C", "A" }));
    // The index counts the stored list without A, which is "gone", B, C, so the end is 3.
    EXPECT_EQ(drag.release(below(5, true)), (PinnedDrop { PinnedDrop::Kind::reorder, "A", 3 }));
    EXPECT_FALSE(drag.isActive());
}

// One drag object serves three gestures in a row, so a release must leave nothing behind for the
// next press. The middle one never moves and is a click.
TEST(PinnedDragTest, DraggingToTheFrontAndClicking)
{
    PinnedDrag drag;
    ASSERT_TRUE(drag.press({ "A", "B", "C" }, 3, { "A", "B", "C" }, band(), 2, below(2, false)));
    drag.move(below(0, false));
    EXPECT_EQ(drag.release(below(0, false)), (PinnedDrop { PinnedDrop::Kind::reorder, "C", 0 }));

    ASSERT_TRUE(drag.press({ "A", "B" }, 2, { "A", "B" }, band(), 1, below(1, false)));
    EXPECT_EQ(drag.release(below(1, false)), (PinnedDrop { PinnedDrop::Kind::click, "B", 0 }));

    ASSERT_TRUE(drag.press({ "A", "B" }, 2, { "A", "B" }, band(), 1, below(1, false)));
    drag.move(below(0, false));
    drag.cancel();
    EXPECT_EQ(drag.release(below(0, false)).kind, PinnedDrop::Kind::none);
}

} // namespace
} // namespace veyra
