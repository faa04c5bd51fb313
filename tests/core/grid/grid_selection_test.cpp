#include "core/grid/grid_selection.h"

#include "core/grid/grid_chrome.h"

#include <gtest/gtest.h>

using namespace veyra;
using GridNavigation::Move;

namespace {

std::vector<Tile> apps(int count)
{
    std::vector<Tile> tiles;
    for (int i = 0; i < count; ++i)
        tiles.push_back(TileList::appTile("/Applications/App " + std::to_string(i) + ".app", nullptr));
    return tiles;
}

// 1200 × 800 compact: 8 × 4 = 32 tiles a page.
const GridMetrics grid = GridMetrics::make({ 1200, 800 }, GridDensity::compact);

TEST(GridSelection, RingsOnlyTheSelectedTileWhileHighlighted)
{
    GridSelection s;
    EXPECT_FALSE(s.rings("a", mainGroup));
    s.select("a", recentsGroup);
    EXPECT_TRUE(s.rings("a", recentsGroup));
    EXPECT_FALSE(s.rings("a", mainGroup)) << "the grid's tile of the same key";
    s.forget();
    EXPECT_FALSE(s.key());
    EXPECT_TRUE(s.highlighted()) << "forgetting keeps the ring for the next tile";
    s.select("b");
    s.setHighlighted(false);
    EXPECT_FALSE(s.rings("b", mainGroup));
    s.clear();
    EXPECT_FALSE(s.key());
    EXPECT_FALSE(s.highlighted());
}

TEST(GridSelection, PageKeysKeepTheCellOrTurnThePage)
{
    const std::vector<Tile> tiles = apps(70); // pages 0, 1 and 2 (6 tiles)
    struct Case {
        std::optional<long> selected; // highlighted
        bool forward;
        long page;
        GridSelection::PageStep expected;
    };
    const Case cases[] = {
        { std::nullopt, true, 0, { -1, 1 } }, // nothing selected: only the page turns
        { 5, true, 0, { 37, std::nullopt } }, // same cell on the next page: the selection takes it there
        { 37, false, 1, { 5, std::nullopt } },
        { 40, true, 1, { 69, std::nullopt } }, // the short last page: its nearest tile
        { 66, true, 2, { 66, 3 } }, // the last page keeps it, and asks for a turn the caller clamps
        { 2, true, 1, { -1, 2 } }, // left behind on another page: only the page turns
    };
    for (const Case& c : cases) {
        GridSelection s;
        if (c.selected)
            s.select(tiles[static_cast<std::size_t>(*c.selected)].key);
        EXPECT_EQ(s.pageKey(c.forward, tiles, grid, c.page), c.expected)
            << (c.selected ? *c.selected : -1) << (c.forward ? " forward" : " back") << " on page " << c.page;
    }
}

TEST(GridSelection, ArrowsStartFromTheHighlightedTileOnly)
{
    const std::vector<Tile> tiles = apps(20);
    GridSelection s;
    EXPECT_EQ(s.arrow(Move::right, tiles, {}, grid, 0, 0), (GridNavigation::Target { 0, mainGroup }));
    s.select(tiles[3].key);
    EXPECT_EQ(s.arrow(Move::right, tiles, {}, grid, 0, 0), (GridNavigation::Target { 4, mainGroup }));
    s.setHighlighted(false);
    EXPECT_EQ(s.arrow(Move::right, tiles, {}, grid, 0, 0), (GridNavigation::Target { 0, mainGroup }))
        << "a selection without its ring starts over";
}

// The selection finds its tile in whichever row of its group it is, and only there: a tile of a second
// row above the band (a group no code knows of) moves like the band's.
TEST(GridSelection, ArrowsStartFromTheRowOfTheSelectedGroup)
{
    const std::vector<Tile> tiles = apps(20);
    const GridMetrics bandMetrics = GridChrome::recentMetrics(3, 1200, grid);
    GridMetrics topMetrics = bandMetrics;
    topMetrics.insetTop -= bandMetrics.cellSize.height;
    const TileGroupId top { 7 };
    // The same three apps in both rows, as the band and a favourites row could show them.
    const std::vector<Tile> three(tiles.begin(), tiles.begin() + 3);
    const TileGroup rows[] = { { top, three, topMetrics }, { recentsGroup, three, bandMetrics } };
    GridSelection s;
    s.select(tiles[1].key, top);
    EXPECT_EQ(s.arrow(Move::right, tiles, rows, grid, 0, 0), (GridNavigation::Target { 2, top }));
    EXPECT_EQ(s.arrow(Move::down, tiles, rows, grid, 0, 0), (GridNavigation::Target { 1, recentsGroup }));
    s.select(tiles[1].key, recentsGroup);
    EXPECT_EQ(s.arrow(Move::up, tiles, rows, grid, 0, 0), (GridNavigation::Target { 1, top }));
    EXPECT_EQ(s.indexIn(rows[0]), -1) << "the other row's tile of the same key";
    s.select(tiles[1].key, top);
    const TileGroup onlyBand[] = { { recentsGroup, three, bandMetrics } };
    EXPECT_EQ(s.arrow(Move::right, tiles, onlyBand, grid, 0, 0), (GridNavigation::Target { 2, mainGroup }))
        << "its row gone: from the grid's tile of the same key";
}

} // namespace
