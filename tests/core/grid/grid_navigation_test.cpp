#include "core/grid/grid_navigation.h"

#include <gtest/gtest.h>

using namespace veyra::GridNavigation;

// 4 columns × 2 rows, 11 tiles: page 0 holds 0…7, page 1 holds 8…10 (one short row).
TEST(GridNavigation, MovesThroughAPagedGrid)
{
    struct Case {
        long from;
        Move move;
        long page;
        long expected;
    };
    const Case cases[] = {
        { -1, Move::right, 0, 0 }, // nothing selected: first tile of the shown page
        { -1, Move::down, 1, 8 },
        { -1, Move::left, 7, 8 }, // a page past the end clamps
        { 0, Move::right, 0, 1 },
        { 1, Move::left, 0, 0 },
        { 0, Move::left, 0, 0 }, // first page's left edge stops
        { 3, Move::right, 0, 8 }, // right edge continues on the next page's same row
        { 7, Move::right, 0, 10 }, // ... whose row 1 is missing: its nearest (last) tile
        { 8, Move::left, 1, 3 }, // left edge goes back to the previous page's last column
        { 10, Move::right, 1, 10 }, // last tile stops
        { 1, Move::down, 0, 5 },
        { 5, Move::down, 0, 5 }, // bottom row stops
        { 5, Move::up, 0, 1 },
        { 1, Move::up, 0, 1 },
        { 9, Move::down, 1, 9 }, // a page with one row
        { 5, Move::pageForward, 0, 10 },
        { 9, Move::pageBack, 1, 1 },
        { 9, Move::pageForward, 1, 9 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(move(c.from, c.move, 11, 4, 2, c.page), c.expected)
            << "from " << c.from << " move " << static_cast<int>(c.move);
}

TEST(GridNavigation, ShortLastRowTakesItsLastTileGoingDown)
{
    // 4 columns × 3 rows, 6 tiles: row 1 holds 4 and 5.
    EXPECT_EQ(move(3, Move::down, 6, 4, 3, 0), 5);
    EXPECT_EQ(move(1, Move::down, 6, 4, 3, 0), 5);
    EXPECT_EQ(move(0, Move::down, 6, 4, 3, 0), 4);
}

TEST(GridNavigation, NoTilesNoSelection)
{
    EXPECT_EQ(move(-1, Move::right, 0, 4, 2, 0), -1);
    EXPECT_EQ(move(3, Move::left, 0, 4, 2, 0), -1);
    EXPECT_EQ(pageOf(8, 4, 2), 1);
    EXPECT_EQ(pageOf(-3, 4, 2), 0);
}
