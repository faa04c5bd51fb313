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
    if (current < 0 || current >= count)
        return std::min(std::clamp(page, 0L, lastPage) * slots, count - 1);

    const Place at { current / slots, (current % slots) / cols, (current % slots) % cols };
    const auto index = [&](long p, long r, long c) { return std::min(p * slots + r * cols + c, count - 1); };

    switch (direction) {
    case Move::left:
        if (at.column > 0)
            return current - 1;
        return at.page > 0 ? index(at.page - 1, at.row, cols - 1) : current;
    case Move::right:
        if (at.column < cols - 1 && current + 1 < count)
            return current + 1;
        return at.page < lastPage ? index(at.page + 1, at.row, 0) : current;
    case Move::up:
        return at.row > 0 ? current - cols : current;
    case Move::down: {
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

Target moveWithBand(long current, bool inBand, Move direction, const GridMetrics& grid, long count,
    const GridMetrics& band, long bandCount, long page, double scrollX)
{
    constexpr double tieSlop = 1e-6; // points: two cells this close to a column are equally near
    const long slots = std::max(grid.slotsPerPage(), 1L);
    if (inBand && current >= 0 && current < bandCount) {
        if (direction == Move::left || direction == Move::right)
            return { std::clamp(current + (direction == Move::right ? 1 : -1), 0L, bandCount - 1), true };
        if (direction != Move::down)
            return {};
        const double x = band.cellFrame(current).midX();
        const long first = page * slots;
        const long end = std::min<long>(first + grid.columns, count);
        long nearest = -1;
        for (long i = first; i < end; ++i)
            if (nearest < 0
                || std::abs(grid.cellFrame(i).midX() - scrollX - x)
                    < std::abs(grid.cellFrame(nearest).midX() - scrollX - x) - tieSlop)
                nearest = i;
        return { nearest, false };
    }
    if (inBand)
        current = -1; // a band tile that is not there any more
    // A selection left behind on another page restarts on the page shown.
    if (current >= 0 && pageOf(current, grid.columns, grid.rows) != page)
        current = -1;
    if (direction == Move::up && current >= 0 && bandCount > 0 && (current % slots) < grid.columns) {
        const double x = grid.cellFrame(current).midX() - scrollX;
        long nearest = 0;
        for (long i = 1; i < bandCount; ++i)
            if (std::abs(band.cellFrame(i).midX() - x)
                <= std::abs(band.cellFrame(nearest).midX() - x) + tieSlop)
                nearest = i;
        return { nearest, true };
    }
    return { move(current, direction, count, grid.columns, grid.rows, page), false };
}

} // namespace veyra::GridNavigation
