/*
 * Checks the folder composite at three levels: the geometry numbers alone, the bitmap that
 * FolderComposite::draw paints from a geometry and a list of member images, and the same drawing
 * reached through IconRaster. The member tests take their sample points from the geometry the
 * drawing uses, so it is the geometry tests that pin the absolute numbers. Only the last two tests
 * need a rasterizer, and none needs the event loop.
 */
#include "fake_render.h"
#include "ui/icons/folder_composite.h"
#include "ui/icons/icon_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace veyra {
namespace {

constexpr double tolerance = 1e-9;
const QColor memberColors[] = { Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta,
    QColor(255, 128, 0), QColor(128, 0, 255), QColor(0, 128, 128) };

// The lengths scale with the edge, 160 points * 2.0 = 320 pixels, and a cell is what is left once
// margins and gaps are taken off: (320 - 2 * 44.8 - 14.4) / 2 = 108 for two columns, (320 - 2 *
// 44.8 - 2 * 14.4) / 3 = 67.2 for three.
TEST(FolderCompositeGeometry, WorkedSizesAtScaleTwo)
{
    struct Case {
        int members;
        int columns;
        double cell;
    };
    // The step from four members to five is where the grid goes from two columns to three. An
    // empty folder still gets two, and twelve members do not add a fourth.
    for (const Case c : { Case { 0, 2, 108 }, Case { 1, 2, 108 }, Case { 4, 2, 108 }, Case { 5, 3, 67.2 },
             Case { 9, 3, 67.2 }, Case { 12, 3, 67.2 } }) {
        SCOPED_TRACE(c.members);
        const auto g = FolderCompositeGeometry::make(IconRaster::pointSize, 2.0, c.members);
        EXPECT_EQ(g.edgePixels, 320);
        EXPECT_NEAR(g.inset, 6.4, tolerance);
        EXPECT_NEAR(g.cornerRadius, 72, tolerance);
        EXPECT_NEAR(g.lineWidth, 3.2, tolerance);
        EXPECT_NEAR(g.margin, 44.8, tolerance);
        EXPECT_NEAR(g.gap, 14.4, tolerance);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_NEAR(g.cell, c.cell, tolerance);
    }
}

TEST(FolderCompositeGeometry, CellsFillInReadingOrder)
{
    const auto three = FolderCompositeGeometry::make(IconRaster::pointSize, 2.0, 9);
    EXPECT_NEAR(three.cellLeft(0), 44.8, tolerance);
    EXPECT_NEAR(three.cellTop(0), 44.8, tolerance);
    // Index 2 ends the first row at 44.8 + 2 * 81.6 = 208; index 3 wraps to the left margin, one
    // row down at 126.4.
    EXPECT_NEAR(three.cellLeft(2), 44.8 + 2 * (67.2 + 14.4), tolerance);
    EXPECT_NEAR(three.cellTop(2), 44.8, tolerance);
    EXPECT_NEAR(three.cellLeft(3), 44.8, tolerance);
    EXPECT_NEAR(three.cellTop(3), 44.8 + 67.2 + 14.4, tolerance);
    const auto two = FolderCompositeGeometry::make(IconRaster::pointSize, 2.0, 4);
    EXPECT_NEAR(two.cellLeft(3), 44.8 + 108 + 14.4, tolerance);
    EXPECT_NEAR(two.cellTop(3), 44.8 + 108 + 14.4, tolerance);
}

TEST(FolderCompositeGeometry, EdgeRoundsHalvesAwayFromZeroAndIsAtLeastOne)
{
    struct Case {
        double scale;
        int edge;
        double line;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A scale of 2.5 / 160 gives an edge of exactly 2.5, which must become 3 where rounding to
    // even would give 2. Zero, negative and NaN scales all end at one pixel. The line is a
    // hundredth of the edge but not thinner than 1: an edge of 40 would give 0.4.
    for (const Case c : { Case { 1.0, 160, 1.6 }, Case { 0.5 / 160, 1, 1 }, Case { 2.5 / 160, 3, 1 },
             Case { 0.25, 40, 1 }, Case { 0, 1, 1 }, Case { -3, 1, 1 }, Case { nan, 1, 1 } }) {
        SCOPED_TRACE(c.scale);
        const auto g = FolderCompositeGeometry::make(IconRaster::pointSize, c.scale, 1);
        EXPECT_EQ(g.edgePixels, c.edge);
        EXPECT_NEAR(g.lineWidth, c.line, tolerance);
    }
}

QColor pixel(const QImage& image, double x, double y)
{
    // Truncation picks the pixel that contains the point: 45.8 reads pixel 45.
    return image.pixelColor(int(x), int(y));
}

QImage compositeOf(int members)
{
    std::vector<QImage> images;
    for (int i = 0; i < members; ++i) {
        QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
        image.fill(memberColors[i % 9]);
        images.push_back(image);
    }
    return FolderComposite::draw(FolderCompositeGeometry::make(IconRaster::pointSize, 2.0, members), images);
}

// The backdrop's fill is white at 0.16: alpha 41 of 255 once premultiplied and rounded.
bool isBackdropFill(const QColor& c)
{
    return std::abs(c.alpha() - 41) <= 1 && c.red() > 250 && c.blue() > 250;
}

TEST(FolderComposite, MembersSitInTheirCellsInReadingOrder)
{
    for (int members : { 4, 5, 9 }) {
        SCOPED_TRACE(members);
        const QImage image = compositeOf(members);
        ASSERT_EQ(image.size(), QSize(320, 320));
        const auto g = FolderCompositeGeometry::make(IconRaster::pointSize, 2.0, members);
        // Cell edges can fall inside a pixel. With two columns, cell 0 spans 44.8 to 152.8, so
        // pixels 44 and 152 are only partly covered; the samples land on 45 and 151 inside and on
        // 43 outside, clear of both.
        for (int i = 0; i < members; ++i) {
            const QColor centre = pixel(image, g.cellLeft(i) + g.cell / 2, g.cellTop(i) + g.cell / 2);
            EXPECT_EQ(centre, memberColors[i]) << "member " << i;
            // Just inside both corners of the cell, and just outside it in the gap or margin.
            EXPECT_EQ(pixel(image, g.cellLeft(i) + 1, g.cellTop(i) + 1), memberColors[i]);
            EXPECT_EQ(
                pixel(image, g.cellLeft(i) + g.cell - 1.5, g.cellTop(i) + g.cell - 1.5), memberColors[i]);
            EXPECT_TRUE(isBackdropFill(pixel(image, g.cellLeft(i) - 1.5, g.cellTop(i) + g.cell / 2)));
        }
    }
    // The centre of a two-column folder is the gap; of a three-column one, the fifth member.
    EXPECT_TRUE(isBackdropFill(pixel(compositeOf(4), 160, 160)));
    EXPECT_EQ(pixel(compositeOf(5), 160, 160), memberColors[4]);
}

TEST(FolderComposite, EmptyFolderHasOnlyTheBackdrop)
{
    FolderCompositeGeometry g = FolderCompositeGeometry::make(IconRaster::pointSize, 2.0, 0);
    const QImage image = FolderComposite::draw(g, {});
    ASSERT_EQ(image.size(), QSize(320, 320));
    EXPECT_EQ(pixel(image, 3, 160).alpha(), 0); // outside the inset
    // The corner's arc is centred at 6.4 + 72 = 78.4 on both axes, about 97 pixels from here and
    // so well beyond the radius of 72.
    EXPECT_EQ(pixel(image, 9, 9).alpha(), 0); // cut off by the rounded corner
    EXPECT_GT(pixel(image, 6.5, 160).alpha(), 41); // the stroke, over the fill
    for (double x : { 20.0, 100.0, 160.0, 300.0 })
        EXPECT_TRUE(isBackdropFill(pixel(image, x, 160))) << x;
}

TEST(FolderComposite, AMissingMemberLeavesItsCellEmpty)
{
    // A default QImage is null, which is how a member without an icon is passed. The third member
    // must keep its own cell rather than move up.
    std::vector<QImage> images(3);
    images[0] = QImage(64, 64, QImage::Format_ARGB32_Premultiplied);
    images[0].fill(Qt::red);
    images[2] = images[0];
    const auto g = FolderCompositeGeometry::make(IconRaster::pointSize, 2.0, 3);
    const QImage image = FolderComposite::draw(g, images);
    EXPECT_EQ(pixel(image, g.cellLeft(0) + 50, g.cellTop(0) + 50), QColor(Qt::red));
    EXPECT_TRUE(isBackdropFill(pixel(image, g.cellLeft(1) + 50, g.cellTop(1) + 50)));
    EXPECT_EQ(pixel(image, g.cellLeft(2) + 50, g.cellTop(2) + 50), QColor(Qt::red));
}

TEST(FolderComposite, RasterDrawsTheEmptyFolderAtItsScale)
{
    test::FakeRender fake;
    IconRaster raster(fake.function());
    // With no members there is nothing to wait for, so the first request returns the drawing at
    // once.
    const QImage image = raster.requestFolderImage("empty", {});
    ASSERT_EQ(image.size(), QSize(320, 320));
    EXPECT_TRUE(isBackdropFill(pixel(image, 160, 160)));
    // Folder and members stay the same, so the next request would get the 320 pixel image back if
    // the scale change left the cache filled.
    raster.setScale(1.0);
    EXPECT_EQ(raster.requestFolderImage("empty", {}).size(), QSize(160, 160));
}

TEST(FolderComposite, AnImpossibleBitmapYieldsNothing)
{
    test::FakeRender fake;
    IconRaster raster(fake.function());
    // 160 * 1e7 is 1.6 billion pixels a side. That fits an int, but a QImage of that size cannot
    // be allocated, so the result is null and must not take a place in the cache.
    raster.setScale(1e7);
    EXPECT_TRUE(raster.requestFolderImage("huge", {}).isNull());
    EXPECT_EQ(raster.folderCount(), 0u);
}

} // namespace
} // namespace veyra
