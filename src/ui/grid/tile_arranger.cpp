/*
 * Turns pointer, key and timer input into changes of the user's arrangement. Drags of grid tiles
 * run through one state machine and drags of pins in the recents band through another, and moves
 * and releases go to whichever is active. Updates of a grid drag are applied to the surface in one
 * place, while a single-shot timer supplies the steps that come from waiting rather than moving. A
 * drop puts the lifted tile back, sends its command to the model and reports the landing. Dialogs
 * answer through callbacks, and the launcher's own dismissal is held off until they do.
 */
#include "ui/grid/tile_arranger.h"

#include "core/arrange/arrangement.h"
#include "core/arrange/eject_zone.h"
#include "core/catalog/catalog.h"
#include "core/grid/grid_chrome.h"
#include "core/util/uuid.h"
#include "ui/grid/grid_items.h"
#include "ui/grid/tile_layers.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGraphicsScene>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace veyra {

namespace {

Point toPoint(QPointF p)
{
    return { p.x(), p.y() };
}

TileMenuSubject subjectOf(const Tile& tile)
{
    return { tile.key, tile.isFolder, tile.path, tile.folderID };
}

// The pointer leads into `nodes`, so it is good only until the layout changes. Callbacks that run
// later keep the folder's id instead.
const FolderEntry* findFolder(const Layout& nodes, const std::string& id)
{
    for (const auto& node : nodes)
        if (const auto* folder = node.asFolder(); folder && folder->id == id)
            return folder;
    return nullptr;
}

} // namespace

TileArranger::TileArranger(Surface& view)
    : grid(view)
    , session([this] { return now(); })
    , timer(new QTimer(this))
    , removals(new AppRemovalFlow(this))
{
    newFolderID = [] { return Uuid::make(); };
    dialogs = ArrangeDialogs::standard(grid.dialogParent());
    removals->confirm
        = [this](const QString& name, const Removal& removal, std::function<void(bool)> answer) {
              const auto& ask = removal.isUninstall() ? dialogs.confirmUninstall : dialogs.confirmTrash;
              if (!ask) {
                  // With no dialog set, the removal gets a no rather than going ahead unconfirmed.
                  answer(false);
                  return;
              }
              holdDismiss();
              // The answer may come after the arranger is destroyed. The guard is null by then,
              // and the callback returns before it touches any member.
              ask(name, [this, guard = QPointer<TileArranger>(this), answer = std::move(answer)](bool yes) {
                  if (!guard)
                      return;
                  releaseDismiss();
                  answer(yes);
              });
          };
    removals->failed = [this](const QString& name, const Removal& removal, const QString& reason) {
        const auto& tell = removal.isUninstall() ? dialogs.uninstallFailed : dialogs.trashFailed;
        if (!tell)
            return;
        // The launcher stays while the alert is up; the alert only shows (this runs as the removal's
        // result comes in, and nothing may wait inside that).
        holdDismiss();
        tell(name, reason, [this, guard = QPointer<TileArranger>(this)] {
            if (guard)
                releaseDismiss();
        });
    };
    removals->onBusyChange = [this] { grid.layoutTiles(false); };
    removals->onRemoved = [this](const std::string& path) { appRemoved(path); };
    timer->setSingleShot(true);
    // The timer fires once, so every tick has to arm the next deadline itself; without that, a
    // drag held still would get no further timed steps.
    connect(timer, &QTimer::timeout, this, [this] {
        handle(session.tick());
        schedule();
    });
}

TileArranger::~TileArranger() = default;

double TileArranger::now() const
{
    return grid.now();
}

// MARK: hooks from the grid

