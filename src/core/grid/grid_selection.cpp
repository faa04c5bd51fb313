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
    band = false;
}

void GridSelection::select(const std::string& tileKey, bool inBand)
{
    selected = tileKey;
    band = inBand;
    highlight = true;
}

long GridSelection::gridIndex(const std::vector<Tile>& tiles) const
{
    return selected ? find(tiles, *selected) : -1;
}

long GridSelection::bandIndex(const std::vector<Tile>& bandTiles) const
{
    return selected && band ? find(bandTiles, *selected) : -1;
}

GridNavigation::Target GridSelection::arrow(GridNavigation::Move move, const std::vector<Tile>& tiles,
    const std::vector<Tile>& bandTiles, const GridMetrics& grid, const GridMetrics& bandMetrics, long page,
    double scrollX) const
{
    long current = highlight ? bandIndex(bandTiles) : -1;
    const bool fromBand = current >= 0;
    if (!fromBand && highlight)
        current = gridIndex(tiles);
    return GridNavigation::moveWithBand(current, fromBand, move, grid, static_cast<long>(tiles.size()),
        bandMetrics, static_cast<long>(bandTiles.size()), page, scrollX);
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
    if (GridNavigation::pageOf(to, grid.columns, grid.rows) == page)
        return { to, next };
    return { to, std::nullopt };
}

} // namespace veyra
