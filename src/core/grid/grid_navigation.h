#pragma once
// Keyboard movement through the tiles of a paged grid. Tiles are numbered in layout order; page p
// holds the indices p × slots … (p + 1) × slots − 1, in rows of `columns`. Pure; any thread.

#include "core/geometry/grid_metrics.h"
#include "core/grid/tile_group.h"

#include <span>

namespace veyra::GridNavigation {

using veyra::mainGroup;
using veyra::TileGroup;
using veyra::TileGroupId;

enum class Move { left, right, up, down, pageBack, pageForward };

// The tile index the selection moves to, from `current` (negative: nothing selected yet) among
// `count` tiles on pages of `columns` × `rows`, while `page` is shown.
// - Nothing selected: the first tile of the shown page, whatever the move.
// - Left and right step within a row; past a page's left or right edge they continue on the same row
//   of the neighbouring page (its nearest tile when that row is short), and stop at the first and last
//   page.
// - Up and down step within a column of the page and stop at its top and bottom row; down onto a
//   short last row takes that row's last tile.
// - Page back and forward keep the row and column on the neighbouring page (nearest tile).
// Returns −1 when there are no tiles.
long move(long current, Move direction, long count, int columns, int rows, long page);

// The page an index lies on.
long pageOf(long index, int columns, int rows);

// Keyboard movement between the rows of tiles above the grid (the recents band) and the grid below
// them. `rows` are the groups shown above the grid, top to bottom, each in its own row of cells (view
// coordinates); a row without tiles is not shown and is passed over. The grid's cells are on a strip
// scrolled by `scrollX`, `page` shown.
struct Target {
    long index = -1;
    TileGroupId group = mainGroup;
    friend bool operator==(const Target&, const Target&) = default;
};
// From `current` (an index in its group, negative: nothing selected): left and right go along a row;
// down from a row goes to the nearest tile of the next row, after the last row to the nearest tile of
// the shown page's first row; up goes back the same way, and from the top row nowhere. Ties go right
// on the way up and left on the way down, so down and up again come back to the same tiles. Every
// other move is `move` on the grid. An index of −1 means nowhere to go.
Target moveAmongGroups(Target current, Move direction, const GridMetrics& grid, long count,
    std::span<const TileGroup> rows, long page, double scrollX);

} // namespace veyra::GridNavigation