bool TileArranger::mousePress(QMouseEvent* event)
{
    // The tests below run in order of precedence: a right click, a drag already under way, the
    // badge, the band, and only then the grid, the folder title and empty space. Returning false
    // leaves the press to the grid.
    if (grid.isCovered())
        return false;
    const QPointF at = event->position();
    if (event->button() == Qt::RightButton) {
        // A right click in the middle of a drag is ignored.
        if (!session.isLifted() && !pinned.isLifted())
            showMenu(at, event->globalPosition().toPoint());
        event->accept();
        return true;
    }
    if (event->button() != Qt::LeftButton)
        return false;
    // A second left press during a drag is swallowed, so it can neither restart the drag nor reach
    // the grid.
    if (session.isActive() || pinned.isActive())
        return true;
    const GridHit hit = grid.hitTest(at);
    using Area = GridHit::Area;
    // The badge is tested before the grid area so that pressing it starts a removal and not a
    // drag. The press counts as used even when the tile has no path.
    if (hit.area == Area::badge) {
        if (const Tile* tile = grid.tileAt(hit); tile && tile->path)
            removals->start(*tile->path, QString::fromStdString(tile->title));
        return true;
    }
    // This comes before the search check, so a press in the band is still offered to the pin drag
    // during a search, while grid tiles start no drag then.
    if (hit.area == Area::row && hit.group == recentsGroup)
        return pressBand(hit.index, at);
    if (grid.isSearching())
        return false;
    if (hit.area == Area::grid) {
        const Tile* tile = grid.tileAt(hit);
        if (!tile)
            return false;
        // Kept as a copy, because the scene may change to a folder that does not hold this tile,
        // and previewTiles() must still be able to supply it. If the session refuses the press the
        // copy stays behind without effect: its readers check isLifted() first.
        draggedTile = *tile;
        if (!session.press(sceneOfGrid(), hit.index, toPoint(at)))
            return false;
        schedule();
        event->accept();
        return true;
    }
    if (const auto folder = openFolderID(); folder && hit.area == Area::title) {
        renameFolder(*folder);
        return true;
    }
    if (editing) {
        // A click on empty space leaves edit mode and does nothing else.
        leaveEditMode();
        return true;
    }
    return false;
}

bool TileArranger::mouseMove(QMouseEvent* event)
{
    const QPointF at = event->position();
    if (pinned.isActive()) {
        // Comparing the state before and after the move makes liftTile() run once, on the move
        // that lifts the pin, and not on each move that follows.
        const bool wasLifted = pinned.isLifted();
        const bool changed = pinned.move(toPoint(at));
        if (pinned.isLifted() && !wasLifted)
            grid.liftTile(appKey(pinned.draggingPath()), recentsGroup);
        if (changed)
            grid.layoutTiles(true);
        followPointer();
        return true;
    }
    if (!session.isActive())
        return false;
    handle(session.move(toPoint(at)));
    // A move can set, shift or clear the session's deadline, so the timer is armed again after
    // each one.
    schedule();
    return true;
}

bool TileArranger::mouseRelease(QMouseEvent* event)
{
    // Releasing another button does not end the drag, but the event is kept from the grid while
    // one is active.
    if (event->button() != Qt::LeftButton)
        return session.isActive() || pinned.isActive();
    const Point at = toPoint(event->position());
    if (pinned.isActive()) {
        finishPinned(pinned.release(at));
        return true;
    }
    if (!session.isActive())
        return false;
    finishDrag(session.release(at));
    return true;
}

bool TileArranger::key(QKeyEvent* event)
{
    // Only these three modifiers are compared, so others, such as the keypad flag, do not get in
    // the way. Ctrl+Alt+Z matches neither combination and is left alone.
    const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_Z
        && (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
        // The key is used up without effect in the middle of a drag, so the layout is not undone
        // under a tile in the air.
        if (session.isActive() || pinned.isActive())
            return true;
        if (mods & Qt::ShiftModifier)
            redo();
        else
            undo();
        return true;
    }
    if (event->key() != Qt::Key_Escape)
        return false;
    // A drag takes Escape before edit mode does: the first press cancels the drag, and a second
    // one leaves edit mode.
    if (pinned.isActive()) {
        pinned.cancel();
        finishPinned({});
        return true;
    }
    if (session.isActive()) {
        session.cancel();
        finishDrag({});
        return true;
    }
    if (editing) {
        leaveEditMode();
        return true;
    }
    return false;
}

