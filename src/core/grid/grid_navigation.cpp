/*
 * Works out where a key takes the selection: by index arithmetic within the paged grid, and by
 * comparing the centres of cells between the grid and the rows above it. moveAmongGroups first
 * settles whether the selection is in a row or in the grid, and hands what stays in the grid to
 * move. An index of -1 stands for nothing selected on the way in and nowhere to go on the way out.
 * Sizes below 1 are raised to 1 before dividing, so a page never has zero slots.
 */
#include "core/grid/grid_navigation.h"

#include <algorithm>
#include <cmath>

namespace veyra::GridNavigation {

namespace {

struct Place {
    long page, row, column;
};

} // namespace

long pageOf(long index, int columns, int rows)
{
    const long slots = std::max(1L, static_cast<long>(std::max(columns, 1)) * std::max(rows, 1));
    return index < 0 ? 0 : index / slots;
}

long move(long current, Move direction, long count, int columns, int rows, long page)
{
    if (count <= 0)
        return -1;
    const long cols = std::max(columns, 1);
    const long slots = cols * std::max(rows, 1);
    const long lastPage = (count - 1) / slots;
    // An index past the end is treated like no selection. With 45 tiles, 20 slots and page 5 asked
    // for, the page is clamped to 2 and the result is tile 40.
    if (current < 0 || current >= count)
        return std::min(std::clamp(page, 0L, lastPage) * slots, count - 1);

    const Place at { current / slots, (current % slots) / cols, (current % slots) % cols };
    // Capping at the last tile turns an empty cell of a short last page into a valid index. With 5
    // columns, 4 rows and 45 tiles, page forward from 33 (page 1, row 2, column 3) asks for 40 +
    // 10 + 3 = 53 and gets 44.
    const auto index = [&](long p, long r, long c) { return std::min(p * slots + r * cols + c, count - 1); };

    switch (direction) {
    case Move::left:
        if (at.column > 0)
            return current - 1;
        return at.page > 0 ? index(at.page - 1, at.row, cols - 1) : current;
    case Move::right:
        // The second test matters on a short last row: its last tile has free columns to the right
        // but no next index, so the move falls to the page test below and stays put.
        if (at.column < cols - 1 && current + 1 < count)
            return current + 1;
        return at.page < lastPage ? index(at.page + 1, at.row, 0) : current;
    case Move::up:
        return at.row > 0 ? current - cols : current;
    case Move::down: {
        // Rows in use on this page, rounded up: 7 tiles in 5 columns give (7 + 4) / 5 = 2, so down
        // stops there even if the page has room for more rows.
        const long rowsOnPage = (std::min(count - at.page * slots, slots) + cols - 1) / cols;
        return at.row + 1 < rowsOnPage ? index(at.page, at.row + 1, at.column) : current;
    }
    case Move::pageBack:
        return at.page > 0 ? index(at.page - 1, at.row, at.column) : current;
    case Move::pageForward:
        return at.page < lastPage ? index(at.page + 1, at.row, at.column) : current;
    }
    return current;
}

namespace {

constexpr double tieSlop = 1e-6; // points: two cells this close to a column are equally near

// The tile of a row nearest to `x` (view coordinates); ties go right when `tiesRight`.
long nearestIn(const TileGroup& row, double x, bool tiesRight)
{
    // Tile 0 is taken without looking at the count, so the row must hold at least one tile.
    long nearest = 0;
    for (long i = 1; i < row.count(); ++i) {
        const double d = std::abs(row.metrics.cellFrame(i).midX() - x);
        const double best = std::abs(row.metrics.cellFrame(nearest).midX() - x);
        // Accepting an equal distance passes the choice on to the later tile, while asking for a
        // clear gain keeps the earlier one. With centres at 100 and 200 and x at 150, tiesRight
        // gives tile 1, otherwise tile 0.
        if (tiesRight ? d <= best + tieSlop : d < best - tieSlop)
            nearest = i;
    }
    return nearest;
}

// The shown row after (`step` 1) or before (−1) the row at `from`; −1 when there is none.
long nextShown(std::span<const TileGroup> rows, long from, long step)
{
    // The start may lie just outside the list: passing rows.size() with step -1 finds the lowest
    // shown row.
    for (long r = from + step; r >= 0 && r < static_cast<long>(rows.size()); r += step)
        if (rows[static_cast<std::size_t>(r)].isShown())
            return r;
    return -1;
}

// The tile of the shown page's first row nearest to `x` (view coordinates), ties left; −1 for none.
long nearestOnFirstRow(const GridMetrics& grid, long count, long page, double scrollX, double x)
{
    const long first = page * std::max(grid.slotsPerPage(), 1L);
    const long end = std::min<long>(first + grid.columns, count);
    long nearest = -1;
    // The loop does not run when the page starts past the last tile, which leaves -1. Cells are on
    // the strip, so scrollX is taken off before comparing with x.
    for (long i = first; i < end; ++i)
        if (nearest < 0
            || std::abs(grid.cellFrame(i).midX() - scrollX - x)
                < std::abs(grid.cellFrame(nearest).midX() - scrollX - x) - tieSlop)
            nearest = i;
    return nearest;
}

} // namespace

Target moveAmongGroups(Target current, Move direction, const GridMetrics& grid, long count,
    std::span<const TileGroup> rows, long page, double scrollX)
{
    const long slots = std::max(grid.slotsPerPage(), 1L);
    long at = -1;
    if (current.group != mainGroup)
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (rows[r].id == current.group)
                at = static_cast<long>(r);
    // A stale row index skips this block and becomes -1 for the grid below.
    if (at >= 0 && current.index >= 0 && current.index < rows[static_cast<std::size_t>(at)].count()) {
        const TileGroup& row = rows[static_cast<std::size_t>(at)];
        if (direction == Move::left || direction == Move::right)
            return { std::clamp(current.index + (direction == Move::right ? 1 : -1), 0L, row.count() - 1),
                row.id };
        if (direction != Move::down && direction != Move::up)
            return {};
        const double x = row.metrics.cellFrame(current.index).midX();
        const bool down = direction == Move::down;
        const long next = nextShown(rows, at, down ? 1 : -1);
        if (next >= 0) {
            const TileGroup& to = rows[static_cast<std::size_t>(next)];
            return { nearestIn(to, x, !down), to.id };
        }
        if (!down)
            return {};
        return { nearestOnFirstRow(grid, count, page, scrollX, x), mainGroup };
    }
    long index = current.group == mainGroup ? current.index : -1; // a row's tile that is not there any more
    // A selection left behind on another page restarts on the page shown.
    if (index >= 0 && pageOf(index, grid.columns, grid.rows) != page)
        index = -1;
    const long last = nextShown(rows, static_cast<long>(rows.size()), -1);
    // Only the page's top row leads up into the rows, so the index within the page must be below
    // the column count.
    if (direction == Move::up && index >= 0 && last >= 0 && (index % slots) < grid.columns) {
        const TileGroup& to = rows[static_cast<std::size_t>(last)];
        return { nearestIn(to, grid.cellFrame(index).midX() - scrollX, true), to.id };
    }
    // An index of -1 makes move pick the first tile of the shown page, whatever the direction.
    return { move(index, direction, count, grid.columns, grid.rows, page), mainGroup };
}

} // namespace veyra::GridNavigation
