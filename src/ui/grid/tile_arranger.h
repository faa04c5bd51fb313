#pragma once
// Everything the user does to rearrange the grid: dragging tiles (reorder, make or join folders, move
// into an open folder, drag out of one), reordering pins in the recents band, edit mode with the
// delete badges, the tile menu, renaming folders, and undo/redo of all of it. Pointer and key events
// come in from the grid; what they ask for goes out as commands to the Arrangement, which owns the
// user's arrangement and saves it. The arranger only sends: what the arrangement then holds reaches
// the grid through its GridBinding, which holds changes while a tile is in the air.
//
// Owned by its GridView, which calls the hooks below from its event handlers and layout passes, and
// which the arranger asks for what it needs through its Surface. Without an Arrangement attached the
// tiles still lift and move, but a drop changes nothing.
// Main thread only. The dialogs, the removal of apps and the folder identifiers are replaceable so
// tests drive every path without modal loops or real files.

#include "core/arrange/drag_session.h"
#include "core/arrange/pinned_drag.h"
#include "core/geometry/grid_metrics.h"
#include "core/geometry/rect.h"
#include "core/grid/grid_hit.h"
#include "core/grid/tile.h"
#include "core/grid/tile_group.h"
#include "ui/grid/app_removal_flow.h"
#include "ui/grid/arrange_dialogs.h"

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QRectF>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QGraphicsItem;
class QKeyEvent;
class QMouseEvent;
class QTimer;
class QVariantAnimation;
class QWidget;

namespace veyra {

class Arrangement;

class TileArranger : public QObject {
    Q_OBJECT
public:
    static constexpr const char* editHint = "整理模式 · 拖拽排序 · 点 × 删除（可删应用）· Esc / 点空白退出";

    // What the arranger reads of the grid and asks it to do.
    class Surface {
    public:
        // What the grid shows, as its last pass laid it out.
        // Whether the loading overlay hides the tiles.
        virtual bool isCovered() const = 0;
        // What a point of the view is over; the tile of a band, grid or badge hit (null for others).
        virtual GridHit hitTest(QPointF point) const = 0;
        virtual const Tile* tileAt(const GridHit& hit) const = 0;
        virtual bool isSearching() const = 0;
        virtual const Layout& nodes() const = 0;
        // The main grid's tiles (without a drag's preview order), its cells and pages.
        virtual std::vector<Tile> currentTiles() const = 0;
        virtual const GridMetrics& metrics() const = 0;
        virtual long page() const = 0;
        virtual long pageCount() const = 0;
        // The open folder's key and panel (an empty rectangle when none is open).
        virtual const std::optional<std::string>& openFolderKey() const = 0;
        virtual const Rect& folderPanel() const = 0;
        // The recents band's tiles and cells.
        virtual std::vector<Tile> recentTiles() const = 0;
        virtual const GridMetrics& recentBandMetrics() const = 0;
        // How many apps the band shows at most.
        virtual long recentsLimit() const = 0;
        // The name the tile of the app at `path` shows.
        virtual std::string titleOf(const std::string& path) const = 0;
        virtual Size viewSize() const = 0;
        // Seconds on the grid's monotonic clock.
        virtual double now() const = 0;

        // What the arranger changes on screen.
        // Lifts the tile of `key` in `group` (the grid or the band) above the others; drops it back; centres
        // the lifted tile on a point of the view.
        virtual void liftTile(const std::string& key, TileGroupId group) = 0;
        virtual void dropTile() = 0;
        virtual void moveLiftedTile(QPointF centre) = 0;
        virtual void setWiggling(bool on) = 0;
        virtual bool isWiggling() const = 0;
        // Places the tiles again: a preview, a drop target, a badge or a removal's progress changed.
        virtual void layoutTiles(bool animated) = 0;
        // Shows the eject bar at `frame` (absent hides it), `armed` while a drop would take the app out.
        virtual void setEjectBar(const std::optional<Rect>& frame, bool armed) = 0;
        virtual void turnTo(long page) = 0;
        // Opens the folder of `folderKey`, or closes the open one (std::nullopt).
        virtual void openFolder(const std::optional<std::string>& folderKey) = 0;
        // Closes the open folder and selects the tile of `key`.
        virtual void leaveFolder(const std::string& key) = 0;
        // Launches the app tile or opens the folder tile of `key`.
        virtual void activate(const std::string& key) = 0;

        // What goes on to the grid's owner.
        // The hint line's text changed (edit mode, Alt held).
        virtual void showHint() = 0;
        virtual void reveal(const std::string& path) = 0;
        // An app was removed from this machine (it has left the layout already).
        virtual void appRemoved(const std::string& path) = 0;
        // While a dialog is up the launcher must not dismiss itself: sets whether, answers what was.
        virtual bool holdDismiss(bool held) = 0;
        // The widget the dialogs and menus show over.
        virtual QWidget* dialogParent() = 0;

    protected:
        ~Surface() = default;
    };

    explicit TileArranger(Surface& grid);
    ~TileArranger() override;

