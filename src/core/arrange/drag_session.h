#pragma once
// One press-and-drag of a tile, from the press to the release: when the tile lifts, where it would
// land (through DropResolver), the order the other tiles show meanwhile, page turns at the screen
// edges, opening a folder the tile hovers over, the long press into edit mode, and on release the
// change to make. Pure state: time comes from the clock handed in and timed steps happen in `tick`,
// which the owner calls at `nextDeadline`. Main thread, like the grid that owns it.
//
// Points are in view coordinates (origin at the top left of the grid view, y downwards); the session
// adds the shown page's offset itself.

#include "core/catalog/node.h"
#include "core/geometry/drop_resolver.h"
#include "core/geometry/grid_metrics.h"
#include "core/grid/grid_hit.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veyra {

struct DragTuning {
    double liftDistance = veyra::liftDistance; // points the pointer travels before the tile lifts
    double longPressSeconds = 0.55; // holding still this long enters edit mode
    double edgeZone = 36; // points from the view's left or right edge that turn the page
    double edgeDwellSeconds = 0.5; // time in the edge zone before the first turn
    double edgeRepeatSeconds = 0.8; // time between further turns while the pointer stays
    double folderOpenSeconds = 0.8; // hovering a folder this long opens it
};

// A tile as the drag sees it.
struct DragItem {
    std::string key;
    bool isFolder = false;
    std::optional<std::string> path; // absent for folders
    std::optional<std::string> folderID; // absent for applications
};

// The tiles a drag moves among: the main grid's tiles in layout order, or an open folder's members.
struct DragScene {
    std::vector<DragItem> items;
    GridMetrics metrics;
    long page = 0; // the page shown
    long pageCount = 1;
    std::optional<std::string> folderID; // set for an open folder's members
    Rect panel; // the open folder's panel in view coordinates; unused otherwise
};

// The change a release asks for. `none` changes nothing; `click` is a press released without
// lifting (the owner activates `key`).
struct DropOutcome {
    enum class Kind { none, click, reorder, merge, insert, eject, reorderMember };
    Kind kind = Kind::none;
    std::string key; // the pressed tile's key
    std::string targetKey; // merge: the tile dropped onto
    long index = 0; // reorder, insert, reorderMember: the position counted without the dragged tile
    std::string path; // insert, eject, reorderMember: the dragged application
    std::string folderID; // insert, eject, reorderMember: the folder

    bool operator==(const DropOutcome&) const = default;
};

// What changed in one call, for the owner to redraw or act on.
struct DragUpdate {
    bool lifted = false; // the tile lifted in this call
    bool previewChanged = false; // the preview order or the merge target changed
    std::optional<long> turnToPage; // show this page (the session already counts with it)
    std::optional<std::string> openFolderID; // open this folder, then hand its scene to `enterFolder`
    bool enterEditMode = false;
    bool ejectChanged = false; // whether the pointer is in the eject zone changed

    bool any() const
    {
        return lifted || previewChanged || turnToPage || openFolderID || enterEditMode || ejectChanged;
    }
};

class DragSession {
public:
    using Clock = std::function<double()>;

    explicit DragSession(Clock clock, DragTuning tuning = {});

    // Presses the tile at `index` of `scene` at `point`. The scene must be arrangeable (the layout's
    // own order or an open folder's members, never search results). False (and nothing starts) when
    // the index is out of range.
    bool press(DragScene scene, long index, Point point);
    DragUpdate move(Point point);
    // Runs what is due: the long press, edge page turns, opening a hovered folder.
    DragUpdate tick();
    // When `tick` next has something to do; absent when nothing is pending.
    std::optional<double> nextDeadline() const;
    // The folder opened on hover is now shown: the dragged application moves among its members and a
    // drop inside the panel puts it there. May be called again with the folder's final geometry.
    void enterFolder(DragScene folder);
    // Ends the drag and says what to change. The session is idle afterwards.
    DropOutcome release(Point point);
    // Ends the drag without changing anything (Esc).
    void cancel();

    bool isActive() const { return mode != Mode::idle; }
    bool isLifted() const { return lifted; }
    const std::string& draggingKey() const { return dragged.key; }
    const DragItem& draggingItem() const { return dragged; }
    // The intent at the last pointer position; absent before the tile lifts and in the eject zone.
    const std::optional<DropIntent>& intent() const { return currentIntent; }
    // The keys of the scene's tiles in the order to lay them out while lifted, the dragged tile at the
    // place it would take (its cell stays empty); the scene's own order otherwise.
    std::vector<std::string> previewKeys() const;
    // The tile a drop would merge onto (it shows the drop-target ring).
    std::optional<std::string> mergeTargetKey() const;
    // Whether the eject bar shows (a lifted member of an open folder) and whether the pointer is in
    // the zone.
    bool showsEjectBar() const { return lifted && mode == Mode::member; }
    bool inEjectZone() const { return inEject; }
    long page() const { return scene.page; }
    const DragScene& currentScene() const { return scene; }
    // From the dragged tile's cell centre to the press point, so the lifted tile keeps its grip.
    Point grabOffset() const { return grab; }
    Point pointer() const { return last; }

private:
    enum class Mode { idle, grid, member, intoFolder };

    void resolve(DragUpdate& update);
    void reset();
    long draggedIndex() const;

    Clock clock;
    DragTuning tuning;
    Mode mode = Mode::idle;
    DragScene scene;
    DragItem dragged;
    Point start;
    Point last;
    Point grab;
    double pressedAt = 0;
    bool lifted = false;
    bool longPressDone = false;
    std::optional<DropIntent> currentIntent;
    bool inEject = false;
    std::optional<double> edgeSince; // when the pointer entered an edge zone
    int edgeSide = 0; // −1 left, +1 right, 0 none
    std::optional<double> hoverSince; // when the intent became a merge onto a folder
    std::string hoverKey;
};

namespace DropApply {

// The layout after a drop. `newFolderID` is asked only when a merge makes a new folder. Outcomes
// that change nothing (none, click) give the layout back unchanged.
Layout apply(
    const DropOutcome& outcome, const Layout& nodes, const std::function<std::string()>& newFolderID);

// Moves a member within its folder to `insertAt` (clamped, counted without it); anything else stays.
Layout reorderMember(
    const Layout& nodes, const std::string& folderID, const std::string& path, long insertAt);

} // namespace DropApply
} // namespace veyra
