/*
 * Checks the launcher's layout arithmetic: the flip between bottom and top origins, the frames
 * inside the root view, the dark bands along its edges and the frame of the window itself. The
 * functions under test work only on the values passed in, so no screen or window is needed. Small
 * or zero sizes get as much attention as common screens.
 */
#include "core/launcher/root_geometry.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

TEST(RootGeometryTest, FlipsBottomOriginFramesOnce)
{
    // The new y is the container height less the old y and the frame's height: 100 - 20 - 40 = 40.
    // Flipping twice would give the old frame back.
    EXPECT_EQ(RootGeometry::flipped({ 10, 20, 30, 40 }, 100), (Rect { 10, 40, 30, 40 }));
    EXPECT_EQ(RootGeometry::flipped({ 0, 0, 5, 100 }, 100), (Rect { 0, 0, 5, 100 }));
}

TEST(RootGeometryTest, FramesOfCommonScreens)
{
    struct Case {
        Size bounds;
        Rect search, grid, hint;
    };
    // For 1440 x 900 the search field is centred at (1440 - 240) / 2 = 600, the grid takes the 900
    // - 78 = 822 below its top edge, and the hint keeps 40 free on each side.
    const Case cases[] = {
        { { 1440, 900 }, { 600, 30, 240, 38 }, { 0, 78, 1440, 822 }, { 40, 872, 1360, 16 } },
        { { 1920, 1080 }, { 840, 30, 240, 38 }, { 0, 78, 1920, 1002 }, { 40, 1052, 1840, 16 } },
        { { 1280, 800 }, { 520, 30, 240, 38 }, { 0, 78, 1280, 722 }, { 40, 772, 1200, 16 } },
    };
    for (const auto& c : cases) {
        const auto f = RootGeometry::layout(c.bounds);
        EXPECT_EQ(f.search, c.search) << c.bounds.width;
        EXPECT_EQ(f.grid, c.grid) << c.bounds.width;
        EXPECT_EQ(f.hint, c.hint) << c.bounds.width;
    }
}

TEST(RootGeometryTest, ShortViewGivesAnEmptyGridNeverANegativeOne)
{
    // All three heights leave no room below the grid's usual top edge at 78, so its y follows the
    // view height instead; 79 is the first whole height with a grid.
    for (double h : { 60.0, 78.0, 0.0 }) {
        const auto f = RootGeometry::layout({ 800, h });
        EXPECT_EQ(f.grid.height, 0) << h;
        EXPECT_EQ(f.grid.y, h) << "the empty grid sits at the bottom edge";
    }
    EXPECT_EQ(RootGeometry::layout({ 800, 79 }).grid, (Rect { 0, 78, 800, 1 }));
}

TEST(VignetteGeometryTest, BandWidthHasAFloor)
{
    // The width is 0.32 of the shorter side, here 0.32 * 1080, but at least 120. A side of 375
    // gives exactly 120, so 376 is the first whole side above the floor.
    EXPECT_DOUBLE_EQ(VignetteGeometry::bandWidth({ 1920, 1080 }), 345.6);
    EXPECT_DOUBLE_EQ(VignetteGeometry::bandWidth({ 300, 300 }), 120);
    EXPECT_DOUBLE_EQ(VignetteGeometry::bandWidth({ 375, 2000 }), 120);
    EXPECT_DOUBLE_EQ(VignetteGeometry::bandWidth({ 2000, 376 }), 0.32 * 376);
}

TEST(VignetteGeometryTest, BandsLieAlongTheirEdgesDarkestOutside)
{
    const auto b = VignetteGeometry::bands({ 1920, 1080 }, 0.5, 0.18);
    const double band = 345.6;
    EXPECT_EQ(b.top.frame, (Rect { 0, 0, 1920, band }));
    EXPECT_EQ(b.bottom.frame, (Rect { 0, 1080 - band, 1920, band }));
    EXPECT_EQ(b.left.frame, (Rect { 0, 0, band, 1080 }));
    EXPECT_EQ(b.right.frame, (Rect { 1920 - band, 0, band, 1080 }));

    // Where each band's gradient reaches its edge alpha, in the band's own unit square.
    struct Case {
        const VignetteGeometry::Band* band;
        std::array<double, 3> locations;
        Point darkest;
    };
    const Case cases[] = {
        { &b.top, { 0, 0.45, 1 }, { 0.5, 0 } },
        { &b.bottom, { 0, 0.55, 1 }, { 0.5, 1 } },
        { &b.left, { 0, 0.55, 1 }, { 0, 0.5 } },
        { &b.right, { 0, 0.45, 1 }, { 1, 0.5 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.band->locations, c.locations);
        // A gradient may run from the outer edge inwards or the other way. The edge alpha of 0.5
        // shows which end is outside, so the checks below hold for both directions.
        const bool edgeFirst = c.band->alphas[0] == 0.5;
        EXPECT_EQ(c.band->alphas[1], 0.18);
        EXPECT_EQ(edgeFirst ? c.band->start : c.band->end, c.darkest);
        EXPECT_EQ(edgeFirst ? c.band->alphas[2] : c.band->alphas[0], 0) << "clear on the inner side";
    }
}

TEST(VignetteGeometryTest, TinyViewsAreNotLaidOut)
{
    // One side of 1 is enough to count as not laid out; the bands are then empty instead of being
    // computed from a meaningless size.
    for (Size s : { Size { 1, 500 }, Size { 500, 1 }, Size { 0, 0 } }) {
        EXPECT_FALSE(VignetteGeometry::isLaidOut(s));
        EXPECT_TRUE(VignetteGeometry::bands(s, 0.5, 0.18).top.frame.isEmpty());
    }
    EXPECT_TRUE(VignetteGeometry::isLaidOut({ 2, 2 }));
}

// A screen that reports zero size used to get an empty window, and no launcher.
TEST(RootGeometryTest, TheWindowFrameIsNeverEmpty)
{
    struct FrameCase {
        const char* name;
        Rect screen, available;
        bool fullScreen;
        Rect expected;
    };
    const Size preview { 1280, 800 };
    // The centred preview lies at (1920 - 1280) / 2 = 320 and 40 + (1040 - 800) / 2 = 160,
    // measured in the available part and not the whole screen.
    const FrameCase cases[] = {
        { "full screen", { 0, 0, 1920, 1080 }, { 0, 32, 1920, 1048 }, true, { 0, 0, 1920, 1080 } },
        { "a zero screen: its available part", { 0, 0, 0, 0 }, { 0, 0, 1600, 900 }, true,
            { 0, 0, 1600, 900 } },
        { "nothing at all: the preview size", { 100, 50, 0, 0 }, { 0, 0, 0, 0 }, true,
            { 100, 50, 1280, 800 } },
        { "a preview centred on the free part", { 0, 0, 1920, 1080 }, { 0, 40, 1920, 1040 }, false,
            { 320, 160, 1280, 800 } },
        { "a preview on a zero screen", { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, false, { 0, 0, 1280, 800 } },
    };
    for (const auto& c : cases) {
        const Rect frame = RootGeometry::windowFrame(c.screen, c.available, preview, c.fullScreen);
        EXPECT_EQ(frame, c.expected) << c.name;
        EXPECT_FALSE(frame.isEmpty()) << c.name;
    }
}

} // namespace
} // namespace veyra
