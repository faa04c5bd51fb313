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

namespace {

// `count` rows of tiles of `group` in the cells of `metrics`.
veyra::TileGroup row(veyra::TileGroupId group, long count, const veyra::GridMetrics& metrics)
{
    return { group, std::vector<veyra::Tile>(static_cast<std::size_t>(count)), metrics };
}

const veyra::TileGroupId recents = veyra::recentsGroup;
const veyra::TileGroupId grid0 = veyra::mainGroup;

} // namespace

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
        veyra::TileGroupId group;
        Move move;
        long page;
        long bandCount;
        Target expected;
    };
    const Case cases[] = {
        { 0, recents, Move::left, 0, 3, { 0, recents } }, // the band's start stays
        { 0, recents, Move::right, 0, 3, { 1, recents } },
        { 2, recents, Move::right, 0, 3, { 2, recents } }, // and its end
        { 1, recents, Move::up, 0, 3, { -1, grid0 } }, // nothing above the band
        { 1, recents, Move::down, 0, 3, { nearestBelow(1, 0), grid0 } },
        { 1, recents, Move::down, 1, 3, { nearestBelow(1, 1), grid0 } }, // the shown page's first row
        { 0, grid0, Move::up, 0, 3, { 0, recents } },
        { 0, grid0, Move::up, 0, 0, { 0, grid0 } }, // no band: stays on the top row
        { 9, grid0, Move::up, 0, 3, { 1, grid0 } }, // the second row goes up within the grid
        { 40, grid0, Move::up, 0, 3, { 0, grid0 } }, // left behind on another page: restarts
        { 7, recents, Move::right, 0, 3, { 0, grid0 } }, // a band tile that is gone: as nothing selected
    };
    for (const Case& c : cases) {
        const veyra::TileGroup rows[] = { row(recents, c.bandCount, band) };
        const Target target = moveAmongGroups(
            { c.from, c.group }, c.move, grid, 50, rows, c.page, static_cast<double>(c.page) * 1200);
        EXPECT_EQ(target, c.expected) << "from " << c.from << (c.group == recents ? " in the band" : "")
                                      << " move " << static_cast<int>(c.move) << " on page " << c.page;
    }
    // Down and up again come back to the same band tile.
    const veyra::TileGroup rows[] = { row(recents, 3, band) };
    for (long i = 0; i < 3; ++i) {
        const Target down = moveAmongGroups({ i, recents }, Move::down, grid, 50, rows, 0, 0);
        EXPECT_EQ(moveAmongGroups(down, Move::up, grid, 50, rows, 0, 0), (Target { i, recents }));
    }
}

// Navigation goes over the rows it is given: a second row above the band (a group no code knows of)
// is reached and left by the same moves as the band, and passed over while it has no tiles.
TEST(GridNavigation, AnotherRowAboveTheBandIsNavigatedLikeIt)
{
    const veyra::GridMetrics grid
        = veyra::GridMetrics::make({ 1200, 800 }, veyra::GridDensity::compact, veyra::GridChrome::recentBand);
    const veyra::GridMetrics band = veyra::GridChrome::recentMetrics(3, 1200, grid);
    // Five tiles centred like the band's three: its tiles 1 to 3 stand above the band's 0 to 2.
    veyra::GridMetrics topMetrics = veyra::GridChrome::recentMetrics(5, 1200, grid);
    topMetrics.insetTop = band.insetTop - band.cellSize.height;
    const veyra::TileGroupId top { 7 };
    struct Case {
        const char* name;
        Target from;
        Move move;
        long topCount;
        Target expected;
    };
    const Case cases[] = {
        { "along the row", { 1, top }, Move::right, 5, { 2, top } },
        { "its end stays", { 4, top }, Move::right, 5, { 4, top } },
        { "nothing above the top row", { 2, top }, Move::up, 5, { -1, grid0 } },
        { "down into the band below", { 2, top }, Move::down, 5, { 1, recents } },
        { "down past the band's end: its nearest", { 4, top }, Move::down, 5, { 2, recents } },
        { "down before the band's start: its nearest", { 0, top }, Move::down, 5, { 0, recents } },
        { "up from the band into the row", { 2, recents }, Move::up, 5, { 3, top } },
        { "up from the band's start", { 0, recents }, Move::up, 5, { 1, top } },
        { "up from the grid into the band", { 0, grid0 }, Move::up, 5, { 0, recents } },
        { "an empty row is passed over", { 1, recents }, Move::up, 0, { -1, grid0 } },
        { "a tile of the row that is gone", { 6, top }, Move::right, 5, { 0, grid0 } },
        { "page keys do not leave a row", { 1, top }, Move::pageForward, 5, { -1, grid0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const veyra::TileGroup rows[] = { row(top, c.topCount, topMetrics), row(recents, 3, band) };
        EXPECT_EQ(moveAmongGroups(c.from, c.move, grid, 50, rows, 0, 0), c.expected);
    }
    // With no band, the grid's first row goes up into the row directly.
    const veyra::TileGroup onlyTop[] = { row(top, 5, topMetrics), row(recents, 0, band) };
    EXPECT_EQ(moveAmongGroups({ 0, grid0 }, Move::up, grid, 50, onlyTop, 0, 0).group, top);
}
