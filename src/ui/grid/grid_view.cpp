/*
 * Holds the launcher's state (nodes, recents, names, query, settings) and turns it into tiles on
 * screen. An update changes that state, invalidates the tile source where the list depends on it,
 * and then runs a pass: relayout settles scale, metrics and page before layoutTiles places tiles,
 * band and icons. Restyling calls layoutTiles alone and keeps the metrics. Clicks and keys are
 * offered to arranging first, then to the pointer or key helper, which act through the Surface
 * methods here. Those helpers hold references to shownTiles, gridMetrics and rows, so each pass
 * updates these in place.
 */
#include "ui/grid/grid_view.h"

#include "core/grid/grid_chrome.h"
#include "core/search/search_rank.h"
#include "ui/grid/grid_items.h"
#include "ui/grid/grid_keys.h"
#include "ui/grid/grid_pointer.h"
#include "ui/grid/icon_presenter.h"
#include "ui/grid/loading_overlay.h"
#include "ui/grid/tile_arranger.h"
#include "ui/icons/system_icons.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>

#include <algorithm>
#include <cmath>

namespace veyra {

namespace {

constexpr double defaultWidth = 1200;
constexpr double defaultHeight = 800;
constexpr double scaleThreshold = 0.05;
constexpr double scaleWithoutWindow = 2;
constexpr long maxRecentsSetting = 1000; // more than any screen has columns

double monotonicSeconds()
{
    // Started by the first call, so the seconds count from then and only differences between two
    // readings mean anything.
    static QElapsedTimer monotonic;
    if (!monotonic.isValid())
        monotonic.start();
    return static_cast<double>(monotonic.nsecsElapsed()) / 1e9;
}

} // namespace

GridView::GridView(IconRaster::RenderFunction render, QWidget* parent)
    : QGraphicsView(parent)
    , raster(new IconRaster(
          render ? std::move(render) : SystemIcons::renderFunction(SystemIcons::fileIconSource()), this))
    , chrome(std::make_unique<GridScene>(*this))
    , pages(std::make_unique<PageScroller>(this))
{
    clock = monotonicSeconds;

    chrome->attach(*this, { defaultWidth, defaultHeight });
    setFocusPolicy(Qt::StrongFocus);

    // The lambda reads otherNames through this at each search, so refreshOtherNames takes effect
    // without installing the function again.
    state.search = [this](const std::vector<TileList::NamedPath>& named, std::string_view query,
                       const std::vector<std::string>& recent, const std::vector<std::string>& pinned,
                       const JsonLists::Counts& counts) {
        return SearchRank::filterPlaces(named, query, recent, pinned, counts, otherNames);
    };
    gridMetrics = GridMetrics::make({ defaultWidth, defaultHeight }, settingsShown.density, 0);

    indicator = &chrome->dots();
    strip = &chrome->strip();
    placer = std::make_unique<TilePlacer>(*this, *strip, chrome->band());
    // Asked for each tile's ring and badge. It may run while arranging does not exist yet or any
    // more, hence the null test. In the main grid a drop target's ring replaces the selection's;
    // tiles of other groups get the selection's ring at most.
    placer->look = [this](const Tile& tile, TileGroupId group) {
        TilePlacer::Look look;
        if (selection.rings(tile.key, group))
            look.ring = RingStyle::selected;
        if (group != mainGroup)
            return look;
        if (!arranging)
            return look;
        // Only a lifted tile hovers over another: without one there is no drop target to ask for.
        if (arranging->isLifted() && arranging->dropTargetKey() == tile.key)
            look.ring = RingStyle::dropTarget;
        look.badge = arranging->showsBadge(tile);
        look.busy = arranging->isRemoving(tile);
        return look;
    };
    // This and the next callback use lift and icons, which are created just below because both
    // need the placer. They look the members up when called, so nothing may place a tile before
    // the two exist.
    placer->isHeld = [this](const std::string& key, TileGroupId group) { return lift->isLifted(key, group); };
    placer->paintRowTile = [this](TileLayers& group, const Tile& tile) { icons->paint(group, tile); };
    lift = std::make_unique<TileLift>(*this, *placer);
    icons = std::make_unique<IconPresenter>(*raster, *placer);

    pages->onScroll = [this] { applyScroll(); };
    folders = std::make_unique<FolderPresenter>(state, *pages, selection);
    folders->relayout = [this] { layoutPass(); };
    folders->restyle = [this] { layoutTiles(false); };
    folders->pageWidth = [this] { return static_cast<double>(viewport()->width()); };
    folders->joining
        = [this](const FolderEntry& folder) { return arranging ? arranging->tilesJoining(folder) : 0; };
    folders->onOpenChange = [this](bool open) {
        if (onFolderOpenChange)
            onFolderOpenChange(open);
    };
    folders->onHintChange = [this] { emitHint(); };

    chrome->setScale(scale);

    arranging = std::make_unique<TileArranger>(static_cast<TileArranger::Surface&>(*this));
    // Takes shownTiles, gridMetrics and rows themselves rather than the values of one pass, so
    // hits follow the latest layout without being told.
    hits = std::make_unique<GridHitFrames>(shownTiles, gridMetrics, rows, *pages, *indicator, *folders);
    hits->covered = [this] { return loadingIcons; };
    hits->badgesShown = [this] { return arranging && arranging->isEditing(); };
    hits->badge = [this](const Tile& tile) { return arranging->showsBadge(tile); };
    pointer = std::make_unique<GridPointer>(static_cast<GridPointer::Surface&>(*this), *indicator, *pages);
    keys = std::make_unique<GridKeys>(static_cast<GridKeys::Surface&>(*this), selection, *folders, *pages,
        GridKeys::Shown { shownTiles, gridMetrics, rows });
    // Filters the whole application's events, so the Alt key is noticed also while another widget,
    // such as the search field, has the keyboard.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

GridView::~GridView()
{
    // Goes first: once it is null, the callbacks that test arranging fall back to plain tiles. The
    // icons and the lift were built on the placer and so go before it.
    arranging.reset();
    // Groups delete their items; do it before the scene goes.
    icons.reset();
    lift.reset();
    placer.reset();
}

// MARK: state from the owner

void GridView::apply(Update update, bool animated)
{
    // Aliases are searched, not shown: alone they change nothing on screen unless a search is.
    const bool pass = update.nodes || update.settings || update.recents || update.index || update.band
        || (update.aliases && TileList::isSearching(state.query));
    // Having an index in the update and having a null one differ: a null pointer takes the index
    // and its names away. The name function keeps the raw pointer, so the index must live until
    // another update replaces it.
    if (update.index) {
        searchIndex = *update.index;
        if (const AppIndex* index = searchIndex)
            state.names = [index](const std::string& path) { return index->name(path); };
        else
            state.names = nullptr;
    }
    if (update.aliases)
        userAliases = std::move(*update.aliases);
    // Built from the index and the aliases together, so it waits until both have been stored.
    if (update.index || update.aliases)
        refreshOtherNames();
    if (update.recents)
        state.recents = std::move(*update.recents);
    if (update.settings) {
        settingsShown = *update.settings;
        // A setting of -5 becomes 0 and one of 5000 becomes 1000.
        settingsShown.recentsMaxCount
            = std::clamp<long>(update.settings->recentsMaxCount, 0, maxRecentsSetting);
    }
    if (update.nodes)
        state.nodes = std::move(*update.nodes);
    if (update.nodes || update.recents)
        tileSource.invalidate();
    // Runs after the new nodes are stored and before the pass, which would otherwise ask for the
    // metrics of a folder that no longer exists.
    if (update.nodes)
        folders->closeIfGone();
    if (!pass)
        return;
    relayout(animated);
    // Looks the key up among the shown tiles, so it has to follow the pass that replaced them.
    if (update.nodes)
        forgetGoneSelection();
}

void GridView::forgetGoneSelection()
{
    // A selection whose tile is gone has no ring to take down; another pass here would stop the
    // moves that close the gap.
    if (selection.key() && !shownTile(*selection.key())) {
        selection.clear();
        // A search keeps a best match selected for Return, also when the one it had went away.
        if (TileList::isSearching(state.query))
            selectBestMatch();
    }
}

void GridView::setNodes(Layout nodes)
{
    apply({ .nodes = std::move(nodes) }, true);
}

void GridView::refreshOtherNames()
{
    static const std::vector<IndexedApp> none;
    // Without an index, the static empty list stands in, and the aliases still count.
    otherNames = SearchRank::otherNamesOf(searchIndex ? searchIndex->apps() : none, userAliases);
    tileSource.invalidate();
}

void GridView::setIndex(const AppIndex* index)
{
    apply({ .index = index }, false);
}

void GridView::setNames(TileList::NameFunction names)
{
    // Lasts until the next update that carries an index, which puts its own function here.
    state.names = std::move(names);
    tileSource.invalidate();
    layoutPass();
}

void GridView::setSearch(TileList::SearchFunction search)
{
    state.search = std::move(search);
    tileSource.invalidate();
    // The search function has no part in the list outside a search, so the pass can be left out
    // then.
    if (TileList::isSearching(state.query))
        layoutPass();
}

void GridView::setRecentsSource(TileList::RecentsSource source)
{
    apply({ .recents = std::move(source) }, false);
}

void GridView::setQuery(const QString& query)
{
    setQuery(query.toStdString());
}

void GridView::setQuery(const std::string& query)
{
    if (query == state.query)
        return;
    const bool wasSearching = TileList::isSearching(state.query);
    const bool searching = TileList::isSearching(query);
    state.query = query;
    // Stored only on entering a search, so refining the query does not overwrite it. From page 3,
    // typing "a" and then "ab" shows page 0 both times, and clearing the query goes back to 3.
    if (searching && !wasSearching)
        pageBeforeSearch = pages->page();
    const long page = searching ? 0 : (wasSearching ? pageBeforeSearch : pages->page());
    pages->jumpTo(page, Paging::pageOffset(page, width()));
    // While searching the best match is selected, so Return opens it. It is chosen before the pass,
    // which then draws its ring with the rest: restyling it afterwards would style it twice.
    selection.clear();
    // Picks from the list with any drag preview applied, because that is the order layoutTiles
    // will show and the first tile there must be the selected one.
    if (searching)
        if (const SharedTiles results = withPreview(tileSource.currentTiles(state)); !results.empty())
            selection.select(results.front().key);
    layoutPass();
    emitHint();
}

void GridView::selectBestMatch()
{
    if (shownTiles.empty())
        return;
    selection.select(shownTiles.front().key);
    // Only its ring changes: a whole pass would stop the moves under way.
    if (TileLayers* group = placer->find(shownTiles.front().key, mainGroup))
        group->style(currentTheme, RingStyle::selected);
}

void GridView::applyTheme(const Theme& theme)
{
    currentTheme = theme;
    // The placer needs the new theme before layoutTiles styles the tiles with it.
    placer->setTheme(theme);
    chrome->applyTheme(theme);
    layoutTiles(false);
    updateDots();
}

void GridView::setGridSettings(const GridSettings& settings, bool animated)
{
    apply({ .settings = settings }, animated);
}

// MARK: tile lists

std::vector<Tile> GridView::currentTiles() const
{
    return tileSource.currentTiles(state).get();
}

bool GridView::recentBandWanted(int columns) const
{
    // Search results and an open folder get the whole grid: the band would sit above them unrelated.
    if (!settingsShown.showRecents || TileList::isSearching(state.query) || TileList::openFolder(state))
        return false;
    // Even when the setting asks for it, a band without a single path to show is not wanted, so no
    // height is set aside for it.
    return !tileSource.recentPaths(state, columns, true, settingsShown.recentsMaxCount).empty();
}

std::vector<Tile> GridView::recentTiles() const
{
    // Metrics without columns would otherwise ask for a band of zero tiles.
    const int columns = std::max(gridMetrics.columns, 1);
    if (!recentBandWanted(columns))
        return {};
    return tileSource.recentTiles(state, columns, true, settingsShown.recentsMaxCount,
        arranging && arranging->isLifted() ? arranging->recentPreviewPaths() : std::nullopt);
}

long GridView::pageCount() const
{
    // An empty list is counted as one tile, so there is a page to stand on even when nothing is
    // shown.
    return gridMetrics.pageCount(std::max<long>(1, shownTiles.size()));
}

const Tile* GridView::shownTile(const std::string& key) const
{
    // The main grid is searched before the rows, so an app present in both yields its main tile.
    // The pointer leads into the current lists and must not be kept across a pass, which replaces
    // them.
    for (const Tile& tile : shownTiles) {
        if (tile.key == key)
            return &tile;
    }
    for (const TileGroup& row : rows)
        for (const Tile& tile : row.tiles)
            if (tile.key == key)
                return &tile;
    return nullptr;
}

// MARK: layout

double GridView::readBackingScale() const
{
    // Before the top-level window has a native handle there is no screen to take the ratio from,
    // so a scale of 2 is assumed. A later pass corrects it.
    const QWidget* top = window();
    return top && top->windowHandle() ? devicePixelRatioF() : scaleWithoutWindow;
}

void GridView::refreshFolderMetrics()
{
    const double w = viewport()->width(), h = viewport()->height();
    if (w <= 1 || h <= 1)
        return;
    // An open folder supplies the metrics for its own panel, and the band is not considered.
    if (std::optional<GridMetrics> folder = folders->layOut({ w, h })) {
        gridMetrics = *folder;
        return;
    }
    // Made in two steps because whether the band is wanted depends on the column count, which only
    // metrics can tell. The first set reserves no height; if the band has something to show, a
    // second set reserves GridChrome::recentBand.
    GridMetrics metrics = GridMetrics::make({ w, h }, settingsShown.density, 0);
    if (recentBandWanted(metrics.columns))
        metrics = GridMetrics::make({ w, h }, settingsShown.density, GridChrome::recentBand);
    gridMetrics = metrics;
}

void GridView::relayout(bool animated)
{
    const double w = viewport()->width(), h = viewport()->height();
    // A view that has not been given a real size yet skips the pass and leaves the earlier metrics
    // and tiles alone.
    if (w <= 1 || h <= 1)
        return;

    ++passes;
    const double backing = readBackingScale();
    // The new scale reaches raster, placer and chrome before anything is placed, so this pass
    // already draws at it. Differences up to 0.05 are ignored.
    if (std::abs(backing - scale) > scaleThreshold) {
        scale = backing;
        raster->setScale(scale);
        placer->setScale(scale);
        chrome->setScale(scale);
    }

    refreshFolderMetrics();
    SharedTiles tiles = tileSource.currentTiles(state);
    // The list may have shrunk, so the page is clamped against the new count before the scroll
    // offset is applied and the pages to build are chosen from it.
    pages->clampTo(gridMetrics.pageCount(std::max<long>(1, tiles.size())), w);
    setSceneRect(0, 0, w, h);
    layoutChrome();
    chrome->loading().layout({ w, h });
    // During a turn the strip is moved by the scroller's onScroll callback instead.
    if (!isTurningPage())
        applyScroll();
    layoutTiles(std::move(tiles), animated);
    updateDots();
}

void GridView::layoutChrome()
{
    const double w = viewport()->width(), h = viewport()->height();
    chrome->layout({ w, h }, folders->panel(), folders->title(), loadingIcons);
}

void GridView::applyScroll()
{
    // The strip moves by whole device pixels: every tile keeps the fraction of a pixel it sits at
    // through a page turn, so its pixel-aligned copies serve each frame instead of a filtered draw.
    strip->setPos(-std::round(pages->scroll() * scale) / scale, 0);
    // A page turn builds the pages it reaches as it goes, and lets go of those it left.
    if (!placer->isBuiltFor(shownPages())) {
        // Not animated: these tiles ride in with the strip and have no earlier place to move from.
        placer->placeGrid(shownTiles, gridMetrics, shownPages(), false);
        paintVisibleIcons();
    }
}

TilePlacer::ShownPages GridView::shownPages() const
{
    // The pages at the left and the right edge of the view, and the current one.
    const double width = std::max(1.0, static_cast<double>(viewport()->width()));
    // With a width of 1200 and a scroll of 1500 this is 1.25, so the left edge is on page 1 and
    // the right edge on page 2. The clamp keeps the casts to long in range and lets an overscroll
    // to the left reach no further than page -1.
    const double at = std::clamp(pages->scroll() / width, -1.0, 1e9);
    return { static_cast<long>(std::floor(at)), static_cast<long>(std::ceil(at)), pages->page() };
}

void GridView::layoutTiles(bool animated)
{
    layoutTiles(tileSource.currentTiles(state), animated);
    // The list may have changed size (a drag's preview ended inside a folder it opened): so may the dots.
    updateDots();
}

SharedTiles GridView::withPreview(SharedTiles tiles) const
{
    // Only a lifted tile reorders the others; without one there is no preview to ask for.
    if (arranging && arranging->isLifted())
        if (auto preview = arranging->previewTiles(tiles))
            return SharedTiles(std::move(*preview));
    return tiles;
}

void GridView::layoutTiles(SharedTiles tiles, bool animated)
{
    // Stored before anything is placed, because the hit frames, the keys and the page count read
    // this list and must agree with what is drawn.
    shownTiles = withPreview(std::move(tiles));
    placer->placeGrid(shownTiles, gridMetrics, shownPages(), animated);
    paintVisibleIcons();

    layoutRecents(animated, recentTiles());

    // Comes last, since it needs the band's new tiles to know whether the band shows.
    chrome->show(loadingIcons, recentsRow().isShown(), shownTiles.empty(), !state.query.empty());
}

std::optional<ShownTile> GridView::drawnTile(const std::string& key, TileGroupId in) const
{
    const TileLayers* group = placer->find(key, in);
    if (!group)
        return std::nullopt;
    // Reports the layers as they are drawn, not the tile list, so a tile whose page is not built
    // gives nullopt above.
    ShownTile shown = group->shown();
    shown.onStrip = group->root->parentItem() == strip;
    return shown;
}

std::vector<std::string> GridView::drawnKeys(TileGroupId in) const
{
    std::vector<std::string> keys;
    for (const auto& [key, group] : in == mainGroup ? placer->grid() : placer->row(in))
        keys.push_back(key);
    return keys;
}

void GridView::layoutRecents(bool animated, std::vector<Tile> recents)
{
    TileGroup& band = recentsRow();
    band.tiles = std::move(recents);
    // An empty band keeps its old metrics but is still handed to placeRow, so that the placer
    // learns its tiles are gone.
    if (band.isShown())
        band.metrics = GridChrome::recentMetrics(band.count(), viewport()->width(), gridMetrics);
    placer->placeRow(band, animated);
}

void GridView::updateDots()
{
    const double w = viewport()->width(), h = viewport()->height();
    // Counts the list as it is shown, drag preview included, and clamps the page again because
    // that count can differ from the one the pass clamped to.
    const long count = gridMetrics.pageCount(static_cast<long>(shownTiles.size()));
    indicator->update(
        count, Paging::clampPage(pages->page(), count), { w, h }, folders->raisedPanel(), currentTheme);
}

// MARK: paging

void GridView::turnToPage(long target, bool animated)
{
    // Callers may ask for a page beyond either end: the wheel simply adds its turn to the current
    // page.
    const long page = Paging::clampPage(target, pageCount());
    // The scroll is applied here only when turnTo reports that it is needed. The dots and icons
    // below read the scroller's page, so they follow the call.
    if (pages->turnTo(page, Paging::pageOffset(page, viewport()->width()), animated))
        applyScroll();
    updateDots();
    paintVisibleIcons();
}

// MARK: icons

void GridView::paintVisibleIcons()
{
    icons->paintPage(shownTiles, gridMetrics.slotsPerPage(), pages->page());
}

void GridView::prepareForShow()
{
    arranging->begin();
    icons->restart();
    // The paths below are gathered from the shown tiles and the current page, so the pass has to
    // run first.
    layoutPass();
    // Covers the current page and preparePagesAround pages near it; the loop adds the rows' apps,
    // passing over tiles that have no path.
    std::vector<std::string> paths = IconPresenter::pathsAround(
        shownTiles, gridMetrics.slotsPerPage(), pages->page(), preparePagesAround);
    for (const TileGroup& row : rows)
        for (const Tile& tile : row.tiles)
            if (tile.path)
                paths.push_back(*tile.path);
    // Cached icons are ready at once: no overlay then.
    if (icons->prepare(paths, [this] { finishIconPresentation(); })) {
        // A true result means nothing is left to wait for. Otherwise the overlay goes up and the
        // callback ends the presentation later.
        finishIconPresentation();
        return;
    }
    showIconLoading(true);
}

void GridView::finishIconPresentation()
{
    // The overlay comes down before the last pass, so that pass frames the chrome and shows the
    // tiles uncovered.
    showIconLoading(false);
    icons->finish();
    layoutPass();
}

void GridView::showIconLoading(bool on)
{
    // Ends here when nothing changes, so onIconLoadChange reports changes only and
    // finishIconPresentation may call this with no overlay up.
    if (loadingIcons == on)
        return;
    loadingIcons = on;
    chrome->loading().setShown(on);
    chrome->show(on, recentsRow().isShown(), shownTiles.empty(), !state.query.empty());
    // The folder chrome is laid out differently while loading, so it has to be framed again on
    // each switch.
    layoutChrome();
    if (onIconLoadChange)
        onIconLoadChange(on);
}

void GridView::prepareForHide()
{
    // Brings the grid to rest for the next show: arranging, icon loading, a running page turn,
    // tile moves and a half-made click are all ended before the folder closes and the tiles are
    // placed without animation.
    arranging->end();
    icons->cancel();
    showIconLoading(false);
    if (pages->finish())
        applyScroll();
    placer->settleMoves();
    pointer->reset();
    selection.setHighlighted(false);
    folders->close(true);
    layoutTiles(false);
}

// MARK: folders

void GridView::openFolder(const std::optional<std::string>& key)
{
    if (key)
        folders->open(*key);
    else
        folders->close(true);
}

QString GridView::hintText() const
{
    // Editing or a held Option key outranks the folder's own hint.
    if (arranging && (arranging->isEditing() || arranging->isOptionHeld()))
        return QString::fromUtf8(TileArranger::editHint);
    return folders->hintText();
}

void GridView::emitHint()
{
    if (onHint)
        onHint(hintText());
}

// MARK: the helpers' surfaces

long GridView::recentsLimit() const
{
    return TileList::recentsLimit(settingsShown.recentsMaxCount, gridMetrics.columns);
}

std::string GridView::titleOf(const std::string& path) const
{
    return TileList::appTile(path, state.names).title;
}

Size GridView::viewSize() const
{
    const QSize size = viewport()->size();
    return { double(size.width()), double(size.height()) };
}

double GridView::now() const
{
    // The clock can be replaced, and an empty one falls back to the built-in timer.
    return clock ? clock() : monotonicSeconds();
}

void GridView::reveal(const std::string& path)
{
    if (onReveal)
        onReveal(path);
}

void GridView::appRemoved(const std::string& path)
{
    if (onAppRemoved)
        onAppRemoved(path);
}

bool GridView::holdDismiss(bool held)
{
    // Returns the earlier state so that holders can nest. An outer hold gets false and an inner
    // one gets true; when the inner one puts true back, dismissal stays held until the outer one
    // restores false.
    const bool was = suspendDismiss;
    suspendDismiss = held;
    return was;
}

void GridView::clearSearch()
{
    setQuery(std::string());
    if (onFocusSearch)
        onFocusSearch(QString());
}

void GridView::requestDismiss()
{
    if (!suspendDismiss && onRequestDismiss)
        onRequestDismiss();
}

bool GridView::closeFolder()
{
    // Returning false during a search makes GridPointer::release treat the click as one on the
    // background.
    if (!folders->key() || isSearching())
        return false;
    openFolder(std::nullopt);
    return true;
}

void GridView::backgroundClicked()
{
    if (onBackgroundClick)
        onBackgroundClick();
}

// MARK: activation and keys

void GridView::activate(const std::string& key)
{
    // A key that is no longer on screen, for instance after an update between press and release,
    // is ignored.
    const Tile* tile = shownTile(key);
    if (!tile)
        return;
    if (tile->isFolder) {
        openFolder(tile->key);
    } else if (tile->path && onLaunch) {
        // Copied because the owner's handler may cause a pass, which replaces the list the tile
        // points into.
        const std::string path = *tile->path;
        onLaunch(path);
    }
}

bool GridView::handleKey(QKeyEvent* event)
{
    // Arranging has first claim; the grid's own keys see only what it declines.
    return event && (arranging->key(event) || keys->handle(*event));
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(event)) {
        event->accept();
        return;
    }
    // Typing while the grid has focus goes on in the search field.
    const QString text = event->text();
    // Keys whose text is a control character, such as Backspace, fail isPrint and go to the base
    // class. With the query "sa", typing "f" hands "saf" to the search field.
    if (!text.isEmpty() && text.at(0).isPrint() && onFocusSearch) {
        onFocusSearch(QString::fromStdString(state.query) + text);
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

// MARK: pointer

void GridView::mousePressEvent(QMouseEvent* event)
{
    // The base class gets the press only when both helpers decline it, such as a right press
    // arranging has no use for.
    if (!arranging->mousePress(event) && !pointer->press(event))
        QGraphicsView::mousePressEvent(event);
}

void GridView::mouseMoveEvent(QMouseEvent* event)
{
    if (!arranging->mouseMove(event))
        pointer->move(event);
}

void GridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!arranging->mouseRelease(event) && !pointer->release(event))
        QGraphicsView::mouseReleaseEvent(event);
}

void GridView::wheelEvent(QWheelEvent* event)
{
    // The base class is left out on purpose of paging: QGraphicsView would otherwise scroll by
    // itself, while here only the strip moves.
    pointer->wheel(event);
}

void GridView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // A resize lands on the page's new boundary at once.
    pages->jumpTo(pages->page(), Paging::pageOffset(pages->page(), viewport()->width()));
    layoutPass();
}

bool GridView::event(QEvent* event)
{
    const bool handled = QGraphicsView::event(event);
    // Moving to a screen of another pixel density changes the backing scale.
    if (event->type() == QEvent::ScreenChangeInternal)
        layoutPass();
    return handled;
}

bool GridView::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat and a hidden grid are ignored, so holding the key down counts as one press.
        if (key->key() == Qt::Key_Alt && !key->isAutoRepeat() && arranging && isVisible())
            arranging->setOptionHeld(type == QEvent::KeyPress);
    } else if (type == QEvent::ApplicationDeactivate && arranging) {
        // The key comes up in another window: the launcher never hears it.
        arranging->setOptionHeld(false);
    }
    return QGraphicsView::eventFilter(watched, event);
}

void GridView::showEvent(QShowEvent* event)
{
    QGraphicsView::showEvent(event);
    // The window usually has its native handle by now, so this pass can replace the assumed scale
    // with the real one.
    layoutPass();
}

} // namespace veyra
