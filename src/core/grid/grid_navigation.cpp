#include "core/grid/grid_navigation.h"

#include <algorithm>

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

} // namespace veyra::GridNavigation
