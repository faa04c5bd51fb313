#include "ui/grid/tile_arranger.h"

#include "core/arrange/eject_zone.h"
#include "core/catalog/catalog.h"
#include "core/grid/grid_chrome.h"
#include "core/state/hidden_apps.h"
#include "core/state/preferences.h"
#include "core/state/recents.h"
#include "core/util/uuid.h"
#include "ui/grid/grid_items.h"
#include "ui/grid/grid_view.h"
#include "ui/grid/tile_layers.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QGraphicsScene>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

namespace veyra {

namespace {

constexpr double ejectBarRadius = 18;
constexpr double ejectBarFillAlpha = 0.55;
constexpr double ejectTextSize = 13;
constexpr double ejectArmedFillAlpha = 0.8;

Point toPoint(QPointF p)
{
    return { p.x(), p.y() };
}

QRectF toQt(const Rect& r)
{
    return { r.x, r.y, r.width, r.height };
}

bool hitsTile(const GridMetrics& metrics, long index, Point p)
{
    return GridChrome::hitsTile(metrics, metrics.cellFrame(index), p);
}

TileMenuSubject subjectOf(const Tile& tile)
{
    return { tile.key, tile.isFolder, tile.path, tile.folderID };
}

const FolderEntry* findFolder(const Layout& nodes, const std::string& id)
{
    for (const auto& node : nodes)
        if (const auto* folder = node.asFolder(); folder && folder->id == id)
            return folder;
    return nullptr;
}

} // namespace

TileArranger::TileArranger(GridView& view)
    : grid(view)
    , session([this] { return now(); })
    , timer(new QTimer(this))
{
    elapsed.start();
    newFolderID = [] { return Uuid::make(); };
    dialogs = ArrangeDialogs::standard(&grid);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this] {
        handle(session.tick());
        schedule();
    });
    steps.reset(grid.nodes());
}

TileArranger::~TileArranger()
{
    delete ejectLabel;
    delete ejectBar;
}

double TileArranger::now() const
{
    return grid.clock ? grid.clock() : static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
}

// MARK: hooks from the grid

bool TileArranger::mousePress(QMouseEvent* event)
{
    if (grid.isLoadingIcons())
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
    if (session.isActive() || pinned.isActive())
        return true;
    if (editing && pressBadge(at))
        return true;
    if (pressBand(at))
        return true;
    if (TileList::isSearching(grid.query()))
        return false;
    if (const auto index = tileIndexAt(at)) {
        const auto tiles = grid.currentTiles();
        draggedTile = tiles[*index];
        if (!session.press(sceneOfGrid(), static_cast<long>(*index), toPoint(at)))
            return false;
        schedule();
        event->accept();
        return true;
    }
    if (const auto folder = openFolderID();
        folder && GridChrome::folderTitleFrame(grid.folderPanel()).contains(toPoint(at))) {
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
        const bool wasLifted = pinned.isLifted();
        const bool changed = pinned.move(toPoint(at));
        if (pinned.isLifted() && !wasLifted) {
            liftedKey = appKey(pinned.draggingPath());
            liftedInBand = true;
            liftVisuals(liftedGroup(), true);
        }
        if (changed)
            grid.layoutTiles(true);
        followPointer();
        return true;
    }
    if (!session.isActive())
        return false;
    handle(session.move(toPoint(at)));
    schedule();
    return true;
}

