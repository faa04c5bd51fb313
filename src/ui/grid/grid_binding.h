#pragma once
// The grid's one link to the Arrangement it shows: the binding is the grid's only subscriber, and
// turns each Change into one pass of the grid (animated, so tiles that close a gap or make room glide
// there). While a tile is in the air, changes from a scan, the files or an undo wait: the drag goes
// on over what it started with, and the grid takes in everything that waited when the tile lands.
// The grid's arranger only sends commands to the arrangement; their changes come back through here.
//
// Owned by whoever owns the grid and the arrangement (the launcher's controller); both must outlive
// the binding. Main thread only.

#include "core/arrange/arrangement.h"

namespace veyra {

class AppIndex;
class GridView;

class GridBinding {
public:
    // Shows the arrangement at once (its layout, recents, settings and aliases, in one pass) and
    // points the grid's arranger at it.
    GridBinding(Arrangement& model, GridView& grid);
    ~GridBinding();
    GridBinding(const GridBinding&) = delete;
    GridBinding& operator=(const GridBinding&) = delete;

    // A rescan lands: the grid takes the index's names and the arrangement the scan's fit, and one
    // pass shows both (the scan's change, or the names alone when it changed nothing or waits for a
    // drop). Answers what Arrangement::applyScan answers.
    bool applyScan(const AppIndex& index, Arrangement::ScanFit fit);

    // Whether changes are waiting for a tile in the air to land.
    bool isHolding() const { return behind; }

private:
    void follow(const Arrangement::Change& change);
    void catchUp();

    Arrangement& model;
    GridView& grid;
    int subscription = 0;
    bool behind = false; // the arrangement changed under a drag; the grid catches up when it lands
    const AppIndex* newIndex = nullptr; // a rescan's index, until a pass takes it
    bool takingScan = false;
};

} // namespace veyra
