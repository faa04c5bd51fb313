#include "core/grid/grid_chrome.h"

#include <gtest/gtest.h>

using namespace veyra;
using namespace veyra::GridChrome;

TEST(GridChrome, FromBottomPutsTheTopAtHeightMinusYMinusHeight)
{
    EXPECT_EQ(fromBottom({ 5, 28, 9, 9 }, 800), (Rect { 5, 763, 9, 9 }));
    EXPECT_EQ(fromBottom({ 0, 0, 10, 800 }, 800), (Rect { 0, 0, 10, 800 }));
    // Converting twice gives the original back.
    const Rect r { 3, 40, 20, 7 };
    EXPECT_EQ(fromBottom(fromBottom(r, 300), 300), r);
}

TEST(GridChrome, NoDotsForASinglePage)
{
    EXPECT_TRUE(pageDots(0, { 1200, 800 }).empty());
    EXPECT_TRUE(pageDots(1, { 1200, 800 }).empty());
}

TEST(GridChrome, ThreeDotsMakeA49PointRowCentred28AboveTheBottom)
{
    EXPECT_EQ(dotRowWidth(3), 49);
    const auto dots = pageDots(3, { 1200, 800 });
    ASSERT_EQ(dots.size(), 3u);
    EXPECT_EQ(dots[0], (Rect { (1200 - 49) / 2.0, 800 - 28 - 9, 9, 9 }));
    EXPECT_EQ(dots[1].x - dots[0].x, 20);
    EXPECT_EQ(dots[2].maxX(), (1200 + 49) / 2.0);
}

TEST(GridChrome, DotsRiseIntoTheOpenPanelsBottomMargin)
{
    // Panel bottom at 600 in an 800 high view: the row's bottom is 8 above it.
    auto dots = pageDots(2, { 1000, 800 }, Rect { 100, 200, 800, 400 });
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[0].maxY(), 600 - 8);
    // A panel reaching near the bottom never pushes the row below its usual place.
    dots = pageDots(2, { 1000, 800 }, Rect { 100, 100, 800, 695 });
    EXPECT_EQ(dots[0].maxY(), 800 - 28);
    // A null panel is ignored.
    dots = pageDots(2, { 1000, 800 }, Rect {});
    EXPECT_EQ(dots[0].maxY(), 800 - 28);
}

TEST(GridChrome, RingAndBadgeAroundTheIcon)
{
    const Rect icon { 100, 50, 80, 80 };
    const Rect ring = ringFrame(icon);
    EXPECT_EQ(ring, (Rect { 94, 44, 92, 92 }));
    EXPECT_DOUBLE_EQ(ringRadius(ring), 0.225 * 92);
    // Over the upper left corner: 8 left of and 8 above the icon, bottom edge 14 below its top.
    const Rect badge = badgeFrame(icon);
    EXPECT_EQ(badge, (Rect { 92, 42, 22, 22 }));
    EXPECT_EQ(badge.maxY() - icon.minY(), 14);
}

TEST(GridChrome, EmptyLineSitsAcrossTheMiddle)
{
    EXPECT_EQ(emptyFrame({ 1200, 800 }), (Rect { 0, 400 - 16, 1200, 28 }));
}

TEST(GridChrome, RecentRowIsCentredAndFitsTheBand)
{
    const GridMetrics grid = GridMetrics::make({ 1440, 900 }, GridDensity::compact, recentBand);
    const GridMetrics band = recentMetrics(3, 1440, grid);
    EXPECT_EQ(band.columns, 3);
    EXPECT_EQ(band.rows, 1);
    const Rect first = band.cellFrame(0);
    const Rect last = band.cellFrame(2);
    EXPECT_DOUBLE_EQ(first.minX(), 1440 - last.maxX());
    EXPECT_LE(band.labelFrame(first).maxY(), recentBand);
    EXPECT_GE(band.iconFrame(first).minY(), recentCaptionFrame(1440).maxY());
    EXPECT_LE(band.iconSize, recentMaxIcon);
}
