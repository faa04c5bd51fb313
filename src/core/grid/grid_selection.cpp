/*
 * Keeps the selection as a tile key and the group it was chosen in, and looks its index up afresh
 * in the lists given to each call. It therefore follows its tile when the order changes, and reads
 * as -1 once the tile is gone. arrow and pageKey only compute a result and change no state; both
 * act as if nothing were selected while the highlight is off.
 */
#include "core/grid/grid_selection.h"

namespace veyra {

namespace {

long find(const std::vector<Tile>& tiles, const std::string& key)
{
    for (std::size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].key == key)
            return static_cast<long>(i);
    return -1;
}

} // namespace

void GridSelection::clear()
{
    forget();
    highlight = false;
}

void GridSelection::forget()
{
    selected.reset();
    selectedGroup = mainGroup;
}

void GridSelection::select(const std::string& tileKey, TileGroupId inGroup)
{
    selected = tileKey;
    selectedGroup = inGroup;
    highlight = true;
}

long GridSelection::gridIndex(const std::vector<Tile>& tiles) const
{
    return selected ? find(tiles, *selected) : -1;
}

long GridSelection::indexIn(const TileGroup& row) const
{
    return selected && selectedGroup == row.id ? find(row.tiles, *selected) : -1;
}

GridNavigation::Target GridSelection::arrow(GridNavigation::Move move, const std::vector<Tile>& tiles,
    std::span<const TileGroup> rows, const GridMetrics& grid, long page, double scrollX) const
{
    GridNavigation::Target current;
    if (highlight) {
        current = { gridIndex(tiles), mainGroup };
        // A row overrides the grid index found above, because the same key can be in both lists;
        // indexIn answers only for the row of the selected group.
        for (const TileGroup& row : rows)
            if (const long i = indexIn(row); i >= 0)
                current = { i, row.id };
    }
    return GridNavigation::moveAmongGroups(
        current, move, grid, static_cast<long>(tiles.size()), rows, page, scrollX);
}

GridSelection::PageStep GridSelection::pageKey(
    bool forward, const std::vector<Tile>& tiles, const GridMetrics& grid, long page) const
{
    const long next = page + (forward ? 1 : -1);
    const long current = highlight ? gridIndex(tiles) : -1;
    if (current < 0 || GridNavigation::pageOf(current, grid.columns, grid.rows) != page)
        return { -1, next };
    using GridNavigation::Move;
    const long to = GridNavigation::move(current, forward ? Move::pageForward : Move::pageBack,
        static_cast<long>(tiles.size()), grid.columns, grid.rows, page);
    // move stays put at the first and last page, so the page is unchanged there. On page 0, Page
    // Up returns the same tile with turnTo -1, which the caller has to clamp.
    if (GridNavigation::pageOf(to, grid.columns, grid.rows) == page)
        return { to, next };
    return { to, std::nullopt };
}

} // namespace veyra
