/*
 * Switches the grid between its normal pages and one open folder by changing the shared
 * open-folder key, then moving the scroller and the selection to match. The hooks run last, so the
 * view lays out from settled state. Layout then stores the panel's frame, which later queries
 * combine with the current key and search text.
 */
#include "ui/grid/folder_presenter.h"

#include "core/grid/paging.h"
#include "ui/grid/page_scroller.h"

namespace veyra {

FolderPresenter::FolderPresenter(TileList::State& state, PageScroller& pages, GridSelection& selection)
    : state(state)
    , pages(pages)
    , selection(selection)
{
}

bool FolderPresenter::isShown() const
{
    return state.openFolderKey && !TileList::isSearching(state.query);
}

QString FolderPresenter::hintText() const
{
    return isShown() ? QString::fromUtf8(hint) : QString();
}

void FolderPresenter::open(const std::string& folderKey)
{
    if (state.openFolderKey == folderKey)
        return;
    const std::optional<std::string> previous = state.openFolderKey;
    // The lookup works on the state, so the key is set first and put back if no folder is found.
    state.openFolderKey = folderKey;
    const FolderEntry* folder = TileList::openFolder(state);
    if (!folder) {
        state.openFolderKey = previous;
        return;
    }
    // Going straight from one folder to another keeps the first page: from page 2 into A, then B,
    // closing returns to 2.
    if (!previous)
        pageBefore = pages.page();
    pages.jumpTo(0, 0);
    selection.forget();
    if (selection.highlighted() && !folder->paths.empty())
        selection.select(appKey(folder->paths.front()));
    if (relayout)
        relayout();
    if (onOpenChange)
        onOpenChange(true);
    if (onHintChange)
        onHintChange();
}

void FolderPresenter::close(bool notify)
{
    if (!state.openFolderKey)
        return;
    // Copied before the reset, as the folder's tile is selected by it below.
    const std::string key = *state.openFolderKey;
    state.openFolderKey.reset();
    pages.jumpTo(pageBefore, Paging::pageOffset(pageBefore, pageWidth ? pageWidth() : 0));
    selection.forget();
    if (selection.highlighted())
        selection.select(key);
    if (relayout)
        relayout();
    if (notify && onOpenChange)
        onOpenChange(false);
    // Runs even when `notify` is false, because the hint disappears either way.
    if (onHintChange)
        onHintChange();
}

void FolderPresenter::leave(const std::string& key)
{
    close(true);
    // After close(), which may select the folder's own tile; this choice has to win.
    selection.select(key);
    if (restyle)
        restyle();
}

void FolderPresenter::closeIfGone()
{
    if (state.openFolderKey && !TileList::openFolder(state))
        close(true);
}

std::optional<GridMetrics> FolderPresenter::layOut(Size size)
{
    const FolderEntry* folder = TileList::openFolder(state);
    if (!folder || TileList::isSearching(state.query)) {
        panelRect = {};
        return std::nullopt;
    }
    // Five apps with one about to join are laid out as six cells.
    const long extra = joining ? joining(*folder) : 0;
    auto [metrics, rect] = GridMetrics::makeFolder(static_cast<long>(folder->paths.size()) + extra, size);
    panelRect = rect;
    return metrics;
}

std::optional<Rect> FolderPresenter::raisedPanel() const
{
    // Both checks count: after closing, the stored frame stays until the next layOut().
    if (isShown() && !panelRect.isEmpty())
        return panelRect;
    return std::nullopt;
}

QString FolderPresenter::title() const
{
    // Ignores the search, so the name remains available while the panel is hidden.
    const FolderEntry* folder = TileList::openFolder(state);
    return folder ? QString::fromStdString(folder->name) : QString();
}

} // namespace veyra