bool TileArranger::mouseRelease(QMouseEvent* event)
{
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
    const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_Z
        && (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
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

std::optional<std::vector<Tile>> TileArranger::previewTiles(const std::vector<Tile>& current) const
{
    if (!session.isLifted() || !draggedTile)
        return std::nullopt;
    std::unordered_map<std::string, const Tile*> byKey;
    for (const auto& tile : current)
        byKey.emplace(tile.key, &tile);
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
    for (const auto& path : folder.paths)
        if (appKey(path) == draggedTile->key)
            return 0;
    return 1;
}

bool TileArranger::isLifted(const std::string& key, bool inBand) const
{
    return !liftedKey.empty() && key == liftedKey && inBand == liftedInBand;
}

std::optional<std::string> TileArranger::dropTargetKey() const
{
    return session.mergeTargetKey();
}

bool TileArranger::showsBadge(const Tile& tile) const
{
    if (!editing || tile.isFolder || !tile.path)
        return false;
    auto [it, fresh] = deletable.try_emplace(*tile.path, false);
    if (fresh)
        it->second = Deletability::isDeletable(*tile.path, fileExists);
    return it->second;
}

std::optional<std::vector<std::string>> TileArranger::recentPreviewPaths() const
{
    const auto pins = pinned.pinnedOverride();
    if (!pins)
        return std::nullopt;
    const auto all = Catalog::apps(grid.nodes());
    const long limit = TileList::recentsLimit(
        static_cast<long>(std::max<std::int64_t>(Preferences::recentsMaxCount(), 0)), grid.metrics().columns);
    return Recents::display(std::unordered_set<std::string>(all.begin(), all.end()), limit, pins);
}

void TileArranger::begin()
{
    steps.reset(grid.nodes());
}

void TileArranger::end()
{
    if (session.isActive()) {
        session.cancel();
        finishDrag({});
    }
    if (pinned.isActive()) {
        pinned.cancel();
        finishPinned({});
    }
    leaveEditMode();
}

// MARK: edit mode

void TileArranger::enterEditMode()
{
    if (editing)
        return;
    editing = true;
    deletable.clear();
    if (!wiggle) {
        wiggle = new QVariantAnimation(this);
        wiggle->setStartValue(0.0);
        wiggle->setEndValue(2 * std::numbers::pi);
        wiggle->setDuration(wigglePeriodMs);
        wiggle->setLoopCount(-1);
        connect(wiggle, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyWiggle(value.toDouble()); });
    }
    wiggle->start();
    grid.layoutTiles(false);
    if (grid.onHint)
        grid.onHint(grid.hintText());
}

void TileArranger::leaveEditMode()
{
    if (!editing)
        return;
    editing = false;
    if (wiggle)
        wiggle->stop();
    for (const auto& [key, group] : grid.layers())
        group->root->setRotation(0);
    grid.layoutTiles(false);
    if (grid.onHint)
        grid.onHint(grid.hintText());
}

bool TileArranger::isWiggling() const
{
    return wiggle && wiggle->state() == QAbstractAnimation::Running;
}

void TileArranger::applyWiggle(double phase)
{
    // Tiles swing out of step (half of them in the opposite phase), so the grid shivers rather than
    // sways. The split follows the key, so a tile keeps its phase when others move.
    for (const auto& [key, group] : grid.layers()) {
        if (isLifted(key, false))
            continue;
        const double offset = std::hash<std::string> {}(key) % 2 ? std::numbers::pi : 0.0;
        group->root->setRotation(wiggleDegrees * std::sin(phase + offset));
    }
}

bool TileArranger::pressBadge(QPointF viewPoint)
{
    const auto tiles = grid.currentTiles();
    const GridMetrics& metrics = grid.metrics();
    const Point onStrip { viewPoint.x() + grid.scrollX(), viewPoint.y() };
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (!showsBadge(tiles[i]))
            continue;
        const Rect icon = metrics.iconFrame(metrics.cellFrame(static_cast<long>(i)));
        if (GridChrome::badgeFrame(icon).contains(onStrip)) {
            moveToTrash(tiles[i]);
            return true;
        }
    }
    return false;
}

void TileArranger::moveToTrash(const Tile& tile)
{
    if (!tile.path)
        return;
    const std::string path = *tile.path;
    const QString name = QString::fromStdString(tile.title);
    if (!modal([&] { return dialogs.confirmTrash && dialogs.confirmTrash(name); }))
        return;
    std::string reason;
    if (!trash || !trash(path, reason)) {
        modal([&] {
            if (dialogs.trashFailed)
                dialogs.trashFailed(name, QString::fromStdString(reason));
            return 0;
        });
        return;
    }
    syncHistory();
    // Trashing cannot be undone here; the app also leaves every earlier step.
    steps.forgetApp(path);
    deletable.erase(path);
    show(Catalog::remove(path, grid.nodes()));
}

// MARK: drag and drop

std::optional<std::size_t> TileArranger::tileIndexAt(QPointF viewPoint) const
{
    const auto tiles = grid.currentTiles();
    const GridMetrics& metrics = grid.metrics();
    const Point onStrip { viewPoint.x() + grid.scrollX(), viewPoint.y() };
    const long perPage = std::max(metrics.slotsPerPage(), 1L);
    const long first = std::max(grid.page(), 0L) * perPage;
    const long end = std::min<long>(first + perPage, static_cast<long>(tiles.size()));
    for (long i = first; i < end; ++i)
        if (hitsTile(metrics, i, onStrip))
            return static_cast<std::size_t>(i);
    return std::nullopt;
}