// Orders the tiles by the session's preview keys, each at most once, and skips keys that have no
// tile. With A, B, C shown and a preview of C, B the result is C, B, A: the two named tiles first,
// then the one left over.
std::optional<std::vector<Tile>> TileArranger::previewTiles(const std::vector<Tile>& current) const
{
    if (!session.isLifted() || !draggedTile)
        return std::nullopt;
    std::unordered_map<std::string, const Tile*> byKey;
    for (const auto& tile : current)
        byKey.emplace(tile.key, &tile);
    // emplace() keeps an entry that is already there, so the pressed copy is used only when
    // `current` lacks the dragged tile, as when it hovers in a folder it does not belong to.
    byKey.emplace(draggedTile->key, &*draggedTile);
    std::vector<Tile> tiles;
    std::unordered_set<std::string> placed;
    for (const auto& key : session.previewKeys())
        if (const auto it = byKey.find(key); it != byKey.end() && placed.insert(key).second)
            tiles.push_back(*it->second);
    // Whatever the preview does not name (a pass caught between two scenes) keeps its place at the
    // end, the lifted tile included, so no group is dropped while it is being dragged.
    for (const auto& tile : current)
        if (placed.insert(tile.key).second)
            tiles.push_back(tile);
    if (placed.insert(draggedTile->key).second)
        tiles.push_back(*draggedTile);
    return tiles;
}

long TileArranger::tilesJoining(const FolderEntry& folder) const
{
    if (!session.isLifted() || !draggedTile)
        return 0;
    // A tile lifted out of this same folder is still among its paths. Counting it again would make
    // room for one cell too many.
    for (const auto& path : folder.paths)
        if (appKey(path) == draggedTile->key)
            return 0;
    return 1;
}

std::optional<std::string> TileArranger::dropTargetKey() const
{
    return session.mergeTargetKey();
}

bool TileArranger::showsBadge(const Tile& tile) const
{
    if (!editing || tile.isFolder || !tile.path)
        return false;
    return removals->offers(*tile.path);
}

bool TileArranger::isRemoving(const Tile& tile) const
{
    return !tile.isFolder && tile.path && removals->isRemoving(*tile.path);
}

std::optional<std::vector<std::string>> TileArranger::recentPreviewPaths() const
{
    // While a pin is dragged, its preview order stands in for the stored pins, and the model works
    // out the band from that within the grid's limit. Without an override or a model the band
    // stays as it is.
    const auto pins = pinned.pinnedOverride();
    if (!pins || !model)
        return std::nullopt;
    const auto all = Catalog::apps(grid.nodes());
    const long limit = grid.recentsLimit();
    return model->bandPaths(std::unordered_set<std::string>(all.begin(), all.end()), limit, pins);
}

void TileArranger::begin()
{
    if (model)
        model->restartHistory();
}

void TileArranger::end()
{
    // Drags are cancelled through the same finishing methods as a real drop, so the lifted tile is
    // put back and onLanded still runs; otherwise changes waiting for the landing would stay held.
    if (session.isActive()) {
        session.cancel();
        finishDrag({});
    }
    if (pinned.isActive()) {
        pinned.cancel();
        finishPinned({});
    }
    // With Alt cleared first, leaveEditMode() finds optionHeld false and switches the wiggling
    // straight off.
    setOptionHeld(false);
    leaveEditMode();
}

// MARK: edit mode

void TileArranger::enterEditMode()
{
    if (editing)
        return;
    editing = true;
    // Apps may have been installed, or tools put on PATH, since the last time.
    removals->refresh();
    grid.setWiggling(true);
    grid.layoutTiles(false);
    grid.showHint();
}

void TileArranger::leaveEditMode()
{
    if (!editing)
        return;
    editing = false;
    // Alt may still be down, and it keeps the tiles wiggling without edit mode.
    grid.setWiggling(optionHeld);
    grid.layoutTiles(false);
    grid.showHint();
}

bool TileArranger::isWiggling() const
{
    return grid.isWiggling();
}

void TileArranger::setOptionHeld(bool held)
{
    if (optionHeld == held)
        return;
    optionHeld = held;
    // Holding Alt previews the arranging mode: the tiles wiggle and the hint says what can be done.
    if (!editing)
        grid.setWiggling(held);
    grid.showHint();
}

void TileArranger::appRemoved(const std::string& path)
{
    // A removal cannot be undone here; the app also leaves every earlier step.
    if (model)
        model->removeApp(path);
    // The owner rescans, so the app also leaves the hidden list and whatever else holds it.
    grid.appRemoved(path);
}

// MARK: drag and drop

