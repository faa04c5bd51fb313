#pragma once
// What a point of the grid view is over: the one hit test behind clicks, drags, the tile menu, the
// delete badges, the page dots and the folder panel. Pure geometry in view points (origin at the top
// left, y downwards); any thread.

#include "core/geometry/grid_metrics.h"
#include "core/geometry/rect.h"
#include "core/grid/tile_group.h"

#include <functional>
#include <optional>
#include <vector>

namespace veyra {

// How far a press may travel and still be a click; further, a pressed tile lifts and follows the
// pointer. One distance for the grid, its drags and the recents band's pins.
inline constexpr double liftDistance = 6;

struct GridHit {
    enum class Area {
        none, // empty space outside any panel
        row, // a tile of a row above the grid (the recents band); `index` in the row of `group`
        grid, // a tile of the main grid (or of the open folder); `index` in the shown tiles
        badge, // the delete badge of the grid tile at `index`
        title, // the open folder's title
        dot, // the page dot of page `index`
        panel, // inside the open folder's panel, on no tile
    };
    Area area = Area::none;
    long index = -1;
    TileGroupId group = mainGroup; // the group of a tile hit

    bool operator==(const GridHit&) const = default;
};

// Everything the hit test looks at, as the last layout pass left it.
struct GridHitScene {
    GridMetrics metrics; // the main grid's (or the open folder's) cells, on the strip
    double scrollX = 0; // the strip's offset: the shown page's left edge
    long tileCount = 0;
    // A row of tiles above the grid (the recents band): its group, its cells in view coordinates and
    // how many tiles it shows.
    struct Row {
        TileGroupId group;
        GridMetrics metrics;
        long count = 0;
    };
    std::vector<Row> rows; // the rows that show, top to bottom
    std::vector<Rect> dots; // page dots, left to right
    Rect panel; // the open folder's panel; empty when none is open
    bool folderTitle = false; // the panel has a title that renames the folder
    // Whether the grid tile at an index shows a delete badge (edit mode); empty means none does.
    std::function<bool(long index)> badge;
};

// Badges first (they overlap their icons), then the rows' tiles, grid tiles (on the page under the point),
// the folder title, the page dots (grown by `dotSlop`) and the panel.
GridHit hitTest(const GridHitScene& scene, Point point, double dotSlop = 6);

} // namespace veyra
