#pragma once
// The grid's keys, for whatever arranging leaves alone: the arrows move the selection (into the recents
// band and back, turning the page when it moves onto another), Page Up/Down turn a page keeping the
// selection's cell, Return/Enter opens or launches the selected tile while its ring shows, and Escape
// closes the open folder, else clears the search, else asks the owner to dismiss the launcher.
//
// Main thread. Asks the grid for what it needs through its Surface; the selection, the folders and
// the scroller are the grid's, and so are the tiles and cells of its last pass, read where they are at
// each key.

#include "core/geometry/grid_metrics.h"
#include "core/grid/grid_navigation.h"
#include "core/grid/tile.h"
#include "core/grid/tile_group.h"
#include "core/grid/tile_source.h"

#include <string>
#include <vector>

class QKeyEvent;

namespace veyra {

class FolderPresenter;
class GridSelection;
class PageScroller;

class GridKeys {
public:
    // What the keys ask of the grid.
    class Surface {
    public:
        // Whether the loading overlay hides the tiles.
        virtual bool isCovered() const = 0;
        // Turns to `page` with the spring.
        virtual void turnTo(long page) = 0;
        // Launches the app tile or opens the folder tile of `key`.
        virtual void activate(const std::string& key) = 0;
        // Places the tiles again where they are: the selection's ring moved.
        virtual void restyle() = 0;
        virtual bool hasQuery() const = 0;
        // Empties the search and gives the search field the keyboard.
        virtual void clearSearch() = 0;
        // Asks the owner to dismiss the launcher, unless a dialog is up.
        virtual void requestDismiss() = 0;

    protected:
        ~Surface() = default;
    };

    // What the grid's last pass showed: its tiles and cells, and the rows above it (the recents band),
    // top to bottom, each empty while it does not show.
    struct Shown {
        const SharedTiles& tiles;
        const GridMetrics& metrics;
        const std::vector<TileGroup>& rows;
    };

    GridKeys(Surface& grid, GridSelection& selection, FolderPresenter& folders, const PageScroller& pages,
        Shown shown);

    // Returns whether the key was used.
    bool handle(const QKeyEvent& event);

private:
    void move(GridNavigation::Move move);
    void select(long index);
    void selectInRow(const GridNavigation::Target& target);
    bool isShown(const std::string& key) const;

    Surface& grid;
    GridSelection& selection;
    FolderPresenter& folders;
    const PageScroller& pages;
    Shown shown;
};

} // namespace veyra
