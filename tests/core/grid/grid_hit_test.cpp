#include "core/grid/grid_hit.h"

#include "core/grid/grid_chrome.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

using Area = GridHit::Area;

Point centre(const Rect& r)
{
    return { r.midX(), r.midY() };
}

// A 1200 × 800 grid of 40 tiles (two pages), a band of three, three dots, scrolled to page 1.
GridHitScene scene()
{
    GridHitScene s;
    s.metrics = GridMetrics::make({ 1200, 800 }, GridDensity::compact, GridChrome::recentBand);
    s.tileCount = 40;
    s.rows = { { recentsGroup, GridChrome::recentMetrics(3, 1200, s.metrics), 3 } };
    s.dots = GridChrome::pageDots(2, { 1200, 800 });
    return s;
}

TEST(GridHitTest, EachAreaOfTheView)
{
    const GridHitScene s = scene();
    const long slots = s.metrics.slotsPerPage();
    const Rect icon0 = s.metrics.iconFrame(s.metrics.cellFrame(0));
    const Rect label0 = s.metrics.labelFrame(s.metrics.cellFrame(0));
    const Rect cell0 = s.metrics.cellFrame(0);
    const GridMetrics& band = s.rows.front().metrics;
    const struct {
        const char* name;
        Point at;
        GridHit hit;
    } cases[] = {
        { "an icon", centre(icon0), { Area::grid, 0 } },
        { "within 4 points of it", { icon0.midX(), icon0.minY() - 3 }, { Area::grid, 0 } },
        { "a title", centre(label0), { Area::grid, 0 } },
        { "the empty margin of a cell", { cell0.midX() + 12, cell0.maxY() - 4 }, { Area::none, -1 } },
        { "a band tile", centre(band.iconFrame(band.cellFrame(2))), { Area::row, 2, recentsGroup } },
        { "a dot", centre(s.dots[1]), { Area::dot, 1 } },
        { "just beside a dot", { s.dots[0].minX() - 5, s.dots[0].midY() }, { Area::dot, 0 } },
        { "nothing", { 3, 3 }, { Area::none, -1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hitTest(s, c.at), c.hit);
    }
    EXPECT_LT(slots, 40) << "the scene has a second page";
}

TEST(GridHitTest, TilesAreHitOnThePageShownOnly)
{
    GridHitScene s = scene();
    const long slots = s.metrics.slotsPerPage();
    // Page 1 shown: the same view point is tile `slots` now, and tile 0 can no longer be hit.
    s.scrollX = 1200;
    const Rect onPage1 = s.metrics.iconFrame(s.metrics.cellFrame(slots));
    EXPECT_EQ(hitTest(s, { onPage1.midX() - 1200, onPage1.midY() }), (GridHit { Area::grid, slots }));
    // Past the last tile of the last page: empty cells.
    s.tileCount = slots + 1;
    const Rect second = s.metrics.iconFrame(s.metrics.cellFrame(slots + 1));
    EXPECT_EQ(hitTest(s, { second.midX() - 1200, second.midY() }), GridHit {});
    // Scrolled before the first page or far past the last (a spring overshooting): nothing, no crash.
    s.scrollX = -5000;
    EXPECT_EQ(hitTest(s, { 10, 400 }), GridHit {});
    s.scrollX = 1e12;
    EXPECT_EQ(hitTest(s, { 10, 400 }), GridHit {});
}

TEST(GridHitTest, BadgesComeFirstAndOnlyWhereTheyShow)
{
    GridHitScene s = scene();
    const Rect badge3 = GridChrome::badgeFrame(s.metrics.iconFrame(s.metrics.cellFrame(3)));
    EXPECT_NE(hitTest(s, centre(badge3)).area, Area::badge) << "no edit mode";
    s.badge = [](long i) { return i == 3; };
    EXPECT_EQ(hitTest(s, centre(badge3)), (GridHit { Area::badge, 3 }));
    const Rect badge4 = GridChrome::badgeFrame(s.metrics.iconFrame(s.metrics.cellFrame(4)));
    EXPECT_NE(hitTest(s, centre(badge4)).area, Area::badge) << "tile 4 has no badge";
}

// The hit test goes over the rows it is given: a second row (a group no code knows of) names its own
// group and index, the band keeps its own.
TEST(GridHitTest, EachRowAboveTheGridNamesItsGroup)
{
    GridHitScene s = scene();
    GridMetrics topMetrics = GridChrome::recentMetrics(5, 1200, s.metrics);
    const GridMetrics band = s.rows.front().metrics;
    topMetrics.insetTop = band.insetTop - band.cellSize.height; // just above the band
    const TileGroupId top { 7 };
    s.rows.insert(s.rows.begin(), { top, topMetrics, 5 });
    ASSERT_LE(topMetrics.cellFrame(0).maxY(), band.cellFrame(0).minY()) << "the rows do not overlap";
    EXPECT_EQ(
        hitTest(s, centre(topMetrics.iconFrame(topMetrics.cellFrame(4)))), (GridHit { Area::row, 4, top }));
    EXPECT_EQ(
        hitTest(s, centre(band.iconFrame(band.cellFrame(1)))), (GridHit { Area::row, 1, recentsGroup }));
    s.rows.front().count = 4; // its last tile gone
    EXPECT_EQ(hitTest(s, centre(topMetrics.iconFrame(topMetrics.cellFrame(4)))).area, Area::none);
}

TEST(GridHitTest, AnOpenFolderHasItsTitleAndPanel)
{
    GridHitScene s;
    auto [metrics, panel] = GridMetrics::makeFolder(5, { 1200, 800 });
    s.metrics = metrics;
    s.tileCount = 5;
    s.panel = panel;
    s.folderTitle = true;
    EXPECT_EQ(hitTest(s, centre(GridChrome::folderTitleFrame(panel))), (GridHit { Area::title, -1 }));
    EXPECT_EQ(hitTest(s, { panel.minX() + 3, panel.maxY() - 3 }), (GridHit { Area::panel, -1 }));
    EXPECT_EQ(hitTest(s, { panel.minX() - 3, panel.midY() }), GridHit {}) << "outside the panel";
    s.folderTitle = false; // searching: the title renames nothing
    EXPECT_EQ(hitTest(s, centre(GridChrome::folderTitleFrame(panel))).area, Area::panel);
}

} // namespace
} // namespace veyra
