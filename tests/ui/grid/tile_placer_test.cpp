/*
 * Checks how a TilePlacer turns lists of tiles into items of a bare scene, with no grid view
 * around it. The tests hand a list to placeGrid or placeRow, then look up the resulting layers by
 * tile key and group together, since one key can be shown in several groups. Positions are read
 * from the root item and identity from the serial: an equal serial after a tile left and returned
 * means its old layers were reused.
 */
#include "support/wait.h"
#include "ui/grid/grid_items.h"
#include "ui/grid/tile_placer.h"

#include <QtCore/QObject>
#include <QtWidgets/QGraphicsScene>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace veyra;

namespace {

// A placer over a scene of its own, with a strip and a band host, laying out a compact 1200 × 800 page.
class TilePlacerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene.addItem(strip);
        scene.addItem(band);
    }
    std::vector<Tile> apps(int count) const
    {
        std::vector<Tile> tiles;
        for (int i = 0; i < count; ++i)
            tiles.push_back(TileList::appTile("/Applications/App " + std::to_string(i) + ".app", nullptr));
        return tiles;
    }

    QObject owner;
    QGraphicsScene scene;
    ContainerItem* strip = new ContainerItem;
    ContainerItem* band = new ContainerItem;
    // Declared after the scene and both hosts, so it is destroyed first, while the items it refers
    // to still exist; the scene deletes the strip and the band once they are added.
    TilePlacer placer { owner, *strip, *band };
    GridMetrics metrics = GridMetrics::make({ 1200, 800 }, GridDensity::compact);
};

TEST_F(TilePlacerTest, MovesUnderHalfAPointAreNotAnimated)
{
    const std::vector<Tile> tiles = apps(2);
    placer.placeGrid(tiles, metrics, { 0, 0, 0 }, false);
    TileLayers& group = *placer.find(tiles[0].key, mainGroup);
    const QPointF start = group.root->pos();
    // The step is about 0.42 long, so the tile jumps there at once, with no move started.
    placer.animatePosition(group, start + QPointF(0.3, 0.3));
    EXPECT_EQ(placer.runningMoves(), 0);
    EXPECT_EQ(group.root->pos(), start + QPointF(0.3, 0.3));

    // From the tile's present place this is a move of 79.7 to the right, far over the limit.
    placer.animatePosition(group, start + QPointF(80, 0));
    EXPECT_EQ(placer.runningMoves(), 1);
    // The heading already holds the target while the root item is still on its way.
    EXPECT_EQ(group.shown().heading, start + QPointF(80, 0));
    VEYRA_WAIT_EQ(placer.runningMoves(), 0);
    EXPECT_EQ(group.root->pos(), start + QPointF(80, 0));
}

// A second row above the grid (a group no code knows of) is hosted, placed, decorated and found by its
// group like the band, apart from it: the same app in both rows has a group in each.
TEST_F(TilePlacerTest, EachRowAboveTheGridHasItsOwnTiles)
{
    ContainerItem* other = new ContainerItem;
    scene.addItem(other);
    const TileGroupId top { 7 };
    placer.hostRow(top, *other);
    std::vector<TileGroupId> looked;
    // Called once for each tile placed, with the group of its row, so the same app can be given a
    // different look in each row.
    placer.look = [&](const Tile&, TileGroupId group) {
        looked.push_back(group);
        return TilePlacer::Look {};
    };
    const std::vector<Tile> tiles = apps(3);
    const GridMetrics cells = GridMetrics::make({ 1200, 150 }, GridDensity::compact);
    placer.placeRow({ recentsGroup, { tiles[0], tiles[1] }, cells }, false);
    placer.placeRow({ top, { tiles[1], tiles[2] }, cells }, false);
    EXPECT_EQ(looked, (std::vector<TileGroupId> { recentsGroup, recentsGroup, top, top }));
    ASSERT_TRUE(placer.find(tiles[1].key, top));
    ASSERT_TRUE(placer.find(tiles[1].key, recentsGroup));
    EXPECT_NE(placer.find(tiles[1].key, top), placer.find(tiles[1].key, recentsGroup));
    EXPECT_EQ(placer.find(tiles[1].key, top)->root->parentItem(), other);
    EXPECT_EQ(placer.find(tiles[1].key, recentsGroup)->root->parentItem(), band);
    EXPECT_FALSE(placer.find(tiles[0].key, top));
    EXPECT_FALSE(placer.find(tiles[1].key, mainGroup));
    EXPECT_EQ(placer.row(top).size(), 2u);
    // A list replaces the former one of its row, so leaving tile 1 out removes it from this row
    // alone.
    placer.placeRow({ top, { tiles[2] }, cells }, false);
    EXPECT_FALSE(placer.find(tiles[1].key, top)) << "a key that left its row goes";
    EXPECT_TRUE(placer.find(tiles[1].key, recentsGroup)) << "and stays in the band";
    EXPECT_TRUE(placer.row(TileGroupId { 9 }).empty()) << "a row never hosted";
}

