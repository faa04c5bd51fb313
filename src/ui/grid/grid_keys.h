#pragma once
// The grid's keys, for whatever arranging leaves alone: the arrows move the selection (into the recents
// band and back, turning the page when it moves onto another), Page Up/Down turn a page keeping the
// selection's cell, Return/Enter opens or launches the selected tile while its ring shows, and Escape
// closes the open folder, else clears the search, else asks the owner to dismiss the launcher.
//
// Main thread. Works through the grid's public surface; the selection, the folders and the scroller
// are the grid's, and so are the tiles and cells of its last pass, read where they are at each key.

#include "core/geometry/grid_metrics.h"
#include "core/grid/grid_navigation.h"
#include "core/grid/tile.h"
#include "core/grid/tile_source.h"

#include <vector>

class QKeyEvent;

namespace veyra {

class FolderPresenter;
class GridSelection;
class GridView;
class PageScroller;

class GridKeys {
public:
    // What the grid's last pass showed: its tiles and cells, the band's tiles (empty while it does not
    // show) and cells.
    struct Shown {
        const SharedTiles& tiles;
        const GridMetrics& metrics;
        const std::vector<Tile>& bandTiles;
        const GridMetrics& bandMetrics;
    };

    GridKeys(GridView& grid, GridSelection& selection, FolderPresenter& folders, const PageScroller& pages,
        Shown shown);

    // Returns whether the key was used.
    bool handle(const QKeyEvent& event);

private:
    void move(GridNavigation::Move move);
    void select(long index);
    void selectInBand(long index);
    bool isShown(const std::string& key) const;

    GridView& grid;
    GridSelection& selection;
    FolderPresenter& folders;
    const PageScroller& pages;
    Shown shown;
};

} // namespace veyra