std::optional<std::string> TileArranger::openFolderID() const
{
    const auto& key = grid.openFolderKey();
    if (!key || TileList::isSearching(grid.query()))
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
    if (fromGrid) {
        scene.metrics = grid.metrics();
        scene.panel = grid.folderPanel();
    } else {
        const QSize size = grid.viewport()->size();
        const long joining = folder ? tilesJoining(*folder) : 0;
        const auto [metrics, panel] = GridMetrics::makeFolder(
            static_cast<long>(scene.items.size()) + joining, { double(size.width()), double(size.height()) });
        scene.metrics = metrics;
        scene.panel = panel;
    }
    scene.folderID = folderID;
    return scene;
}

void TileArranger::handle(const DragUpdate& update)
{
    if (update.enterEditMode)
        enterEditMode();
    if (update.lifted) {
        liftedKey = session.draggingKey();
        liftedInBand = false;
        liftVisuals(liftedGroup(), true);
    }
    if (update.turnToPage)
        grid.turnToPage(*update.turnToPage, true);
    if (update.openFolderID) {
        // The session moves into the folder before the grid shows it, so the pass that opens it
        // already lays out the folder's members around the lifted tile.
        session.enterFolder(sceneOfFolder(*update.openFolderID, false));
        grid.openFolder(folderKey(*update.openFolderID));
        session.enterFolder(sceneOfFolder(*update.openFolderID, true));
    }
    if (update.previewChanged || update.openFolderID || update.turnToPage || update.lifted)
        grid.layoutTiles(true);
    if (update.lifted || update.ejectChanged || update.openFolderID)
        updateEjectBar();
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
    timer->start(static_cast<int>(std::ceil(wait * 1000)));
}

void TileArranger::finishDrag(const DropOutcome& outcome)
{
    timer->stop();
    liftVisuals(liftedGroup(), false);
    liftedKey.clear();
    draggedTile.reset();
    updateEjectBar();
    using Kind = DropOutcome::Kind;
    switch (outcome.kind) {
    case Kind::click:
        grid.layoutTiles(false);
        grid.activate(outcome.key);
        return;
    case Kind::none:
        grid.layoutTiles(true);
        return;
    default:
        break;
    }
    const Layout next = DropApply::apply(outcome, grid.nodes(), newFolderID);
    commit(next);
    if (outcome.kind == Kind::eject)
        grid.leaveFolder(appKey(outcome.path));
}

void TileArranger::finishPinned(const PinnedDrop& drop)
{
    liftVisuals(liftedGroup(), false);
    liftedKey.clear();
    switch (drop.kind) {
    case PinnedDrop::Kind::click:
        grid.activate(appKey(drop.path));
        break;
    case PinnedDrop::Kind::reorder:
        Recents::reorderPinned(drop.path, drop.to);
        grid.recentsChanged();
        grid.layoutTiles(true);
        break;
    case PinnedDrop::Kind::none:
        grid.layoutTiles(true);
        break;
    }
}

bool TileArranger::pressBand(QPointF viewPoint)
{
    if (!grid.isRecentBandShown())
        return false;
    const auto band = grid.recentTiles();
    const GridMetrics& metrics = grid.recentBandMetrics();
    const Point p = toPoint(viewPoint);
    std::vector<std::string> paths;
    for (const auto& tile : band)
        paths.push_back(tile.path.value_or(""));
    const auto stored = Recents::loadPinned();
    const std::unordered_set<std::string> pinSet(stored.begin(), stored.end());
    long shownPins = 0;
    while (shownPins < static_cast<long>(paths.size())
        && pinSet.count(paths[static_cast<std::size_t>(shownPins)]))
        ++shownPins;
    for (std::size_t i = 0; i < band.size(); ++i) {
        if (!hitsTile(metrics, static_cast<long>(i), p))
            continue;
        // Recents that are not pinned only open; the grid handles their clicks.
        return pinned.press(paths, shownPins, stored, metrics, static_cast<long>(i), p);
    }
    return false;
}

TileLayers* TileArranger::liftedGroup() const
{
    if (liftedKey.empty())
        return nullptr;
    // Chosen when the tile lifted: by the time the drop is handled the drag has already ended.
    const auto& map = liftedInBand ? grid.recentLayers() : grid.layers();
    const auto it = map.find(liftedKey);
    return it == map.end() ? nullptr : it->second.get();
}

