/*
 * Answers what lies under a point by gathering a fresh scene from the current layout for each
 * question and passing it to hitTest, so a relayout leaves nothing stale here. tileAt turns a
 * hit's group and index back into a tile, and tileKeyAt chains the two. The lists and presenters
 * are held by reference and must outlive this object.
 */
#include "ui/grid/grid_hit_frames.h"

#include "ui/grid/folder_presenter.h"
#include "ui/grid/page_dots.h"
#include "ui/grid/page_scroller.h"

namespace veyra {

GridHitFrames::GridHitFrames(const SharedTiles& tiles, const GridMetrics& metrics,
    const std::vector<TileGroup>& rows, const PageScroller& pages, const PageDots& dots,
    const FolderPresenter& folders)
    : tiles(tiles)
    , metrics(metrics)
    , rows(rows)
    , pages(pages)
    , dots(dots)
    , folders(folders)
{
}

GridHit GridHitFrames::at(QPointF point) const
{
    if (covered && covered())
        return {};
    GridHitScene scene;
    scene.metrics = metrics;
    scene.scrollX = pages.scroll();
    scene.tileCount = static_cast<long>(tiles.size());
    for (const TileGroup& row : rows)
        if (row.isShown())
            scene.rows.push_back({ row.id, row.metrics, row.count() });
    scene.dots = dots.frames();
    scene.panel = folders.panel();
    scene.folderTitle = folders.isShown();
    // Badges take part only when both callbacks are set. The lambda indexes tiles unchecked, so it
    // relies on being asked for indices below tileCount.
    if (badge && badgesShown && badgesShown())
        scene.badge = [this](long i) { return badge(tiles[static_cast<std::size_t>(i)]); };
    return hitTest(scene, { point.x(), point.y() });
}

// The pointer leads into the live list and holds only until that list changes. An index outside
// the list gives null.
const Tile* GridHitFrames::tileAt(const GridHit& hit) const
{
    const auto at = [&](const auto& list) -> const Tile* {
        return hit.index >= 0 && hit.index < static_cast<long>(list.size())
            ? &list[static_cast<std::size_t>(hit.index)]
            : nullptr;
    };
    switch (hit.area) {
    case GridHit::Area::row:
        for (const TileGroup& row : rows)
            if (row.id == hit.group)
                return at(row.tiles);
        return nullptr;
    case GridHit::Area::grid:
    case GridHit::Area::badge:
        return at(tiles);
    default:
        return nullptr;
    }
}

std::optional<std::string> GridHitFrames::tileKeyAt(QPointF point) const
{
    const GridHit hit = at(point);
    // A badge lies over its tile's icon: outside edit mode the press is the tile's.
    if (const Tile* tile = tileAt(hit); tile && hit.area != GridHit::Area::badge)
        return tile->key;
    return std::nullopt;
}

} // namespace veyra
