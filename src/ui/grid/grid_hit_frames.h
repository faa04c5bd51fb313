#pragma once
// The inputs of the grid's one hit test (veyra::hitTest), gathered from where the last layout pass
// left them: the main grid's tiles and cells on the scrolled strip, the recents band's, the page dots,
// the open folder's panel and title, and edit mode's delete badges. Clicks, drags, the tile menu and
// the shortcut handler all ask here.
//
// Main thread. The tile lists and cells are the view's, read where they are at each question.

#include "core/geometry/grid_metrics.h"
#include "core/grid/grid_hit.h"
#include "core/grid/tile.h"
#include "core/grid/tile_group.h"
#include "core/grid/tile_source.h"

#include <QtCore/QPointF>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veyra {

class FolderPresenter;
class PageDots;
class PageScroller;

class GridHitFrames {
public:
    // The grid's tiles and cells, and the rows above it (the recents band), top to bottom.
    GridHitFrames(const SharedTiles& tiles, const GridMetrics& metrics, const std::vector<TileGroup>& rows,
        const PageScroller& pages, const PageDots& dots, const FolderPresenter& folders);

    // Whether the tiles are covered (the loading overlay): nothing is hit then.
    std::function<bool()> covered;
    // Whether delete badges show (edit mode), and on which grid tiles.
    std::function<bool()> badgesShown;
    std::function<bool(const Tile&)> badge;

    // What a point of the view is over.
    GridHit at(QPointF point) const;
    // The tile of a row, grid or badge hit; null for any other.
    const Tile* tileAt(const GridHit& hit) const;
    // The tile (main grid or recents band) under a point, if any; a badge counts as its tile's.
    std::optional<std::string> tileKeyAt(QPointF point) const;

private:
    const SharedTiles& tiles;
    const GridMetrics& metrics;
    const std::vector<TileGroup>& rows;
    const PageScroller& pages;
    const PageDots& dots;
    const FolderPresenter& folders;
};

} // namespace veyra
