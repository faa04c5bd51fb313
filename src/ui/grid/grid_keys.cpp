/*
 * Turns key presses into selection moves, page turns and commands to the grid surface. handle
 * answers true when it used the key and false when the caller should keep it. GridSelection works
 * out where an arrow or page key leads; select or selectInRow then stores the tile's key and
 * restyles the grid. The shown tiles, rows and metrics are read at each press.
 */
#include "ui/grid/grid_keys.h"

#include "core/grid/grid_selection.h"
#include "ui/grid/folder_presenter.h"
#include "ui/grid/page_scroller.h"

#include <QtGui/QKeyEvent>

#include <algorithm>

namespace veyra {

GridKeys::GridKeys(
    Surface& grid, GridSelection& selection, FolderPresenter& folders, const PageScroller& pages, Shown shown)
    : grid(grid)
    , selection(selection)
    , folders(folders)
    , pages(pages)
    , shown(shown)
{
}

bool GridKeys::handle(const QKeyEvent& event)
{
    const int k = event.key();
    // The overlay hides the tiles: nothing to move to or open, but Escape still leaves.
    if (grid.isCovered() && k != Qt::Key_Escape)
        return false;
    using GridNavigation::Move;
    // With nothing shown the arrows stay with whoever forwarded them (the search field's caret).
    if (shown.tiles.empty()
        && (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down))
        return false;
    switch (k) {
    case Qt::Key_Left:
        move(Move::left);
        return true;
    case Qt::Key_Right:
        move(Move::right);
        return true;
    case Qt::Key_Up:
        move(Move::up);
        return true;
    case Qt::Key_Down:
        move(Move::down);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const GridSelection::PageStep step
            = selection.pageKey(k == Qt::Key_PageDown, shown.tiles, shown.metrics, pages.page());
        // The selection moves first, which may itself turn the page; an index outside the tiles is
        // ignored, and the step's own page turn still follows.
        select(step.select);
        if (step.turnTo)
            grid.turnTo(*step.turnTo);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The selected key can outlast its tile, for example when the shown tiles change, so it
        // must still be on show. Otherwise the key press goes back to the caller.
        if (selection.highlighted() && selection.key() && isShown(*selection.key())) {
            grid.activate(*selection.key());
            return true;
        }
        return false;
    case Qt::Key_Escape:
        // Each press undoes one layer: an open folder first, then the search, and only then is the
        // grid asked to close.
        if (folders.isShown()) {
            folders.close(true);
        } else if (grid.hasQuery()) {
            grid.clearSearch();
        } else {
            grid.requestDismiss();
        }
        return true;
    default:
        return false;
    }
}

void GridKeys::move(GridNavigation::Move move)
{
    const GridNavigation::Target target
        = selection.arrow(move, shown.tiles, shown.rows, shown.metrics, pages.page(), pages.scroll());
    if (target.group == mainGroup)
        select(target.index);
    else
        selectInRow(target);
}

// An out-of-range index, including any index into an empty grid, leaves selection and page alone.
// The page turns only if the tile lies on another one.
void GridKeys::select(long index)
{
    if (index < 0 || index >= static_cast<long>(shown.tiles.size()))
        return;
    selection.select(shown.tiles[static_cast<std::size_t>(index)].key);
    const long page = GridNavigation::pageOf(index, shown.metrics.columns, shown.metrics.rows);
    if (page != pages.page())
        grid.turnTo(page);
    grid.restyle();
}

// Rows above the grid are not paged, so nothing turns here. An unknown row or index leaves the
// selection as it was.
void GridKeys::selectInRow(const GridNavigation::Target& target)
{
    for (const TileGroup& row : shown.rows) {
        if (row.id != target.group || target.index < 0 || target.index >= row.count())
            continue;
        selection.select(row.tiles[static_cast<std::size_t>(target.index)].key, row.id);
        grid.restyle();
        return;
    }
}

bool GridKeys::isShown(const std::string& key) const
{
    const auto has = [&](const Tile& tile) { return tile.key == key; };
    return std::any_of(shown.tiles.begin(), shown.tiles.end(), has)
        || std::any_of(shown.rows.begin(), shown.rows.end(),
            [&](const TileGroup& row) { return std::any_of(row.tiles.begin(), row.tiles.end(), has); });
}

} // namespace veyra
