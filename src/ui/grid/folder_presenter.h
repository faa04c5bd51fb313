#pragma once
// The open folder of the grid. Opening one remembers the page it was opened from and starts its panel
// on the first page, the selection on its first app while the ring shows; closing goes back to that
// page with the folder's own tile selected. A search hides the panel and its hint without closing the
// folder. Here too: the panel's cells and frame for the view's size, and the folder hint.
//
// Main thread. The tile state, the scroller and the selection are the view's; after a change the
// view lays out again through the hooks (an empty hook is not called).

#include "core/geometry/grid_metrics.h"
#include "core/geometry/rect.h"
#include "core/grid/grid_selection.h"
#include "core/grid/tile.h"

#include <QtCore/QString>

#include <functional>
#include <optional>
#include <string>

namespace veyra {

class PageScroller;

class FolderPresenter {
public:
    // The line the launcher shows at the bottom while a folder is open.
    static constexpr const char* hint = "方向键选择 · Return 打开 · 拖到文件夹外移出 · Esc 返回";

    FolderPresenter(TileList::State& state, PageScroller& pages, GridSelection& selection);

    // A whole pass after the open folder changed.
    std::function<void()> relayout;
    // Placing the tiles again after only the selection changed.
    std::function<void()> restyle;
    // The width of a page, to go back to the page a folder was opened from.
    std::function<double()> pageWidth;
    // How many apps are about to join the folder (a drag over it): its panel makes room for them.
    std::function<long(const FolderEntry& folder)> joining;
    // After a folder opened or closed, and after the hint may have changed.
    std::function<void(bool open)> onOpenChange;
    std::function<void()> onHintChange;

    const std::optional<std::string>& key() const { return state.openFolderKey; }
    // Whether the open folder's panel shows: a folder is open and no search hides it.
    bool isShown() const;
    // The folder hint while the panel shows, else empty.
    QString hintText() const;

    // Opens the folder of this key unless it is open already or not in the layout.
    void open(const std::string& folderKey);
    // Closes the open folder, if any; `notify` tells onOpenChange.
    void close(bool notify);
    // Closes the open folder and selects `key`, ring shown, so the arrows go on from it.
    void leave(const std::string& key);
    // Closes the open folder when the layout no longer has it.
    void closeIfGone();

    // The open folder's cells for a view of `size`, and its panel (panel()); absent, and no panel,
    // while none shows.
    std::optional<GridMetrics> layOut(Size size);
    // The open folder's panel as last laid out, or an empty rectangle.
    const Rect& panel() const { return panelRect; }
    // The panel the page dots sit under, while it shows.
    std::optional<Rect> raisedPanel() const;
    // The open folder's name, for its title; empty while none is open.
    QString title() const;

private:
    TileList::State& state;
    PageScroller& pages;
    GridSelection& selection;
    Rect panelRect;
    long pageBefore = 0; // the page the open folder was opened from
};

} // namespace veyra