    // The arrangement the arranger's commands go to; null detaches. It must outlive the arranger or be
    // detached first. Attaching shows nothing: the binding does.
    void attach(Arrangement* arrangement) { model = arrangement; }
    Arrangement* arrangement() const { return model; }

    // Whether a tile is in the air: a drag of the grid's or of a pin is under way (pressed, maybe not
    // lifted yet). Changes from elsewhere wait for the drop.
    bool isTileInAir() const { return session.isActive() || pinned.isActive(); }
    // Whether a tile is lifted: only then do the grid's or the band's tiles show a preview order.
    bool isLifted() const { return session.isLifted() || pinned.isLifted(); }
    // The binding's: whether the grid still shows the layout the drag began over (the arrangement
    // changed under it), so a drop counts its places there.
    std::function<bool()> showsOlderLayout;
    // Called once a tile in the air has landed (dropped, clicked or cancelled; after the command a
    // drop of the grid's sends, which counts its places in the layout the drag began over): what
    // waited can show.
    std::function<void()> onLanded;

    // Event hooks: each returns whether it used the event (the grid then leaves it alone). A left
    // press on a tile starts a drag (a release without moving activates the tile), a right press
    // shows the tile menu; `key` takes Escape while dragging or editing, Ctrl+Z (undo) and
    // Ctrl+Shift+Z (redo).
    bool mousePress(QMouseEvent* event);
    bool mouseMove(QMouseEvent* event);
    bool mouseRelease(QMouseEvent* event);
    bool key(QKeyEvent* event);

    // Layout hooks. While a tile is lifted the grid lays out `current` in the drag's preview order;
    // absent means "as they are".
    std::optional<std::vector<Tile>> previewTiles(const std::vector<Tile>& current) const;
    // How many tiles a folder shown during this drag holds beyond its members: 1 while a tile lifted
    // outside it hovers in it (its panel and page dots make room for it), else 0.
    long tilesJoining(const FolderEntry& folder) const;
    // The tile a drop would merge onto: it shows the drop-target ring.
    std::optional<std::string> dropTargetKey() const;
    // Whether the tile shows the delete badge (edit mode, an app this machine lets the user remove,
    // not being removed already).
    bool showsBadge(const Tile& tile) const;
    // Whether the tile shows progress: its app is being removed.
    bool isRemoving(const Tile& tile) const;
    // The recents band's paths while a pin is being dragged in it.
    std::optional<std::vector<std::string>> recentPreviewPaths() const;

    // The launcher opens: arranging starts from the layout shown, with nothing to undo.
    void begin();
    // The launcher closes: any drag is cancelled and edit mode ends.
    void end();

    void enterEditMode();
    void leaveEditMode();
    bool isEditing() const { return editing; }
    // Alt (the stand-in for the Option key) is held: the tiles wiggle and the hint is edit mode's,
    // without entering it.
    void setOptionHeld(bool held);
    bool isOptionHeld() const { return optionHeld; }
    // Asks for a new name and renames the folder; a name of only white space changes nothing.
    void renameFolder(const std::string& folderID);
    // Asks for the words the app at `path` is found by and keeps them (Aliases).
    void editAliases(const std::string& path);
    // Shows the tile menu for the tile under `viewPoint` (if any) at the global position.
    void showMenu(QPointF viewPoint, QPoint global);
    // Runs one item of a tile menu (what choosing it in the menu does).
    void perform(const TileMenuItem& item);
    // The menu items for the tile under `viewPoint`; empty when there is none.
    std::vector<TileMenuItem> menuAt(QPointF viewPoint) const;
    bool undo();
    bool redo();

    ArrangeDialogs dialogs;
    // Which apps get the × and how they go; its rule and removal are replaceable.
    AppRemovalFlow& removal() { return *removals; }
    std::function<std::string()> newFolderID;

    // State, for tests.
    const DragSession& drag() const { return session; }
    const PinnedDrag& pinnedDrag() const { return pinned; }
    bool isWiggling() const;

private:
    double now() const;
    std::optional<std::string> openFolderID() const;
    DragScene sceneOfGrid() const;
    DragScene sceneOfFolder(const std::string& folderID, bool fromGrid) const;
    bool pressBand(long index, QPointF viewPoint);
    void handle(const DragUpdate& update);
    void schedule();
    void finishDrag(const DropOutcome& outcome);
    void finishPinned(const PinnedDrop& drop);
    void landed();
    void appRemoved(const std::string& path);
    void afterPins();
    void followPointer();
    void updateEjectBar();
    void holdDismiss();
    void releaseDismiss();

    Surface& grid;
    DragSession session;
    PinnedDrag pinned;
    Arrangement* model = nullptr;
    bool editing = false;
    bool optionHeld = false;
    std::optional<Tile> draggedTile; // the tile lifted, as it was pressed
    QTimer* timer = nullptr;
    AppRemovalFlow* removals; // a child of this object
    int dialogsUp = 0; // dialogs, menus and alerts on screen, which keep the launcher from dismissing itself
    bool dismissBefore = false; // the grid's suspendDismiss before the first of them
};

} // namespace veyra