TEST_F(TilePlacerTest, TilesThatLeaveAreRetiredAndComeBackWithTheirItems)
{
    const std::vector<Tile> tiles = apps(3);
    placer.placeGrid(tiles, metrics, { 0, 0, 0 }, false);
    const std::uint64_t serial = placer.find(tiles[1].key, mainGroup)->serial;
    placer.placeGrid({ tiles[0] }, metrics, { 0, 0, 0 }, false);
    EXPECT_FALSE(placer.find(tiles[1].key, mainGroup));
    // Placed with animation on: otherwise the check that the tile is not moving would prove
    // little.
    placer.placeGrid(tiles, metrics, { 0, 0, 0 }, true);
    ASSERT_TRUE(placer.find(tiles[1].key, mainGroup));
    const ShownTile back = placer.find(tiles[1].key, mainGroup)->shown();
    EXPECT_EQ(back.serial, serial);
    EXPECT_TRUE(back.visible);
    EXPECT_FALSE(back.moving) << "a revived tile appears in its cell";
    const Rect cell = metrics.cellFrame(1);
    EXPECT_EQ(back.centre, QPointF(std::round(cell.midX()), std::round(cell.midY())));
}

// The full grid's first page comes back after every search; searches between show new tiles each time.
// The page's groups must outlive the older searches' ones, however often they were retired before.
TEST_F(TilePlacerTest, AGroupThatKeepsComingBackOutlivesOlderRetiredOnes)
{
    const std::vector<Tile> home = apps(20);
    placer.placeGrid(home, metrics, { 0, 0, 0 }, false);
    std::vector<std::uint64_t> serials;
    std::uint64_t firstSerial = 0;
    for (const Tile& tile : home)
        serials.push_back(placer.find(tile.key, mainGroup)->serial);
    // Sized from the cap, so the results add up to about three times what may be kept: a cap of
    // 100 would give 15 searches and 300 results.
    const int searches = 3 * static_cast<int>(TilePlacer::retiredCap) / 20;
    for (int search = 0; search < searches; ++search) {
        std::vector<Tile> results;
        // The search number in the path makes every result a new key, so none revives an earlier
        // group.
        for (int i = 0; i < 20; ++i)
            results.push_back(TileList::appTile(
                "/Applications/Result " + std::to_string(search) + "-" + std::to_string(i) + ".app",
                nullptr));
        placer.placeGrid(results, metrics, { 0, 0, 0 }, false);
        if (search == 0)
            firstSerial = placer.find(results[0].key, mainGroup)->serial;
        // Bringing the home tiles back retires this search's results, and the next search retires
        // the home tiles again.
        placer.placeGrid(home, metrics, { 0, 0, 0 }, false);
        for (std::size_t i = 0; i < home.size(); ++i)
            ASSERT_EQ(placer.find(home[i].key, mainGroup)->serial, serials[i]) << "after search " << search;
    }
    // The oldest results were let go, the latest are still kept.
    const std::vector<Tile> first { TileList::appTile("/Applications/Result 0-0.app", nullptr) };
    const std::vector<Tile> last { TileList::appTile(
        "/Applications/Result " + std::to_string(searches - 1) + "-0.app", nullptr) };
    placer.placeGrid(last, metrics, { 0, 0, 0 }, false);
    const std::uint64_t kept = placer.find(last[0].key, mainGroup)->serial;
    placer.placeGrid(first, metrics, { 0, 0, 0 }, false);
    // A group still kept would have come back with its first serial, as the home tiles do; another
    // number means it was built anew.
    EXPECT_NE(placer.find(first[0].key, mainGroup)->serial, firstSerial);
    // Placing the first result retired this tile, and the equal serial shows that its group was
    // kept meanwhile.
    placer.placeGrid(last, metrics, { 0, 0, 0 }, false);
    EXPECT_EQ(placer.find(last[0].key, mainGroup)->serial, kept);
}

} // namespace