std::optional<std::string> TileArranger::openFolderID() const
{
    // A search hides the folder even though its key is still held, so a drag scene or a title
    // click does not treat it as open then.
    const auto& key = grid.openFolderKey();
    if (!key || grid.isSearching())
        return std::nullopt;
    for (const auto& node : grid.nodes())
        if (node.key() == *key)
            return node.folderID();
    return std::nullopt;
}

DragScene TileArranger::sceneOfGrid() const
{
    DragScene scene;
    for (const auto& tile : grid.currentTiles())
        scene.items.push_back({ tile.key, tile.isFolder, tile.path, tile.folderID });
    scene.metrics = grid.metrics();
    scene.page = grid.page();
    scene.pageCount = grid.pageCount();
    // The items are already the tiles shown; an open folder adds its id and panel. It is handled
    // as a single page, so the main grid's page and page count are replaced by 0 and 1.
    if (const auto folder = openFolderID()) {
        scene.folderID = folder;
        scene.panel = grid.folderPanel();
        scene.page = 0;
        scene.pageCount = 1;
    }
    return scene;
}

DragScene TileArranger::sceneOfFolder(const std::string& folderID, bool fromGrid) const
{
    DragScene scene;
    const FolderEntry* folder = findFolder(grid.nodes(), folderID);
    if (folder)
        for (const auto& path : folder->paths)
            scene.items.push_back({ appKey(path), false, path, std::nullopt });
    // Once the grid shows the folder, its own metrics and panel are read. Before that they are
    // computed for the members plus a tile joining from outside: a folder of 4 apps with a foreign
    // tile over it is measured for 5 cells, though `items` still lists 4.
    if (fromGrid) {
        scene.metrics = grid.metrics();
        scene.panel = grid.folderPanel();
    } else {
        const long joining = folder ? tilesJoining(*folder) : 0;
        const auto [metrics, panel]
            = GridMetrics::makeFolder(static_cast<long>(scene.items.size()) + joining, grid.viewSize());
        scene.metrics = metrics;
        scene.panel = panel;
    }
    scene.folderID = folderID;
    return scene;
}

// Applies one update in a fixed order: edit mode, lifting, page turn and folder opening first,
// then a single layout pass that covers them all. The eject bar and the lifted tile's position
// come last, since they depend on the scene and panel set before.
void TileArranger::handle(const DragUpdate& update)
{
    if (update.enterEditMode)
        enterEditMode();
    if (update.lifted) {
        grid.liftTile(session.draggingKey(), mainGroup);
    }
    if (update.turnToPage)
        grid.turnTo(*update.turnToPage);
    if (update.openFolderID) {
        // The session moves into the folder before the grid shows it, so the pass that opens it
        // already lays out the folder's members around the lifted tile.
        session.enterFolder(sceneOfFolder(*update.openFolderID, false));
        grid.openFolder(folderKey(*update.openFolderID));
        // Entered a second time with the metrics and panel the grid now reports, in place of those
        // computed before it opened.
        session.enterFolder(sceneOfFolder(*update.openFolderID, true));
    }
    if (update.previewChanged || update.openFolderID || update.turnToPage || update.lifted)
        grid.layoutTiles(true);
    if (update.lifted || update.ejectChanged || update.openFolderID)
        updateEjectBar();
    // Placed again after the layout pass, so the lifted tile stays under the pointer even when the
    // update came from the timer and the mouse did not move.
    if (session.isLifted())
        followPointer();
}

void TileArranger::schedule()
{
    const auto deadline = session.nextDeadline();
    if (!deadline) {
        timer->stop();
        return;
    }
    const double wait = std::max(*deadline - now(), 0.0);
    // Rounded up so the timer is not set to fire before the deadline: 0.4123 seconds becomes 413
    // ms. A deadline already past gives 0, and starting the timer again replaces the earlier wait.
    timer->start(static_cast<int>(std::ceil(wait * 1000)));
}

