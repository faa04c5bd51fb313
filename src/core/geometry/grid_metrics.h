#pragma once
// Geometry of the icon grid: columns and rows of a page, cell and icon sizes, and where each cell lies
// on the horizontal strip of pages (page k starts k page widths to the right of the first). Pure values;
// any thread. Sizes must be finite (callers clamp infinite or NaN page sizes first); zero and negative
// sizes are allowed and give the smallest grid of the density.

#include "core/geometry/grid_density.h"
#include "core/geometry/rect.h"

#include <utility>

namespace veyra {

struct GridMetrics {
    int columns = 1;
    int rows = 1;
    Size pageSize;
    Size cellSize;
    double iconSize = 0;
    double insetX = 0; // from a page's left edge to its first column
    double insetTop = 0; // from the top to the first row

    // The root grid for a page of this size; `extraTop` is room the caller keeps free above the grid
    // (the recents band), counted as zero when negative.
    static GridMetrics make(Size pageSize, GridDensity density, double extraTop = 0);

    // An open folder's panel holding `itemCount` apps (at least one cell), centred on the page: the
    // metrics of its cells and the panel's rectangle.
    static std::pair<GridMetrics, Rect> makeFolder(long itemCount, Size pageSize);

    long slotsPerPage() const { return static_cast<long>(columns) * rows; }

    // The cell of the item at `index` in the whole list, pages laid side by side. A negative index
    // lands on the pages left of the first.
    Rect cellFrame(long index) const;
    // The square icon, centred horizontally near the top of the cell.
    Rect iconFrame(const Rect& cell) const;
    // The one-line title below the icon.
    Rect labelFrame(const Rect& cell) const;
    // Pages needed for `itemCount` items; an empty grid still has one page.
    long pageCount(long itemCount) const;

    friend bool operator==(const GridMetrics&, const GridMetrics&) = default;
};

} // namespace veyra
