#include "core/grid/grid_navigation.h"

#include "core/grid/grid_chrome.h"

#include <gtest/gtest.h>

#include <cmath>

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

// A compact 1200 × 800 grid (8 × 4, pages 1200 apart) under a band of three tiles.
TEST(GridNavigation, MovesBetweenTheBandAndTheFirstRow)
{
    const veyra::GridMetrics grid
        = veyra::GridMetrics::make({ 1200, 800 }, veyra::GridDensity::compact, veyra::GridChrome::recentBand);
    const veyra::GridMetrics band = veyra::GridChrome::recentMetrics(3, 1200, grid);
    const auto nearestBelow = [&](long bandIndex, long page) {
        long best = page * grid.slotsPerPage();
        for (long i = best; i < page * grid.slotsPerPage() + grid.columns; ++i)
            if (std::abs(grid.cellFrame(i).midX() - page * 1200.0 - band.cellFrame(bandIndex).midX())
                < std::abs(grid.cellFrame(best).midX() - page * 1200.0 - band.cellFrame(bandIndex).midX()))
                best = i;
        return best;
    };
    struct Case {
        long from;
        bool inBand;
        Move move;
        long page;
        long bandCount;
        Target expected;
    };
    const Case cases[] = {
        { 0, true, Move::left, 0, 3, { 0, true } }, // the band's start stays
        { 0, true, Move::right, 0, 3, { 1, true } },
        { 2, true, Move::right, 0, 3, { 2, true } }, // and its end
        { 1, true, Move::up, 0, 3, { -1, false } }, // nothing above the band
        { 1, true, Move::down, 0, 3, { nearestBelow(1, 0), false } },
        { 1, true, Move::down, 1, 3, { nearestBelow(1, 1), false } }, // the shown page's first row
        { 0, false, Move::up, 0, 3, { 0, true } },
        { 0, false, Move::up, 0, 0, { 0, false } }, // no band: stays on the top row
        { 9, false, Move::up, 0, 3, { 1, false } }, // the second row goes up within the grid
        { 40, false, Move::up, 0, 3, { 0, false } }, // left behind on another page: restarts
        { 7, true, Move::right, 0, 3, { 0, false } }, // a band tile that is gone: as nothing selected
    };
    for (const Case& c : cases) {
        const Target target = moveWithBand(c.from, c.inBand, c.move, grid, 50, band, c.bandCount, c.page,
            static_cast<double>(c.page) * 1200);
        EXPECT_EQ(target, c.expected) << "from " << c.from << (c.inBand ? " in the band" : "") << " move "
                                      << static_cast<int>(c.move) << " on page " << c.page;
    }
    // Down and up again come back to the same band tile.
    for (long i = 0; i < 3; ++i) {
        const Target down = moveWithBand(i, true, Move::down, grid, 50, band, 3, 0, 0);
        EXPECT_EQ(moveWithBand(down.index, false, Move::up, grid, 50, band, 3, 0, 0), (Target { i, true }));
    }
}
