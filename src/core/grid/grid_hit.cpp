/*
 * Resolves a view point to what lies under it by testing the areas in a fixed order and returning
 * at the first match. The point is first moved onto the strip by adding the scroll offset; badges
 * and grid tiles are compared with that shifted point, while rows, title, dots and panel use the
 * point as given. Grid tiles and badges are tested only on the page under the point, so the work
 * does not grow with the number of pages.
 */
#include "core/grid/grid_hit.h"

#include "core/grid/grid_chrome.h"

#include <algorithm>
#include <cmath>

namespace veyra {

namespace {

// The range of tile indexes on the page under `x` (strip coordinates): a tile is only ever hit on the
// page it lies on, which is also the only one that can be under the pointer.
std::pair<long, long> pageRange(const GridMetrics& metrics, double x, long count)
{
    const long slots = std::max(metrics.slotsPerPage(), 1L);
    const double pageWidth = metrics.pageSize.width > 0 ? metrics.pageSize.width : 1;
    const double page = std::floor(x / pageWidth);
    // The negated test also refuses NaN, which must not reach the cast to long. A point left of
    // the strip gives page -1 and so an empty range.
    if (!(page >= 0) || page > static_cast<double>(count))
        return { 0, 0 };
    const long first = static_cast<long>(page) * slots;
    // With 20 slots and 45 tiles, page 2 gives 40 to 45 and page 3 the empty range 45 to 45.
    return { std::min(first, count), std::min(first + slots, count) };
}

} // namespace

GridHit hitTest(const GridHitScene& scene, Point p, double dotSlop)
{
    using Area = GridHit::Area;
    const Point onStrip { p.x + scene.scrollX, p.y };
    const auto [first, end] = pageRange(scene.metrics, onStrip.x, scene.tileCount);
    if (scene.badge) {
        for (long i = first; i < end; ++i) {
            if (!scene.badge(i))
                continue;
            const Rect icon = scene.metrics.iconFrame(scene.metrics.cellFrame(i));
            if (GridChrome::badgeFrame(icon).contains(onStrip))
                return { Area::badge, i, mainGroup };
        }
    }
    for (const GridHitScene::Row& row : scene.rows)
        for (long i = 0; i < row.count; ++i)
            if (GridChrome::hitsTile(row.metrics, row.metrics.cellFrame(i), p))
                return { Area::row, i, row.group };
    for (long i = first; i < end; ++i)
        if (GridChrome::hitsTile(scene.metrics, scene.metrics.cellFrame(i), onStrip))
            return { Area::grid, i, mainGroup };
    if (scene.folderTitle && !scene.panel.isEmpty() && GridChrome::folderTitleFrame(scene.panel).contains(p))
        return { Area::title, -1 };
    for (std::size_t i = 0; i < scene.dots.size(); ++i)
        if (scene.dots[i].grown(dotSlop).contains(p))
            return { Area::dot, static_cast<long>(i) };
    // Tested last, or the panel would answer for the tiles and the title inside it.
    if (!scene.panel.isEmpty() && scene.panel.contains(p))
        return { Area::panel, -1 };
    return {};
}

} // namespace veyra