void TileArranger::finishDrag(const DropOutcome& outcome)
{
    // The timer goes first, so no tick reaches a session whose drag is over. The tile is then put
    // down and forgotten before the outcome is looked at, which holds for cancelled drags as well.
    timer->stop();
    grid.dropTile();
    draggedTile.reset();
    updateEjectBar();
    using Kind = DropOutcome::Kind;
    switch (outcome.kind) {
    case Kind::click:
        // A press that never became a drag. Changes that waited are let in and laid out before the
        // tile is activated.
        landed();
        grid.layoutTiles(false);
        grid.activate(outcome.key);
        return;
    case Kind::none:
        landed();
        grid.layoutTiles(true);
        return;
    default:
        break;
    }
    // Behind a change made during the drag, the grid still shows the layout the drag began over.
    if (!model
        || !model->drop(
            outcome, newFolderID, showsOlderLayout && showsOlderLayout() ? &grid.nodes() : nullptr))
        grid.layoutTiles(true);
    // Comes after the command, because landing lets waiting changes show while the drop counts its
    // places in the layout from before them. The layout pass above runs only when nothing was
    // changed, to send the tile back to its place.
    landed();
    // The folder is left last, when the arrangement has already taken the app out, so the app's
    // own tile can be selected in the main grid.
    if (outcome.kind == Kind::eject)
        grid.leaveFolder(appKey(outcome.path));
}

void TileArranger::finishPinned(const PinnedDrop& drop)
{
    grid.dropTile();
    landed();
    switch (drop.kind) {
    case PinnedDrop::Kind::click:
        grid.activate(appKey(drop.path));
        break;
    case PinnedDrop::Kind::reorder:
        // If the reorder is refused or there is no model, this pass takes the band out of its
        // preview order again.
        if (!model || !model->reorderPinned(drop.path, drop.to))
            grid.layoutTiles(true);
        break;
    case PinnedDrop::Kind::none:
        grid.layoutTiles(true);
        break;
    }
}

bool TileArranger::pressBand(long index, QPointF viewPoint)
{
    const auto band = grid.recentTiles();
    if (index < 0 || index >= static_cast<long>(band.size()))
        return false;
    std::vector<std::string> paths;
    // A tile without a path still gets an entry, so an index into the band is also an index into
    // `paths`.
    for (const auto& tile : band)
        paths.push_back(tile.path.value_or(""));
    const auto stored = model ? model->pinned() : std::vector<std::string> {};
    const std::unordered_set<std::string> pinSet(stored.begin(), stored.end());
    // Counts the unbroken run of pins at the start of the band. With a, b, c shown and a, b, z
    // stored, it is 2: c ends the run, and z is pinned but not shown. The full stored list is
    // passed along too, so pins that are not shown are not lost from sight.
    long shownPins = 0;
    while (shownPins < static_cast<long>(paths.size())
        && pinSet.count(paths[static_cast<std::size_t>(shownPins)]))
        ++shownPins;
    // Recents that are not pinned only open; the grid handles their clicks.
    return pinned.press(paths, shownPins, stored, grid.recentBandMetrics(), index, toPoint(viewPoint));
}

void TileArranger::followPointer()
{
    const bool inBand = pinned.isLifted();
    const Point p = inBand ? pinned.pointer() : session.pointer();
    const Point grab = inBand ? pinned.grabOffset() : session.grabOffset();
    // Subtracting the grab offset keeps the tile where it was gripped instead of jumping to the
    // pointer. Whole coordinates are used: a pointer at 200.6 with an offset of 8.2 gives 192.
    grid.moveLiftedTile(QPointF(std::lround(p.x - grab.x), std::lround(p.y - grab.y)));
}

void TileArranger::updateEjectBar()
{
    if (!session.showsEjectBar()) {
        grid.setEjectBar(std::nullopt, false);
        return;
    }
    // The bar is placed from the session's scene, not from the grid's panel, so it matches the
    // geometry the drag itself is judged by.
    grid.setEjectBar(
        EjectZone::barFrame(session.currentScene().panel, grid.viewSize()), session.inEjectZone());
}

// MARK: menu

std::vector<TileMenuItem> TileArranger::menuAt(QPointF viewPoint) const
{
    const Tile* tile = grid.tileAt(grid.hitTest(viewPoint));
    if (!tile)
        return {};
    // "Open" here means a folder key is held, also while search results stand in for its members.
    std::optional<std::string> folder;
    if (const auto& key = grid.openFolderKey())
        for (const auto& node : grid.nodes())
            if (node.key() == *key)
                folder = node.folderID();
    return TileMenu::build(subjectOf(*tile), folder, tile->path && model && model->isPinned(*tile->path));
}