void TileArranger::liftVisuals(TileLayers* group, bool lifted)
{
    if (!group) {
        liftedHome = nullptr;
        return;
    }
    QGraphicsItem* root = group->root;
    if (lifted) {
        if (group->motion)
            group->motion->stop();
        // Out of the strip, so page turns slide the grid under the tile and not the tile away.
        liftedHome = root->parentItem();
        const QPointF scenePos = root->scenePos();
        root->setParentItem(nullptr);
        root->setPos(scenePos);
        root->setZValue(liftZ);
        root->setScale(liftScale);
        root->setRotation(0);
        auto* shadow = new QGraphicsDropShadowEffect;
        shadow->setBlurRadius(liftShadowBlur);
        shadow->setOffset(0, 6);
        shadow->setColor(QColor::fromRgbF(0, 0, 0, liftShadowAlpha));
        group->icon->setGraphicsEffect(shadow);
    } else {
        if (liftedHome) {
            const QPointF scenePos = root->scenePos();
            root->setParentItem(liftedHome);
            root->setPos(liftedHome->mapFromScene(scenePos));
        }
        liftedHome = nullptr;
        root->setZValue(0);
        root->setScale(1);
        group->icon->setGraphicsEffect(nullptr);
    }
}

void TileArranger::followPointer()
{
    TileLayers* group = liftedGroup();
    if (!group)
        return;
    const Point p = liftedInBand ? pinned.pointer() : session.pointer();
    const Point grab = liftedInBand ? pinned.grabOffset() : session.grabOffset();
    const QPointF centre
        = grid.mapToScene(QPoint(int(std::lround(p.x - grab.x)), int(std::lround(p.y - grab.y))));
    group->root->setPos(group->root->parentItem() ? group->root->parentItem()->mapFromScene(centre) : centre);
    group->target = group->root->pos();
}

void TileArranger::updateEjectBar()
{
    const bool visible = session.showsEjectBar();
    if (!visible && !ejectBar)
        return;
    if (!ejectBar) {
        ejectBar = new PlateItem;
        ejectBar->setZValue(ejectBarZ);
        ejectBar->setRadius(ejectBarRadius);
        ejectLabel = new TextItem;
        ejectLabel->setZValue(ejectBarZ + 1);
        QFont font;
        font.setPixelSize(static_cast<int>(ejectTextSize));
        font.setWeight(QFont::Medium);
        ejectLabel->setFont(font);
        ejectLabel->setColor(Qt::white);
        ejectLabel->setAlignment(Qt::AlignHCenter);
        grid.QGraphicsView::scene()->addItem(ejectBar);
        grid.QGraphicsView::scene()->addItem(ejectLabel);
    }
    ejectBar->setVisible(visible);
    ejectLabel->setVisible(visible);
    if (!visible)
        return;
    const QSize size = grid.viewport()->size();
    const Rect frame
        = EjectZone::barFrame(session.currentScene().panel, { double(size.width()), double(size.height()) });
    ejectBar->setFrame(toQt(frame));
    ejectBar->setFill(
        QColor::fromRgbF(0, 0, 0, session.inEjectZone() ? ejectArmedFillAlpha : ejectBarFillAlpha));
    ejectLabel->setFrame(toQt(frame));
    ejectLabel->setText(QString::fromUtf8(EjectZone::text(session.inEjectZone())));
}

bool TileArranger::isEjectBarVisible() const
{
    return ejectBar && ejectBar->isVisible();
}

QString TileArranger::ejectBarText() const
{
    return ejectLabel ? ejectLabel->text() : QString();
}

QRectF TileArranger::ejectBarFrame() const
{
    return ejectBar ? ejectBar->frame() : QRectF();
}

// MARK: menu

std::optional<Tile> TileArranger::menuTileAt(QPointF viewPoint) const
{
    const Point p = toPoint(viewPoint);
    if (grid.isRecentBandShown()) {
        const auto band = grid.recentTiles();
        for (std::size_t i = 0; i < band.size(); ++i)
            if (hitsTile(grid.recentBandMetrics(), static_cast<long>(i), p))
                return band[i];
    }
    auto tiles = grid.currentTiles();
    if (const auto preview = previewTiles(tiles))
        tiles = *preview;
    const Point onStrip { p.x + grid.scrollX(), p.y };
    for (std::size_t i = 0; i < tiles.size(); ++i)
        if (hitsTile(grid.metrics(), static_cast<long>(i), onStrip))
            return tiles[i];
    return std::nullopt;
}

