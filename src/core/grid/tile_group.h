#pragma once
// The groups tiles are shown in: the main grid, and the rows of tiles above it (the recents band).
// One app can show in several groups under one key, so a shown tile is named by its group and its key.
// A row is a value: which group it is, its tiles and its cells; navigation and the hit test go over the
// rows they are given, so another row (favourites, new apps) is one more value, not another flag.
// Pure; any thread.

#include "core/geometry/grid_metrics.h"
#include "core/grid/tile.h"

#include <vector>

namespace veyra {

struct TileGroupId {
    int value = 0;
    friend bool operator==(TileGroupId, TileGroupId) = default;
};

inline constexpr TileGroupId mainGroup { 0 }; // the paged grid (or the open folder)
inline constexpr TileGroupId recentsGroup { 1 }; // the recents band

// A row of tiles above the grid as the last layout pass left it; its cells are in view coordinates
// and it shows while it has tiles.
struct TileGroup {
    TileGroupId id;
    std::vector<Tile> tiles;
    GridMetrics metrics;

    bool isShown() const { return !tiles.empty(); }
    long count() const { return static_cast<long>(tiles.size()); }
};

} // namespace veyra
