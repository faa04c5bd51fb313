#include "core/geometry/grid_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace veyra {

namespace {

struct DensityRow {
    int minColumns, maxColumns;
    int minRows, maxRows;
    double minCellWidth, minCellHeight;
    double iconOfWidth, iconOfHeight;
    double maxIcon;
    double insetX;
};

constexpr DensityRow compactRow { 6, 9, 4, 6, 132, 152, 0.74, 0.62, 112, 40 };
constexpr DensityRow standardRow { 5, 7, 3, 5, 168, 184, 0.78, 0.66, 140, 56 };
constexpr DensityRow spaciousRow { 4, 6, 3, 4, 210, 220, 0.82, 0.70, 168, 72 };

// Root grid: room above the first row and below the last (the page dots).
constexpr double topMargin = 24;
constexpr double bottomMargin = 64;

// Folder panel.
constexpr double folderCellWidth = 128;
constexpr double folderCellHeight = 148;
constexpr double folderIcon = 100;
constexpr double folderMinCellWidth = 88;
constexpr double folderMinCellHeight = 108;
constexpr double folderMinIcon = 72;
constexpr double folderSidePadding = 56; // both sides together
constexpr double folderTitleHeight = 58;
constexpr double folderBottomPadding = 24;
constexpr double folderMaxWidthOfPage = 0.62;
constexpr double folderMaxHeightOfPage = 0.5;
constexpr double folderMinWidth = 300;
constexpr double folderMinHeight = 220;
constexpr double folderLift = 12; // the panel sits this much above the page's centre
constexpr long folderMaxColumns = 5;

// Cell contents.
constexpr double iconTop = 10;
constexpr double labelGap = 10;
constexpr double labelSideInset = 6;
constexpr double labelHeight = 16;

const DensityRow& rowFor(GridDensity density)
{
    switch (density) {
    case GridDensity::standard:
        return standardRow;
    case GridDensity::spacious:
        return spaciousRow;
    default:
        return compactRow;
    }
}

// How many cells of at least `minExtent` fit in `available`, kept within the table's range. The
// quotient is clamped as a real first so that huge pages cannot overflow the conversion, and a
// quotient that is not a number (a caller that broke the finite-size contract) gives the least.
int fitCount(double available, double minExtent, int least, int most)
{
    const double fitting = std::floor(available / minExtent);
    if (!(fitting >= least))
        return least;
    return static_cast<int>(std::min(fitting, static_cast<double>(most)));
}

// Floor division and remainder, so that negative indexes fall on the pages to the left.
long floorDiv(long a, long b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Ceiling division of a non-negative count by a positive one, without the overflow of a + b - 1.
long ceilDiv(long a, long b)
{
    return a / b + (a % b != 0);
}

} // namespace

GridMetrics GridMetrics::make(Size pageSize, GridDensity density, double extraTop)
{
    const DensityRow& row = rowFor(resolvedDensity(pageSize, density));
    GridMetrics m;
    m.pageSize = pageSize;
    m.insetX = row.insetX;
    m.insetTop = std::max(extraTop, 0.0) + topMargin;
    const double availableWidth = std::max(pageSize.width - 2 * row.insetX, 1.0);
    const double availableHeight = std::max(pageSize.height - m.insetTop - bottomMargin, 1.0);
    m.columns = fitCount(availableWidth, row.minCellWidth, row.minColumns, row.maxColumns);
    m.rows = fitCount(availableHeight, row.minCellHeight, row.minRows, row.maxRows);
    m.cellSize = { availableWidth / m.columns, availableHeight / m.rows };
    m.iconSize = std::min(
        std::floor(std::min(m.cellSize.width * row.iconOfWidth, m.cellSize.height * row.iconOfHeight)),
        row.maxIcon);
    // Rows are never fewer than the density's least, so on a small page (960 x 540 points, a 1080p
    // screen at scale 2, with the recents band) cells can be lower than an icon, its gap and its title:
    // the icon gives way, so the title never runs into the icon of the row below.
    const double contentRoom = std::floor(m.cellSize.height - iconTop - labelGap - labelHeight);
    m.iconSize = std::max(std::min(m.iconSize, contentRoom), 0.0);
    return m;
}

std::pair<GridMetrics, Rect> GridMetrics::makeFolder(long itemCount, Size pageSize)
{
    const long n = std::max(itemCount, 1L);
    long columns;
    if (n < 4)
        columns = n;
    else if (n <= 6)
        columns = 3;
    else if (n <= 12)
        columns = 4;
    else
        columns = std::min(static_cast<long>(std::ceil(std::sqrt(static_cast<double>(n)))), folderMaxColumns);
    const long rows = std::max(ceilDiv(n, columns), 1L);

    const double naturalWidth = folderCellWidth * columns + folderSidePadding;
    const double naturalHeight = folderCellHeight * rows + folderTitleHeight + folderBottomPadding;
    const double largestWidth = std::max(pageSize.width * folderMaxWidthOfPage, folderMinWidth);
    const double largestHeight = std::max(pageSize.height * folderMaxHeightOfPage, folderMinHeight);

    GridMetrics m;
    m.columns = static_cast<int>(columns);
    m.rows = static_cast<int>(std::min(rows, static_cast<long>(INT32_MAX)));
    m.pageSize = pageSize;
    if (naturalWidth <= largestWidth && naturalHeight <= largestHeight) {
        m.cellSize = { folderCellWidth, folderCellHeight };
        m.iconSize = folderIcon;
    } else {
        const double s = std::min({ 1.0, largestWidth / naturalWidth, largestHeight / naturalHeight });
        m.cellSize = { std::max(std::floor(folderCellWidth * s), folderMinCellWidth),
            std::max(std::floor(folderCellHeight * s), folderMinCellHeight) };
        m.iconSize = std::max(std::floor(folderIcon * s), folderMinIcon);
    }

    const double panelHeight
        = std::max(m.cellSize.height * static_cast<double>(rows) + folderTitleHeight + folderBottomPadding,
            folderMinHeight);
    const double panelWidth
        = std::max(static_cast<double>(columns) * m.cellSize.width + folderSidePadding, folderMinWidth);
    const double panelY = std::max((pageSize.height - panelHeight) / 2 - folderLift, topMargin);
    const double panelX = (pageSize.width - panelWidth) / 2;
    m.insetX = panelX + (panelWidth - static_cast<double>(columns) * m.cellSize.width) / 2;
    m.insetTop = panelY + folderTitleHeight;
    return { m, Rect { panelX, panelY, panelWidth, panelHeight } };
}

Rect GridMetrics::cellFrame(long index) const
{
    const long perPage = std::max(slotsPerPage(), 1L);
    const long page = floorDiv(index, perPage);
    const long r = index - page * perPage;
    const long perRow = std::max(columns, 1);
    return { static_cast<double>(page) * pageSize.width + insetX
            + static_cast<double>(r % perRow) * cellSize.width,
        static_cast<double>(r / perRow) * cellSize.height + insetTop, cellSize.width, cellSize.height };
}

Rect GridMetrics::iconFrame(const Rect& cell) const
{
    return { cell.minX() + (cell.width - iconSize) / 2, cell.minY() + iconTop, iconSize, iconSize };
}

Rect GridMetrics::labelFrame(const Rect& cell) const
{
    const Rect icon = iconFrame(cell);
    return { cell.minX() + labelSideInset, icon.maxY() + labelGap, cell.width - 2 * labelSideInset,
        labelHeight };
}

long GridMetrics::pageCount(long itemCount) const
{
    const long perPage = std::max(slotsPerPage(), 1L);
    const long items = std::max(itemCount, 0L);
    return std::max(ceilDiv(items, perPage), 1L);
}

} // namespace veyra
