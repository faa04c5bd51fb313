#pragma once
// The grid's keyboard selection: which tile is selected (a tile of the main grid or of a row above it,
// the recents band; two groups can show the same app under one key) and whether its ring shows. The ring
// comes with the first arrow or a search and goes when the grid hides. Where the arrows and Page Up/Down take
// the selection is decided here, over the tiles shown; the view applies it. Pure; any thread.

#include "core/geometry/grid_metrics.h"
#include "core/grid/grid_navigation.h"
#include "core/grid/tile.h"
#include "core/grid/tile_group.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veyra {

class GridSelection {
public:
    const std::optional<std::string>& key() const { return selected; }
    // The group the selected tile is in.
    TileGroupId group() const { return selectedGroup; }
    bool highlighted() const { return highlight; }
    // Whether the ring of the tile with this key in this group shows.
    bool rings(const std::string& tileKey, TileGroupId inGroup) const
    {
        return highlight && selectedGroup == inGroup && selected == tileKey;
    }

    // Nothing selected and no ring.
    void clear();
    // Nothing selected; whether the ring shows stays, for the next tile chosen.
    void forget();
    // Selects a tile, its ring showing.
    void select(const std::string& tileKey, TileGroupId inGroup = mainGroup);
    void setHighlighted(bool on) { highlight = on; }

    // The selection's index in the grid's `tiles` (whatever group it is in) or, only while it is a
    // tile of that row's group, in a row's; −1 when it is not there or nothing is selected.
    long gridIndex(const std::vector<Tile>& tiles) const;
    long indexIn(const TileGroup& row) const;

    // Where an arrow takes the selection (GridNavigation::moveAmongGroups), from where it is while its
    // ring shows, else from nothing. `rows` are the groups above the grid, top to bottom.
    GridNavigation::Target arrow(GridNavigation::Move move, const std::vector<Tile>& tiles,
        std::span<const TileGroup> rows, const GridMetrics& grid, long page, double scrollX) const;

    // Page Up (back) or Page Down: with the selection on the shown page, it keeps its row and column
    // on the neighbouring page; the page turns unless that already took it there.
    struct PageStep {
        long select = -1; // the tile to select, −1 for none
        std::optional<long> turnTo; // the page to turn to, clamped by the caller
        friend bool operator==(const PageStep&, const PageStep&) = default;
    };
    PageStep pageKey(bool forward, const std::vector<Tile>& tiles, const GridMetrics& grid, long page) const;

private:
    std::optional<std::string> selected;
    TileGroupId selectedGroup = mainGroup;
    bool highlight = false;
};

} // namespace veyra