std::vector<TileMenuItem> TileArranger::menuAt(QPointF viewPoint) const
{
    const auto tile = menuTileAt(viewPoint);
    if (!tile)
        return {};
    // "Open" here means a folder key is held, also while search results stand in for its members.
    std::optional<std::string> folder;
    if (const auto& key = grid.openFolderKey())
        for (const auto& node : grid.nodes())
            if (node.key() == *key)
                folder = node.folderID();
    return TileMenu::build(subjectOf(*tile), folder, tile->path && Recents::isPinned(*tile->path));
}

void TileArranger::showMenu(QPointF viewPoint, QPoint global)
{
    const auto items = menuAt(viewPoint);
    if (items.empty() || !dialogs.popUpMenu)
        return;
    const auto chosen = modal([&] { return dialogs.popUpMenu(items, global); });
    if (chosen && *chosen < items.size())
        perform(items[*chosen]);
}

void TileArranger::perform(const TileMenuItem& item)
{
    const std::string& value = item.represented;
    switch (item.action) {
    case TileMenuAction::open:
        grid.activate(value);
        break;
    case TileMenuAction::reveal:
        if (grid.onReveal)
            grid.onReveal(value);
        break;
    case TileMenuAction::rename:
        renameFolder(value);
        break;
    case TileMenuAction::eject:
        if (const auto request = TileMenu::parseEject(value)) {
            commit(Catalog::eject(request->path, request->folderID, grid.nodes()));
            grid.leaveFolder(appKey(request->path));
        }
        break;
    case TileMenuAction::pin:
        Recents::pin(value);
        Preferences::setShowRecents(true);
        afterPins();
        break;
    case TileMenuAction::unpin:
        Recents::unpin(value);
        afterPins();
        break;
    case TileMenuAction::hide:
        HiddenApps::hide(value);
        Recents::unpin(value);
        commit(Catalog::remove(value, grid.nodes()), value);
        afterPins();
        break;
    case TileMenuAction::separator:
        break;
    }
}

void TileArranger::afterPins()
{
    grid.recentsChanged();
    grid.applyPreferences();
    if (grid.onHint)
        grid.onHint(grid.hintText());
}

void TileArranger::renameFolder(const std::string& folderID)
{
    const FolderEntry* folder = findFolder(grid.nodes(), folderID);
    if (!folder)
        return;
    const QString current = QString::fromStdString(folder->name);
    const auto name
        = modal([&] { return dialogs.askFolderName ? dialogs.askFolderName(current) : std::nullopt; });
    if (!name)
        return;
    commit(Catalog::rename(folderID, name->toStdString(), grid.nodes()));
}

template <typename Dialog> auto TileArranger::modal(Dialog&& dialog) -> decltype(dialog())
{
    // The launcher must not dismiss itself while a dialog or menu is up.
    const bool was = grid.suspendDismiss;
    grid.suspendDismiss = true;
    auto result = dialog();
    grid.suspendDismiss = was;
    return result;
}

// MARK: layout changes and undo

void TileArranger::syncHistory()
{
    // A rescan may have replaced the layout since the last step; history starts over from it then.
    if (steps.current() != grid.nodes())
        steps.reset(grid.nodes());
}

void TileArranger::commit(Layout next, std::optional<std::string> hiddenPath)
{
    syncHistory();
    if (!steps.record(next, std::move(hiddenPath))) {
        grid.layoutTiles(true);
        return;
    }
    show(next);
}

void TileArranger::show(const Layout& next)
{
    grid.setNodes(next);
    if (grid.onNodesChanged)
        grid.onNodesChanged(next);
}

bool TileArranger::undo()
{
    syncHistory();
    const auto step = steps.undo();
    if (!step)
        return false;
    if (step->unhide)
        HiddenApps::unhide(*step->unhide);
    show(step->layout);
    return true;
}

bool TileArranger::redo()
{
    syncHistory();
    const auto step = steps.redo();
    if (!step)
        return false;
    if (step->hide) {
        HiddenApps::hide(*step->hide);
        Recents::unpin(*step->hide);
        grid.recentsChanged();
    }
    show(step->layout);
    return true;
}

} // namespace veyra
