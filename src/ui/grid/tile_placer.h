#pragma once
// Puts the grid's tiles where the layout says: one TileLayers group per shown key, in the strip for
// the main grid and in the recents band's host for the band. Groups exist only for the pages on
// screen and their neighbours (and the page a turn is heading to); groups of tiles that left are kept
// hidden in a bounded pool, so a tile coming back reuses its rendered label. Tiles that move glide
// to their new cell.
//
// Main thread. Ownership: the placer owns the groups; the two hosts belong to the view's scene and
// must outlive the placer. Animations are children of the QObject handed in.

#include "core/geometry/grid_metrics.h"
#include "core/grid/tile.h"
#include "core/grid/tile_group.h"
#include "core/launcher/theme.h"
#include "ui/grid/tile_layers.h"

#include <QtCore/QPointF>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

class QObject;

namespace veyra {

class ContainerItem;

class TilePlacer {
public:
    using Groups = std::unordered_map<std::string, std::unique_ptr<TileLayers>>;
    // Position animations of tiles.
    static constexpr int moveDurationMs = 160;
    static constexpr double moveMinimum = 0.5; // points; shorter moves jump
    // Groups of tiles that left the grid (a search narrowed, a folder opened) kept hidden, at most.
    static constexpr std::size_t retiredCap = 256;
    // Pages on each side of the shown ones that keep their groups, so a turn starts on a built page.
    static constexpr long builtPagesAround = 1;

    // The first and last page on screen, and the current page.
    using ShownPages = std::tuple<long, long, long>;
    // How a placed tile is decorated.
    struct Look {
        RingStyle ring = RingStyle::none;
        bool badge = false;
        bool busy = false;
    };

    // The grid's tiles go on `strip`, the recents band's in `band`.
    TilePlacer(QObject& owner, ContainerItem& strip, ContainerItem& band);
    ~TilePlacer();
    TilePlacer(const TilePlacer&) = delete;
    TilePlacer& operator=(const TilePlacer&) = delete;

    // The decoration of a tile of the grid or of the band (by its group); none when empty.
    std::function<Look(const Tile& tile, TileGroupId group)> look;
    // Tiles that passes leave where they are (a lifted tile follows the pointer).
    std::function<bool(const std::string& key, TileGroupId group)> isHeld;
    // Paints the icon of a row's tile (the band's) after it was placed.
    std::function<void(TileLayers& group, const Tile& tile)> paintRowTile;

    void setTheme(const Theme& theme) { currentTheme = theme; }
    // The backing scale of every group, now and when made.
    void setScale(double scale);

    // Whether the grid's groups were built for these pages.
    bool isBuiltFor(const ShownPages& pages) const { return builtFor == pages; }
    // Builds and places the groups of `tiles` on the built pages around `pages`, retiring the others.
    void placeGrid(
        const std::vector<Tile>& tiles, const GridMetrics& metrics, const ShownPages& pages, bool animated);
    // Puts the tiles of another row above the grid in `host` (the band's is there from the start).
    void hostRow(TileGroupId id, ContainerItem& host);
    // Places a row's tiles in its cells, in its host; groups of keys no longer there go.
    void placeRow(const TileGroup& row, bool animated);

    const Groups& grid() const { return gridGroups; }
    // The groups of a row's tiles; none for a row not hosted.
    const Groups& row(TileGroupId id) const;
    TileLayers* find(const std::string& key, TileGroupId group) const;

    // Moves a tile's root to `target`, animated from where it is shown now unless that is closer
    // than half a point.
    void animatePosition(TileLayers& group, QPointF target);
    // How many tile position animations are running now.
    int runningMoves() const;
    // Ends every move at its target.
    void settleMoves();

private:
    bool isBuiltPage(long page) const;
    void place(
        TileLayers& group, const Rect& cell, const GridMetrics& metrics, bool animated, RingStyle ring);
    void retire(std::unique_ptr<TileLayers> group);
    std::unique_ptr<TileLayers> revive(const std::string& key);

    QObject& owner;
    ContainerItem& strip;
    Theme currentTheme { true };
    double scale = 2;
    Groups gridGroups; // of the built pages only
    struct Row {
        TileGroupId id;
        ContainerItem* host;
        Groups groups;
    };
    std::vector<Row> rows; // the rows above the grid, in the order they were hosted
    ShownPages builtFor { 0, 0, 0 };
    Groups retired;
    // Each retirement, oldest first, with its stamp; an entry whose stamp is no longer its key's
    // (revived, maybe retired again since) is passed over, so the group retired longest ago goes first.
    std::deque<std::pair<std::string, std::uint64_t>> retiredOrder;
    std::unordered_map<std::string, std::uint64_t> retiredStamp; // of the groups in `retired`
    std::uint64_t retirements = 0;
};

} // namespace veyra
