/*
 * Pins down the arithmetic that turns a page size into a grid and the grid into frames.
 * resolvedDensity() picks a density from the page's area, make() derives columns, rows, cell and
 * icon sizes from it, and cellFrame(), iconFrame() and labelFrame() place single items.
 * makeFolder() does the same for a folder and also returns its panel. Most expected values are
 * worked out by hand for a 1440 x 900 page; other tests feed empty, negative, NaN or huge input,
 * which has to give finite, usable grids.
 */
#include "core/geometry/grid_metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace veyra;

namespace {

TEST(GridDensity, AutomaticStepsUpByArea)
{
    struct Case {
        Size page;
        GridDensity expected;
    };
    // The steps are at 1,600,000 and 2,800,000 square points, and a page exactly on one belongs to
    // the larger density. 1999 x 1400 is 2,798,600, just below the second.
    const Case cases[] = {
        { { 1440, 900 }, GridDensity::compact }, { { 1999, 800 }, GridDensity::compact }, // 1,599,200
        { { 2000, 800 }, GridDensity::standard }, // 1,600,000
        { { 1999, 1400 }, GridDensity::standard }, { { 2000, 1400 }, GridDensity::spacious }, // 2,800,000
        { { 0, 0 }, GridDensity::compact },
        { { -500, 5000 }, GridDensity::compact }, // the negative side counts as one point
        { { std::nan(""), 1000 }, GridDensity::compact }, // a NaN side counts as one point too
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolvedDensity(c.page, GridDensity::automatic), c.expected)
            << c.page.width << " x " << c.page.height;
}

TEST(GridDensity, ExplicitPreferenceIsKept)
{
    // By area a 1 x 1 page would be compact, so the other two show that the page isn't consulted.
    for (auto density : { GridDensity::compact, GridDensity::standard, GridDensity::spacious })
        EXPECT_EQ(resolvedDensity({ 1, 1 }, density), density);
}

TEST(GridMetrics, WorkedExample)
{
    const auto m = GridMetrics::make({ 1440, 900 }, GridDensity::automatic, 0);
    EXPECT_EQ(m.columns, 9);
    EXPECT_EQ(m.rows, 5);
    // Across, 1440 less 40 on either side leaves 1360, and 1360 / 9 = 151.1. Down, 900 less 24
    // above and 64 below leaves 812, and 812 / 5 = 162.4.
    EXPECT_NEAR(m.cellSize.width, 151.1, 0.05);
    EXPECT_NEAR(m.cellSize.height, 162.4, 0.05);
    EXPECT_EQ(m.iconSize, 100);
    EXPECT_EQ(m.insetX, 40);
    EXPECT_EQ(m.insetTop, 24);
    EXPECT_EQ(m.pageSize, (Size { 1440, 900 }));
    EXPECT_EQ(m.slotsPerPage(), 45);
}

TEST(GridMetrics, ExtraTopShrinksRowsAndNegativeCountsAsZero)
{
    const auto banded = GridMetrics::make({ 1440, 900 }, GridDensity::compact, 200);
    // The extra 200 is added to the top inset of 24. That leaves 900 - 224 - 64 = 612 for the
    // rows, and 612 / 4 = 153 for each.
    EXPECT_EQ(banded.insetTop, 224);
    EXPECT_EQ(banded.rows, 4); // 612 / 152 = 4.0
    EXPECT_NEAR(banded.cellSize.height, 153, 1e-9);
    EXPECT_EQ(GridMetrics::make({ 1440, 900 }, GridDensity::compact, -50),
        GridMetrics::make({ 1440, 900 }, GridDensity::compact, 0));
}

TEST(GridMetrics, ColumnsAndRowsStayWithinTheDensityRange)
{
    struct Case {
        Size page;
        GridDensity density;
        int columns, rows;
        double iconSize;
    };
    // Pages this large run into the upper bounds: the columns, rows and icon stop growing and the
    // cells take up the rest. 2560 x 1440 is 3,686,400 square points, so automatic gives the same
    // as spacious.
    const Case cases[] = {
        { { 5000, 3000 }, GridDensity::compact, 9, 6, 112 },
        { { 5000, 3000 }, GridDensity::standard, 7, 5, 140 },
        { { 5000, 3000 }, GridDensity::spacious, 6, 4, 168 },
        { { 2560, 1440 }, GridDensity::automatic, 6, 4, 168 }, // spacious
    };
    for (const auto& c : cases) {
        const auto m = GridMetrics::make(c.page, c.density);
        EXPECT_EQ(m.columns, c.columns);
        EXPECT_EQ(m.rows, c.rows);
        EXPECT_EQ(m.iconSize, c.iconSize);
    }
}

TEST(GridMetrics, TinyAndDegeneratePagesGiveTheMinimumGrid)
{
    for (Size page : { Size { 1, 1 }, Size { 0, 0 }, Size { -100, -100 } }) {
        const auto m = GridMetrics::make(page, GridDensity::automatic);
        // The compact minimum of 6 x 4 holds 24 items, so the 25th opens a second page.
        EXPECT_EQ(m.columns, 6);
        EXPECT_EQ(m.rows, 4);
        EXPECT_GT(m.cellSize.width, 0);
        EXPECT_GT(m.cellSize.height, 0);
        EXPECT_GE(m.iconSize, 0);
        EXPECT_FALSE(std::isnan(m.cellFrame(7).x));
        EXPECT_EQ(m.pageCount(25), 2);
    }
}

TEST(GridMetrics, CellFramesRunAlongRowsThenPages)
{
    const auto m = GridMetrics::make({ 1440, 900 }, GridDensity::automatic);
    const Rect first = m.cellFrame(0);
    EXPECT_EQ(first.x, 40);
    EXPECT_EQ(first.y, 24);
    EXPECT_EQ(first.size(), m.cellSize);

    // With nine columns, index 9 is the first to wrap.
    const Rect tenth = m.cellFrame(9); // second row, first column
    EXPECT_EQ(tenth.x, 40);
    EXPECT_DOUBLE_EQ(tenth.y, 24 + m.cellSize.height);

    // Pages lie side by side, one page width apart, in a single coordinate space; the row starts
    // again at the top.
    const Rect nextPage = m.cellFrame(m.slotsPerPage());
    EXPECT_DOUBLE_EQ(nextPage.x, first.x + 1440);
    EXPECT_EQ(nextPage.y, first.y);

    const Rect last = m.cellFrame(m.slotsPerPage() - 1);
    EXPECT_NEAR(last.maxX(), 1400, 1e-9);
    EXPECT_NEAR(last.maxY(), 900 - 64, 1e-9);

    // The page index has to round down, not towards zero: -1 / 45 would give page 0, while the
    // cell belongs to slot 44 of page -1.
    const Rect beforeFirst = m.cellFrame(-1); // last cell of the page to the left
    EXPECT_DOUBLE_EQ(beforeFirst.x, last.x - 1440);
    EXPECT_DOUBLE_EQ(beforeFirst.y, last.y);
}

TEST(GridMetrics, IconAndLabelFrames)
{
    const auto m = GridMetrics::make({ 1440, 900 }, GridDensity::automatic);
    const Rect cell { 100, 50, 150, 160 };
    // The icon is centred across, 100 + (150 - 100) / 2 = 125, and starts 10 below the cell's top.
    // The label starts 10 below the icon, at 160 + 10 = 170, and is 6 narrower than the cell on
    // each side.
    EXPECT_EQ(m.iconFrame(cell), (Rect { 125, 60, 100, 100 }));
    EXPECT_EQ(m.labelFrame(cell), (Rect { 106, 170, 138, 16 }));
}

TEST(GridMetrics, PageCount)
{
    const auto m = GridMetrics::make({ 1440, 900 }, GridDensity::automatic);
    struct Case {
        long items, pages;
    };
    // An empty or negative count still gives one page. The largest long checks that the rounding
    // up doesn't overflow, as adding 44 before the division would; it is no multiple of 45, hence
    // the + 1.
    const Case cases[] = {
        { 0, 1 },
        { -3, 1 },
        { 1, 1 },
        { 45, 1 },
        { 46, 2 },
        { 90, 2 },
        { 91, 3 },
        { std::numeric_limits<long>::max(), std::numeric_limits<long>::max() / 45 + 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.pageCount(c.items), c.pages) << c.items;
}

TEST(GridMetrics, EqualityComparesEveryField)
{
    const auto a = GridMetrics::make({ 1440, 900 }, GridDensity::automatic);
    // Automatic resolves to compact on this page, and the result doesn't remember which of the two
    // was asked for.
    EXPECT_EQ(a, GridMetrics::make({ 1440, 900 }, GridDensity::compact));
    auto b = a;
    b.insetTop += 1;
    EXPECT_NE(a, b);
    b = a;
    b.pageSize.height = 901; // same grid, different page: still a relayout
    EXPECT_NE(a, b);
}

TEST(FolderMetrics, ColumnsAndRowsByItemCount)
{
    struct Case {
        long items;
        int columns, rows;
    };
    // The rows are the items divided by the columns, rounded up: 13 over 4 gives 4, 26 over 5
    // gives 6. An empty folder still gets one cell.
    const Case cases[] = {
        { 0, 1, 1 },
        { 1, 1, 1 },
        { 3, 3, 1 },
        { 4, 3, 2 },
        { 6, 3, 2 },
        { 7, 4, 2 },
        { 12, 4, 3 },
        { 13, 4, 4 },
        { 26, 5, 6 },
        { 40, 5, 8 },
    };
    for (const auto& c : cases) {
        const auto m = GridMetrics::makeFolder(c.items, { 3000, 3000 }).first;
        EXPECT_EQ(m.columns, c.columns) << c.items;
        EXPECT_EQ(m.rows, c.rows) << c.items;
    }
}

TEST(FolderMetrics, NaturalPanelIsCentred)
{
    const auto [m, panel] = GridMetrics::makeFolder(6, { 1440, 900 });
    // The panel adds 56 to the cells' width and 82 to their height: 3 * 128 + 56 = 440 and 2 * 148
    // + 82 = 378. Its top is (900 - 378) / 2 - 12 = 249. The cells begin 28 to the right of the
    // panel's edge and 58 below its top, which gives 528 and 307.
    EXPECT_EQ(m.cellSize, (Size { 128, 148 }));
    EXPECT_EQ(m.iconSize, 100);
    // 3 x 2 cells: 440 x 378, nudged 12 points up from the centre.
    EXPECT_EQ(panel, (Rect { 500, 249, 440, 378 }));
    EXPECT_EQ(m.insetX, 528);
    EXPECT_EQ(m.insetTop, 307);
    EXPECT_EQ(m.pageSize, (Size { 1440, 900 }));
    EXPECT_EQ(m.cellFrame(0), (Rect { 528, 307, 128, 148 }));
}

TEST(FolderMetrics, OneItemKeepsTheMinimumPanel)
{
    const auto [m, panel] = GridMetrics::makeFolder(1, { 1440, 900 });
    // One cell would need 128 + 56 = 184, so the minimum of 300 applies and the cell is centred in
    // it. The height of 148 + 82 = 230 is the natural one.
    EXPECT_EQ(panel.width, 300);
    EXPECT_EQ(panel.height, 230);
    EXPECT_EQ(m.insetX, panel.x + (300 - 128) / 2.0);
}

TEST(FolderMetrics, SmallPageScalesDownToTheFloors)
{
    const auto [m, panel] = GridMetrics::makeFolder(12, { 600, 400 });
    // Natural 568 x 526 against at most 372 x 220: s = 220 / 526.
    EXPECT_EQ(m.cellSize, (Size { 88, 108 }));
    // At s = 0.418 the cell would be 53 x 61 and the icon 41, so the floors of 88 x 108 and 72
    // take over. The panel becomes 406 high, more than the page, and centring it would give a
    // negative top; the 24 replaces that.
    EXPECT_EQ(m.iconSize, 72);
    EXPECT_EQ(panel.height, 108 * 3 + 82);
    EXPECT_EQ(panel.width, 4 * 88 + 56);
    EXPECT_EQ(panel.y, 24); // would be above the top margin otherwise

    const auto mild = GridMetrics::makeFolder(12, { 1000, 1000 }).first;
    // Natural 568 x 526 against 620 x 500: s = 500 / 526.
    EXPECT_EQ(mild.cellSize, (Size { 121, 140 }));
    // Here s = 0.951 stays above the floors and the results are rounded down: 128 becomes 121, 148
    // becomes 140 and 100 becomes 95.
    EXPECT_EQ(mild.iconSize, 95);
}

TEST(FolderMetrics, DegeneratePagesStayFinite)
{
    for (Size page : { Size { 0, 0 }, Size { -800, -600 } }) {
        const auto [m, panel] = GridMetrics::makeFolder(40, page);
        // There is no room at all, so the cells rest on their floors and the panel is larger than
        // the page.
        EXPECT_EQ(m.cellSize, (Size { 88, 108 }));
        EXPECT_TRUE(std::isfinite(panel.x) && std::isfinite(panel.y));
        EXPECT_GE(panel.width, 300);
        EXPECT_GE(panel.height, 220);
    }
}

TEST(FolderMetrics, HugeItemCountsStayFinite)
{
    const auto [m, panel] = GridMetrics::makeFolder(std::numeric_limits<long>::max(), { 1440, 900 });
    EXPECT_EQ(m.columns, 5);
    EXPECT_GT(m.rows, 0);
    EXPECT_TRUE(std::isfinite(panel.height));
    // For one item or more, 1 + (n - 1) / slots is the division rounded up, without a sum that
    // could pass the largest long.
    EXPECT_EQ(m.pageCount(std::numeric_limits<long>::max()),
        1 + (std::numeric_limits<long>::max() - 1) / m.slotsPerPage());
}

TEST(GridMetrics, HugePagesKeepTheMaximumGrid)
{
    const auto m = GridMetrics::make({ 1e12, 1e12 }, GridDensity::automatic, 1e11);
    EXPECT_EQ(m.columns, 6);
    EXPECT_EQ(m.rows, 4);
    EXPECT_EQ(m.iconSize, 168);
    EXPECT_TRUE(std::isfinite(m.cellFrame(1000).x));
}

TEST(Rect, EdgesAndContainment)
{
    const Rect r { 10, 20, 30, 40 };
    EXPECT_EQ(r.maxX(), 40);
    EXPECT_EQ(r.midY(), 40);
    // The left and top edges belong to the rectangle, the right and bottom ones don't, so a point
    // on the border of two cells is in exactly one. It follows that a rectangle of width 0
    // contains nothing. A NaN fails every comparison and is outside too.
    EXPECT_TRUE(r.contains({ 10, 20 }));
    EXPECT_FALSE(r.contains({ 40, 30 })); // right edge belongs to the neighbour
    EXPECT_FALSE(r.contains({ 20, 60 }));
    EXPECT_FALSE((Rect { 0, 0, 0, 10 }).contains({ 0, 5 }));
    EXPECT_FALSE(r.contains({ std::nan(""), 30 }));
    // grown() moves each side out, so 6 adds 12 to the width and the height; inset() moves them
    // in, by 5 across and 10 down.
    EXPECT_EQ(r.grown(6), (Rect { 4, 14, 42, 52 }));
    EXPECT_EQ(r.inset(5, 10), (Rect { 15, 30, 20, 20 }));
}

} // namespace

TEST(GridMetrics, IconGapAndTitleStayInsideTheCellAtEveryPageSize)
{
    // Logical pages of common screens at scale 1, 1.25, 1.5 and 2 (960 × 540 is 1080p at scale 2),
    // with and without the recents band above the grid.
    const Size pages[] = { { 960, 540 }, { 1024, 600 }, { 800, 600 }, { 1280, 720 }, { 1280, 800 },
        { 1366, 768 }, { 1440, 900 }, { 1536, 864 }, { 1920, 1080 }, { 1920, 1200 }, { 2560, 1440 },
        { 3840, 2160 }, { 1080, 1920 } };
    const GridDensity densities[]
        = { GridDensity::automatic, GridDensity::compact, GridDensity::standard, GridDensity::spacious };
    for (const Size page : pages) {
        for (const GridDensity density : densities) {
            for (const double band : { 0.0, 152.0 }) {
                const auto m = GridMetrics::make(page, density, band);
                // Names the page, density and band in every failure below, since the checks
                // themselves print bare numbers.
                SCOPED_TRACE(::testing::Message() << page.width << " x " << page.height << " density "
                                                  << static_cast<int>(density) << " band " << band);
                EXPECT_GE(m.iconSize, 32);
                // Samples the first cell, the end of the first row and the start of the last row.
                // Adding a column count to an index in any row but the last stays on the same
                // page, so the comparison with the row below is sound.
                for (long i : { 0L, static_cast<long>(m.columns) - 1, m.slotsPerPage() - m.columns }) {
                    const Rect cell = m.cellFrame(i);
                    const Rect icon = m.iconFrame(cell);
                    const Rect label = m.labelFrame(cell);
                    EXPECT_GE(icon.minX(), cell.minX());
                    EXPECT_LE(icon.maxX(), cell.maxX());
                    EXPECT_GE(icon.minY(), cell.minY());
                    EXPECT_GT(label.minY(), icon.maxY());
                    // The small tolerance absorbs rounding where a title ends exactly on the
                    // cell's lower edge.
                    EXPECT_LE(label.maxY(), cell.maxY() + 1e-9);
                    // The title ends above the icon of the row below (the last row has none).
                    if (i / m.columns < m.rows - 1) {
                        EXPECT_LT(label.maxY(), m.iconFrame(m.cellFrame(i + m.columns)).minY());
                    }
                }
            }
        }
    }
}

TEST(GridMetrics, OnlyCrampedCellsShrinkTheIcon)
{
    // Where the table's icon fits, it is kept (the 1440 × 900 example keeps its 100).
    EXPECT_EQ(GridMetrics::make({ 1440, 900 }, GridDensity::automatic).iconSize, 100);
    // 960 × 540 with the recents band: four compact rows of 75 points leave 39 for the icon.
    const auto cramped = GridMetrics::make({ 960, 540 }, GridDensity::compact, 152);
    // 540 less the top inset of 24, the band of 152 and the 64 below leaves 300, or 75 for each of
    // four rows. Of those, 10 above the icon, 10 between icon and title and 16 for the title leave
    // 39.
    EXPECT_EQ(cramped.rows, 4);
    EXPECT_NEAR(cramped.cellSize.height, 75, 1e-9);
    EXPECT_EQ(cramped.iconSize, 39);
}