void TileArranger::showMenu(QPointF viewPoint, QPoint global)
{
    const auto items = menuAt(viewPoint);
    if (items.empty() || !dialogs.popUpMenu)
        return;
    holdDismiss();
    dialogs.popUpMenu(items, global,
        [this, guard = QPointer<TileArranger>(this), items](const std::optional<std::size_t>& chosen) {
            if (!guard)
                return;
            // Released before the item runs, because renaming and editing aliases open a dialog
            // that takes a hold of its own.
            releaseDismiss();
            if (chosen && *chosen < items.size())
                perform(items[*chosen]);
        });
}

void TileArranger::perform(const TileMenuItem& item)
{
    // What the string holds depends on the action: a tile key for open, a folder id for rename, an
    // app path for reveal, pin, unpin, aliases and hide, and a path with a folder id for eject.
    const std::string& value = item.represented;
    switch (item.action) {
    case TileMenuAction::open:
        grid.activate(value);
        break;
    case TileMenuAction::reveal:
        grid.reveal(value);
        break;
    case TileMenuAction::rename:
        renameFolder(value);
        break;
    case TileMenuAction::eject:
        // A value that does not parse, or a missing model, leaves both the arrangement and the
        // open folder as they are.
        if (const auto request = TileMenu::parseEject(value); request && model) {
            model->eject(request->path, request->folderID);
            grid.leaveFolder(appKey(request->path));
        }
        break;
    case TileMenuAction::pin:
        if (model)
            model->pin(value);
        afterPins();
        break;
    case TileMenuAction::unpin:
        if (model)
            model->unpin(value);
        afterPins();
        break;
    case TileMenuAction::aliases:
        editAliases(value);
        break;
    case TileMenuAction::hide:
        if (model)
            model->hide(value);
        afterPins();
        break;
    case TileMenuAction::separator:
        break;
    }
}

void TileArranger::afterPins()
{
    grid.showHint();
}

void TileArranger::renameFolder(const std::string& folderID)
{
    const FolderEntry* folder = findFolder(grid.nodes(), folderID);
    if (!folder)
        return;
    if (!dialogs.askFolderName)
        return;
    holdDismiss();
    dialogs.askFolderName(QString::fromStdString(folder->name),
        [this, guard = QPointer<TileArranger>(this), folderID](const std::optional<QString>& name) {
            if (!guard)
                return;
            releaseDismiss();
            if (name && model)
                model->rename(folderID, name->toStdString());
        });
}

void TileArranger::editAliases(const std::string& path)
{
    if (!model)
        return;
    const QString name = QString::fromStdString(grid.titleOf(path));
    // An app without aliases starts the dialog with an empty text. The joined words are what the
    // user edits, and the answer is parsed back into a list.
    const auto known = model->aliases().find(path);
    const QString current = QString::fromStdString(
        known == model->aliases().end() ? std::string() : Aliases::join(known->second));
    if (!dialogs.askAliases)
        return;
    holdDismiss();
    dialogs.askAliases(name, current,
        [this, guard = QPointer<TileArranger>(this), path](const std::optional<QString>& text) {
            if (!guard)
                return;
            releaseDismiss();
            if (text && model)
                model->setAliases(path, Aliases::parse(text->toStdString()));
        });
}

// The launcher must not dismiss itself while a dialog or menu is up; once the last is gone it does
// as it did before the first.
void TileArranger::holdDismiss()
{
    // Only the step from 0 to 1 asks the grid. If a second dialog did so too, it would record the
    // true set by the first, and the last release would leave the launcher held.
    if (dialogsUp++ == 0)
        dismissBefore = grid.holdDismiss(true);
}

void TileArranger::releaseDismiss()
{
    // With two dialogs up, the first release takes the count from 2 to 1 and changes nothing; the
    // second reaches 0 and restores the earlier setting. The test for a positive count keeps an
    // extra release from going below zero.
    if (dialogsUp > 0 && --dialogsUp == 0)
        grid.holdDismiss(dismissBefore);
}

// MARK: undo

void TileArranger::landed()
{
    if (onLanded)
        onLanded();
}

bool TileArranger::undo()
{
    // False means that nothing was undone, either for want of a model or because the model reports
    // so. The key handler uses up the key in both cases.
    return model && model->undo();
}

bool TileArranger::redo()
{
    return model && model->redo();
}

} // namespace veyra
