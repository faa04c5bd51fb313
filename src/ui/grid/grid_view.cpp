#include "ui/grid/grid_view.h"

#include "core/grid/grid_chrome.h"
#include "core/search/search_rank.h"
#include "ui/grid/folder_chrome.h"
#include "ui/grid/grid_items.h"
#include "ui/grid/loading_overlay.h"
#include "ui/grid/tile_arranger.h"
#include "ui/icons/system_icons.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtWidgets/QGraphicsDropShadowEffect>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <unordered_set>

namespace veyra {

namespace {

constexpr double defaultWidth = 1200;
constexpr double defaultHeight = 800;
constexpr double scaleThreshold = 0.05;
constexpr double scaleWithoutWindow = 2;
constexpr int springIntervalMs = 16;
constexpr double wheelNotch = 120; // angle units of one wheel notch
constexpr double wheelNotchPoints = 30; // what one notch counts as towards a page turn
constexpr long maxRecentsSetting = 1000; // more than any screen has columns
constexpr double tieSlop = 1e-6; // points: two cells this close to a column are equally near

constexpr double emptyPixelSize = 18;
constexpr double captionPixelSize = 12;
constexpr double pageCounterPixelSize = 12;
// Pages on each side of the shown ones that keep their tile layers, so a turn starts on a built page.
constexpr long builtPagesAround = 1;
// Lifted tiles ride at 50, above the eject bar.
constexpr double zPanel = 0, zRecents = 1, zStrip = 2, zDots = 3, zEmpty = 4, zTitle = 5, zLoading = 10,
                 zEject = 40;

const char* const emptyText = "没有匹配的应用";
const char* const recentCaptionText = "最近使用";
const char* const folderHint = "方向键选择 · Return 打开 · 拖到文件夹外移出 · Esc 返回";

QRectF toQt(const Rect& r)
{
    return { r.x, r.y, r.width, r.height };
}

QFont pixelFont(double size, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(static_cast<int>(size));
    font.setWeight(weight);
    return font;
}

// Cell centres are rounded half away from zero so that tiles sit on whole points.
QPointF roundedCentre(const Rect& cell)
{
    return { std::round(cell.midX()), std::round(cell.midY()) };
}

QEasingCurve moveCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.2, 0.9), QPointF(0.2, 1.0), QPointF(1, 1));
    return curve;
}

} // namespace

GridView::GridView(IconRaster::RenderFunction render, QWidget* parent)
    : QGraphicsView(parent)
    , raster(new IconRaster(
          render ? std::move(render) : SystemIcons::renderFunction(SystemIcons::fileIconSource()), this))
    , scene(new QGraphicsScene(this))
    , springTimer(new QTimer(this))
{
    static QElapsedTimer monotonic;
    if (!monotonic.isValid())
        monotonic.start();
    clock = [] { return static_cast<double>(monotonic.nsecsElapsed()) / 1e9; };

    // Moving items (every tile when the strip turns) would keep a BSP index busy; a linear scan of
    // a few thousand items is cheaper.
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    setScene(scene);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setOptimizationFlags(QGraphicsView::DontSavePainterState | QGraphicsView::DontAdjustForAntialiasing);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    setBackgroundBrush(Qt::NoBrush);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    setSceneRect(0, 0, defaultWidth, defaultHeight);

    state.search = [this](const std::vector<TileList::NamedPath>& named, std::string_view query,
                       const std::vector<std::string>& recent, const std::vector<std::string>& pinned,
                       const JsonLists::Counts& counts) {
        return SearchRank::filter(named, query, recent, pinned, counts, otherNames);
    };
    gridMetrics = GridMetrics::make({ defaultWidth, defaultHeight }, settingsShown.density, 0);

    recentHost = new ContainerItem;
    recentHost->setZValue(zRecents);
    recentHost->setVisible(false);
    scene->addItem(recentHost);
    recentCaption = new TextItem(recentHost);
    recentCaption->setText(QString::fromUtf8(recentCaptionText));
    recentCaption->setFont(pixelFont(captionPixelSize, QFont::Medium));
    recentCaption->setColor(QColor::fromRgbF(1, 1, 1, 0.55));

    strip = new ContainerItem;
    strip->setZValue(zStrip);
    scene->addItem(strip);

    dotsLayer = new ContainerItem;
    dotsLayer->setZValue(zDots);
    scene->addItem(dotsLayer);

    empty = new TextItem;
    empty->setZValue(zEmpty);
    empty->setFont(pixelFont(emptyPixelSize, QFont::Normal));
    empty->setColor(QColor::fromRgbF(1, 1, 1, 0.8));
    empty->setText(QString::fromUtf8(emptyText));
    empty->setVisible(false);
    scene->addItem(empty);

    folder = std::make_unique<FolderChrome>(*scene, zPanel, zTitle, zEject);
    loading = std::make_unique<LoadingOverlay>(*scene, zLoading);

    QPointer<GridView> self(this);
    raster->onUpdate
        = [self](const std::string& path, const QImage& image, const IconRaster::FolderImages& folders) {
              if (self)
                  self->onIconArrived(path, image, folders);
          };

    springTimer->setInterval(springIntervalMs);
    springTimer->setTimerType(Qt::PreciseTimer);
    connect(springTimer, &QTimer::timeout, this, [this] { stepSpring(); });

    for (TextItem* text : { recentCaption, empty })
        text->setScale(scale);
    folder->setScale(scale);
    loading->setScale(scale);

    arranging = std::make_unique<TileArranger>(*this);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

GridView::~GridView()
{
    arranging.reset();
    // Groups delete their items; do it before the scene goes.
    tileLayers.clear();
    recentTileLayers.clear();
    retired.clear();
}

// MARK: state from the owner

void GridView::setNodes(Layout nodes)
{
    state.nodes = std::move(nodes);
    tileSource.invalidate();
    if (state.openFolderKey && !TileList::openFolder(state))
        closeFolder(true);
    relayout(true);
    // A selection whose tile is gone has no ring to take down; another pass here would stop the
    // moves that close the gap.
    if (selection && !shownTile(*selection)) {
        selection.reset();
        selectionInBand = false;
        highlight = false;
        // A search keeps a best match selected for Return, also when the one it had went away.
        if (TileList::isSearching(state.query) && !shownTiles.empty()) {
            selection = shownTiles.front().key;
            highlight = true;
            if (auto it = tileLayers.find(*selection); it != tileLayers.end())
                it->second->style(currentTheme, RingStyle::selected);
        }
    }
}

void GridView::setAliases(Aliases::Map aliases)
{
    userAliases = std::move(aliases);
    refreshOtherNames();
    if (TileList::isSearching(state.query))
        layoutPass();
}

void GridView::refreshOtherNames()
{
    static const std::vector<IndexedApp> none;
    otherNames = SearchRank::otherNamesOf(searchIndex ? searchIndex->apps() : none, userAliases);
    tileSource.invalidate();
}

void GridView::setIndex(const AppIndex* index)
{
    searchIndex = index;
    refreshOtherNames();
    if (index)
        setNames([index](const std::string& path) { return index->name(path); });
    else
        setNames(nullptr);
}

void GridView::setNames(TileList::NameFunction names)
{
    state.names = std::move(names);
    tileSource.invalidate();
    layoutPass();
}

void GridView::setSearch(TileList::SearchFunction search)
{
    state.search = std::move(search);
    tileSource.invalidate();
    if (TileList::isSearching(state.query))
        layoutPass();
}

void GridView::setRecentsSource(TileList::RecentsSource source)
{
    state.recents = std::move(source);
    tileSource.invalidate();
    layoutPass();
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
    spring.start(scroll, scroll);
    springTimer->stop();
    if (searching && !wasSearching)
        pageBeforeSearch = currentPage;
    currentPage = searching ? 0 : (wasSearching ? pageBeforeSearch : currentPage);
    scroll = Paging::pageOffset(currentPage, width());
    // While searching the best match is selected, so Return opens it.
    selection.reset();
    selectionInBand = false;
    highlight = false;
    layoutPass();
    if (searching && !shownTiles.empty()) {
        selection = shownTiles.front().key;
        highlight = true;
        if (auto it = tileLayers.find(*selection); it != tileLayers.end())
            it->second->style(currentTheme, RingStyle::selected);
    }
    emitHint();
}

void GridView::applyTheme(const Theme& theme)
{
    currentTheme = theme;
    empty->setColor(toQColor(theme.primaryLabel()));
    recentCaption->setColor(toQColor(theme.secondaryLabel()));
    folder->applyTheme(theme);
    loading->applyTheme(theme);
    layoutTiles(false);
    updateDots();
}

void GridView::setGridSettings(const GridSettings& settings, bool animated)
{
    settingsShown = settings;
    settingsShown.recentsMaxCount = std::clamp<long>(settings.recentsMaxCount, 0, maxRecentsSetting);
    relayout(animated);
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
    return !tileSource.recentPaths(state, columns, true, settingsShown.recentsMaxCount).empty();
}

std::vector<Tile> GridView::recentTiles() const
{
    const int columns = std::max(gridMetrics.columns, 1);
    if (!recentBandWanted(columns))
        return {};
    return tileSource.recentTiles(state, columns, true, settingsShown.recentsMaxCount,
        arranging ? arranging->recentPreviewPaths() : std::nullopt);
}

long GridView::pageCount() const
{
    return gridMetrics.pageCount(std::max<long>(1, shownTiles.size()));
}

bool GridView::isRecentBandShown() const
{
    return bandShown;
}

bool GridView::isTurningPage() const
{
    return springTimer->isActive();
}

const Tile* GridView::shownTile(const std::string& key) const
{
    for (const Tile& tile : shownTiles) {
        if (tile.key == key)
            return &tile;
    }
    for (const Tile& tile : shownRecents) {
        if (tile.key == key)
            return &tile;
    }
    return nullptr;
}

long GridView::indexOf(const std::optional<std::string>& key) const
{
    if (!key)
        return -1;
    for (std::size_t i = 0; i < shownTiles.size(); ++i) {
        if (shownTiles[i].key == *key)
            return static_cast<long>(i);
    }
    return -1;
}

// MARK: layout

double GridView::readBackingScale() const
{
    const QWidget* top = window();
    return top && top->windowHandle() ? devicePixelRatioF() : scaleWithoutWindow;
}

void GridView::refreshFolderMetrics()
{
    const double w = viewport()->width(), h = viewport()->height();
    if (w <= 1 || h <= 1)
        return;
    const TileList::State& s = state;
    const FolderEntry* folder = TileList::openFolder(s);
    if (folder && !TileList::isSearching(s.query)) {
        const long joining = arranging ? arranging->tilesJoining(*folder) : 0;
        auto [metrics, rect]
            = GridMetrics::makeFolder(static_cast<long>(folder->paths.size()) + joining, { w, h });
        gridMetrics = metrics;
        panelRect = rect;
        return;
    }
    GridMetrics metrics = GridMetrics::make({ w, h }, settingsShown.density, 0);
    if (recentBandWanted(metrics.columns))
        metrics = GridMetrics::make({ w, h }, settingsShown.density, GridChrome::recentBand);
    gridMetrics = metrics;
    panelRect = {};
}

void GridView::relayout(bool animated)
{
    const double w = viewport()->width(), h = viewport()->height();
    if (w <= 1 || h <= 1)
        return;

    const double backing = readBackingScale();
    if (std::abs(backing - scale) > scaleThreshold) {
        scale = backing;
        setIconsScale(scale);
        for (auto& [key, group] : tileLayers)
            group->setScale(scale);
        for (auto& [key, group] : recentTileLayers)
            group->setScale(scale);
        for (TextItem* text : { recentCaption, empty })
            text->setScale(scale);
        folder->setScale(scale);
        loading->setScale(scale);
    }

    refreshFolderMetrics();
    SharedTiles tiles = tileSource.currentTiles(state);
    const long pages = gridMetrics.pageCount(std::max<long>(1, tiles.size()));
    if (!isTurningPage()) {
        const long last = std::max(pages - 1, 0L);
        scroll = std::clamp(scroll, 0.0, w * static_cast<double>(last));
        currentPage = std::clamp(currentPage, 0L, last);
    }
    setSceneRect(0, 0, w, h);
    layoutChrome();
    loading->layout({ w, h });
    if (!isTurningPage())
        applyScroll();
    layoutTiles(std::move(tiles), animated);
    updateDots();
}

void GridView::layoutChrome()
{
    const double w = viewport()->width(), h = viewport()->height();
    empty->setFrame(toQt(GridChrome::emptyFrame({ w, h })));
    recentCaption->setFrame(toQt(GridChrome::recentCaptionFrame(w)));
    const FolderEntry* open = TileList::openFolder(state);
    folder->layout(panelRect, open ? QString::fromStdString(open->name) : QString(), !loadingIcons);
}

void GridView::applyScroll()
{
    strip->setPos(-scroll, 0);
    // A page turn builds the pages it reaches as it goes, and lets go of those it left.
    if (builtFor != std::tuple { scrolledPage(false), scrolledPage(true), currentPage }) {
        buildShownPages(false);
        paintVisibleIcons();
    }
}

long GridView::scrolledPage(bool roundUp) const
{
    const double width = std::max(1.0, static_cast<double>(viewport()->width()));
    const double pages = std::clamp(scroll / width, -1.0, 1e9);
    return static_cast<long>(roundUp ? std::ceil(pages) : std::floor(pages));
}

bool GridView::isBuiltPage(long page) const
{
    const auto [from, to, current] = builtFor;
    return (page >= from - builtPagesAround && page <= to + builtPagesAround)
        || (page >= current - builtPagesAround && page <= current + builtPagesAround);
}

void GridView::buildShownPages(bool animated)
{
    builtFor = { scrolledPage(false), scrolledPage(true), currentPage };
    const long slots = std::max(gridMetrics.slotsPerPage(), 1L);
    std::vector<std::size_t> built;
    std::unordered_set<std::string> keys;
    for (std::size_t i = 0; i < shownTiles.size(); ++i) {
        if (!isBuiltPage(static_cast<long>(i) / slots)) {
            // Whole pages at a time: the rest of this page is outside too.
            i = (i / static_cast<std::size_t>(slots) + 1) * static_cast<std::size_t>(slots) - 1;
            continue;
        }
        built.push_back(i);
        keys.insert(shownTiles[i].key);
    }
    for (auto it = tileLayers.begin(); it != tileLayers.end();) {
        // A lifted tile stays with the pointer wherever its cell is.
        if (keys.count(it->first) || isLifted(it->first, false)) {
            ++it;
        } else {
            retire(std::move(it->second));
            it = tileLayers.erase(it);
        }
    }

    for (const std::size_t i : built) {
        const Tile& tile = shownTiles[i];
        auto& slot = tileLayers[tile.key];
        if (!slot) {
            slot = revive(tile.key);
            slot->setScale(scale);
            slot->root->setParentItem(strip);
        }
        slot->setTitle(tile.title);
        if (isLifted(tile.key, false))
            continue;
        RingStyle ring
            = highlight && !selectionInBand && selection == tile.key ? RingStyle::selected : RingStyle::none;
        if (arranging && arranging->dropTargetKey() == tile.key)
            ring = RingStyle::dropTarget;
        placeGroup(*slot, gridMetrics.cellFrame(static_cast<long>(i)), gridMetrics, animated, ring);
        slot->setBadgeVisible(arranging && arranging->showsBadge(tile));
        slot->setBusy(arranging && arranging->isRemoving(tile));
    }
}

void GridView::layoutTiles(bool animated)
{
    layoutTiles(tileSource.currentTiles(state), animated);
    // The list may have changed size (a drag's preview ended inside a folder it opened): so may the dots.
    updateDots();
}

void GridView::layoutTiles(SharedTiles tiles, bool animated)
{
    if (arranging)
        if (auto preview = arranging->previewTiles(tiles))
            tiles = SharedTiles(std::move(*preview));
    shownTiles = std::move(tiles);
    buildShownPages(animated);
    paintVisibleIcons();

    shownRecents = recentTiles();
    layoutRecents(animated, shownRecents);

    empty->setVisible(shownTiles.empty() && !loadingIcons);
    empty->setText(state.query.empty() ? QString() : QString::fromUtf8(emptyText));
    strip->setVisible(!loadingIcons);
    dotsLayer->setVisible(!loadingIcons);
}

void GridView::placeGroup(
    TileLayers& group, const Rect& cell, const GridMetrics& metrics, bool animated, RingStyle ring)
{
    const Rect local { 0, 0, cell.width, cell.height };
    const Rect icon = metrics.iconFrame(local);
    group.arrange(cell.size(), icon, metrics.labelFrame(local));
    group.style(currentTheme, ring);
    group.root->setZValue(0);
    const QPointF target = roundedCentre(cell);
    if (animated && group.placed) {
        animatePosition(group, target);
    } else {
        if (group.motion) {
            group.motion->stop();
            group.motion->deleteLater();
            group.motion = nullptr;
        }
        group.target = target;
        if (group.root->pos() != target)
            group.root->setPos(target);
    }
    group.placed = true;
}

void GridView::animatePosition(TileLayers& group, QPointF target)
{
    if (group.motion && group.target == target)
        return;
    // The start is where the tile is shown now, also in the middle of an earlier move.
    const QPointF start = group.root->pos();
    if (group.motion) {
        group.motion->stop();
        group.motion->deleteLater();
        group.motion = nullptr;
    }
    group.target = target;
    if (std::hypot(target.x() - start.x(), target.y() - start.y()) < moveMinimum) {
        group.root->setPos(target);
        return;
    }
    auto* motion = new QVariantAnimation(this);
    motion->setStartValue(start);
    motion->setEndValue(target);
    motion->setDuration(moveDurationMs);
    motion->setEasingCurve(moveCurve());
    QGraphicsItem* root = group.root;
    TileLayers* owner = &group;
    connect(motion, &QVariantAnimation::valueChanged, this,
        [root](const QVariant& value) { root->setPos(value.toPointF()); });
    connect(motion, &QVariantAnimation::finished, this, [owner, motion, root, target] {
        root->setPos(target);
        if (owner->motion == motion)
            owner->motion = nullptr;
        motion->deleteLater();
    });
    group.motion = motion;
    motion->start();
}

void GridView::retire(std::unique_ptr<TileLayers> group)
{
    if (group->motion) {
        group->motion->stop();
        group->motion->deleteLater();
        group->motion = nullptr;
    }
    // Out of the strip and hidden, but still in the scene: taking items out of a scene costs more
    // than keeping a few hundred hidden ones.
    group->root->setVisible(false);
    group->root->setParentItem(nullptr);
    group->placed = false;
    group->icon->releaseCache();
    retiredOrder.push_back(group->key);
    retired[group->key] = std::move(group);
    while (retired.size() > retiredCap && !retiredOrder.empty()) {
        retired.erase(retiredOrder.front());
        retiredOrder.pop_front();
    }
}

std::unique_ptr<TileLayers> GridView::revive(const std::string& key)
{
    auto it = retired.find(key);
    if (it == retired.end())
        return std::make_unique<TileLayers>(key);
    std::unique_ptr<TileLayers> group = std::move(it->second);
    retired.erase(it);
    group->root->setVisible(true);
    return group;
}

int GridView::runningMoves() const
{
    int running = 0;
    for (const auto& [key, group] : tileLayers)
        running += group->motion && group->motion->state() == QAbstractAnimation::Running;
    for (const auto& [key, group] : recentTileLayers)
        running += group->motion && group->motion->state() == QAbstractAnimation::Running;
    return running;
}

void GridView::layoutRecents(bool animated, const std::vector<Tile>& recents)
{
    bandShown = !recents.empty();
    recentHost->setVisible(bandShown && !loadingIcons);
    std::unordered_set<std::string> keys;
    for (const Tile& tile : recents)
        keys.insert(tile.key);
    for (auto it = recentTileLayers.begin(); it != recentTileLayers.end();) {
        if (keys.count(it->first))
            ++it;
        else
            it = recentTileLayers.erase(it);
    }
    if (!bandShown)
        return;
    bandMetrics
        = GridChrome::recentMetrics(static_cast<long>(recents.size()), viewport()->width(), gridMetrics);
    for (std::size_t i = 0; i < recents.size(); ++i) {
        const Tile& tile = recents[i];
        auto& slot = recentTileLayers[tile.key];
        if (!slot) {
            slot = std::make_unique<TileLayers>(tile.key);
            slot->setScale(scale);
            slot->root->setParentItem(recentHost);
        }
        slot->setTitle(tile.title);
        if (isLifted(tile.key, true))
            continue;
        const RingStyle ring
            = highlight && selectionInBand && selection == tile.key ? RingStyle::selected : RingStyle::none;
        placeGroup(*slot, bandMetrics.cellFrame(static_cast<long>(i)), bandMetrics, animated, ring);
        paintIcon(*slot, tile);
    }
}

void GridView::updateDots()
{
    const double w = viewport()->width(), h = viewport()->height();
    const long pages = gridMetrics.pageCount(static_cast<long>(shownTiles.size()));
    std::optional<Rect> raised;
    if (state.openFolderKey && !TileList::isSearching(state.query) && !panelRect.isEmpty())
        raised = panelRect;
    const long active = Paging::clampPage(currentPage, pages);
    const GridChrome::PageIndicator indicator = GridChrome::pageIndicator(pages, active, { w, h }, raised);
    while (dotItems.size() > indicator.dots.size()) {
        delete dotItems.back();
        dotItems.pop_back();
    }
    dotPages.clear();
    for (std::size_t i = 0; i < indicator.dots.size(); ++i) {
        const auto& shown = indicator.dots[i];
        if (i == dotItems.size())
            dotItems.push_back(new PlateItem(dotsLayer));
        PlateItem* dot = dotItems[i];
        // Named after the page it stands for: in the compact form the dots slide along the pages.
        const QString name = QStringLiteral("page-dot-%1").arg(shown.page);
        if (dot->objectName() != name)
            dot->setObjectName(name);
        dot->setRadius(indicator.dotDiameter / 2);
        dot->setFrame(toQt(shown.frame));
        dot->setFill(
            toQColor(shown.page == active ? currentTheme.pageDotActive() : currentTheme.pageDotIdle()));
        dotPages.push_back(shown.page);
    }
    if (indicator.counter) {
        if (!pageCounter) {
            pageCounter = new TextItem(dotsLayer);
            pageCounter->setFont(pixelFont(pageCounterPixelSize, QFont::Medium));
            pageCounter->setAlignment(Qt::AlignLeft);
        }
        pageCounter->setText(QStringLiteral("%1 / %2").arg(active + 1).arg(pages));
        pageCounter->setColor(toQColor(currentTheme.pageDotActive()));
        pageCounter->setFrame(toQt(*indicator.counter));
        pageCounter->setVisible(true);
    } else if (pageCounter) {
        pageCounter->setVisible(false);
    }
}

// MARK: paging

void GridView::turnToPage(long target, bool animated)
{
    const long pages = pageCount();
    const long page = Paging::clampPage(target, pages);
    const double offset = Paging::pageOffset(page, viewport()->width());
    currentPage = page;
    if (animated && std::abs(offset - scroll) >= Paging::springRestDistance) {
        const bool running = springTimer->isActive();
        // Keep the current velocity when a turn retargets one already under way.
        const double velocity = running ? spring.velocity() : 0;
        spring.start(scroll, offset, velocity);
        springClock.restart();
        if (!running)
            springTimer->start();
    } else {
        springTimer->stop();
        spring.start(offset, offset);
        scroll = offset;
        applyScroll();
    }
    updateDots();
    paintVisibleIcons();
}

void GridView::stepSpring()
{
    const double dt = static_cast<double>(springClock.nsecsElapsed()) / 1e9;
    springClock.restart();
    scroll = spring.step(dt);
    if (spring.settled()) {
        springTimer->stop();
        scroll = spring.target();
    }
    applyScroll();
}

// MARK: icons

std::vector<std::string> GridView::iconPathsAround(const std::vector<Tile>& tiles, long around) const
{
    const long slots = std::max(gridMetrics.slotsPerPage(), 1L);
    const long first = std::max(currentPage - around, 0L) * slots;
    const long end = std::min<long>((currentPage + around + 1) * slots, static_cast<long>(tiles.size()));
    std::vector<std::string> paths;
    for (long i = first; i < end; ++i) {
        const Tile& tile = tiles[static_cast<std::size_t>(i)];
        if (tile.path) {
            paths.push_back(*tile.path);
        } else {
            const std::size_t n = std::min<std::size_t>(tile.folderPaths.size(), 9);
            paths.insert(
                paths.end(), tile.folderPaths.begin(), tile.folderPaths.begin() + static_cast<long>(n));
        }
    }
    return paths;
}

void GridView::paintIcon(TileLayers& group, const Tile& tile)
{
    QImage image;
    if (tile.path) {
        image = cachedIcon(*tile.path);
        if (image.isNull())
            requestIcon(*tile.path);
    } else if (tile.folderID) {
        image = folderIcon(*tile.folderID, tile.folderPaths);
        if (image.isNull()) {
            const std::size_t n = std::min<std::size_t>(tile.folderPaths.size(), 9);
            for (std::size_t i = 0; i < n; ++i) {
                if (cachedIcon(tile.folderPaths[i]).isNull())
                    requestIcon(tile.folderPaths[i]);
            }
        }
    }
    // A tile keeps the image it has until a new one is ready.
    if (!image.isNull())
        group.setImage(image);
}

void GridView::paintVisibleIcons()
{
    const long slots = std::max(gridMetrics.slotsPerPage(), 1L);
    const long first = currentPage * slots;
    const long end = std::min<long>(first + slots, static_cast<long>(shownTiles.size()));
    for (long i = first; i < end; ++i) {
        const Tile& tile = shownTiles[static_cast<std::size_t>(i)];
        if (auto it = tileLayers.find(tile.key); it != tileLayers.end())
            paintIcon(*it->second, tile);
    }
    warmIcons();
}

void GridView::warmIcons()
{
    // The neighbouring pages' icons are queued behind the visible ones and painted when they come.
    const long slots = std::max(gridMetrics.slotsPerPage(), 1L);
    for (long page : { currentPage - 1, currentPage + 1 }) {
        if (page < 0)
            continue;
        const long first = page * slots;
        const long end = std::min<long>(first + slots, static_cast<long>(shownTiles.size()));
        for (long i = first; i < end; ++i) {
            const Tile& tile = shownTiles[static_cast<std::size_t>(i)];
            if (auto it = tileLayers.find(tile.key); it != tileLayers.end())
                paintIcon(*it->second, tile);
        }
    }
}

void GridView::onIconArrived(
    const std::string& path, const QImage& image, const std::vector<std::pair<std::string, QImage>>& folders)
{
    const std::string key = appKey(path);
    if (auto it = tileLayers.find(key); it != tileLayers.end())
        it->second->setImage(image);
    if (auto it = recentTileLayers.find(key); it != recentTileLayers.end())
        it->second->setImage(image);
    for (const auto& [id, composite] : folders) {
        if (auto it = tileLayers.find(folderKey(id)); it != tileLayers.end())
            it->second->setImage(composite);
    }
}

void GridView::prepareForShow()
{
    arranging->begin();
    const int generation = ++presentationGeneration;
    presented = false;
    layoutPass();
    std::vector<std::string> paths = iconPathsAround(shownTiles, preparePagesAround);
    for (const Tile& tile : shownRecents) {
        if (tile.path)
            paths.push_back(*tile.path);
    }
    // 0 while prepare() runs, 1 when it completed before returning, 2 once it has returned.
    auto phase = std::make_shared<int>(0);
    QPointer<GridView> self(this);
    prepareIcons(paths, [self, generation, phase] {
        if (*phase == 0) {
            *phase = 1;
            return;
        }
        if (self)
            self->finishIconPresentation(generation);
    });
    // Cached icons complete at once: no overlay then.
    if (*phase == 1) {
        finishIconPresentation(generation);
        return;
    }
    *phase = 2;
    showIconLoading(true);
}

void GridView::finishIconPresentation(int generation)
{
    if (generation != presentationGeneration)
        return;
    showIconLoading(false);
    presented = true;
    layoutPass();
}

void GridView::showIconLoading(bool on)
{
    if (loadingIcons == on)
        return;
    loadingIcons = on;
    loading->setShown(on);
    strip->setVisible(!on);
    dotsLayer->setVisible(!on);
    recentHost->setVisible(!on && bandShown);
    empty->setVisible(!on && shownTiles.empty());
    layoutChrome();
    if (onIconLoadChange)
        onIconLoadChange(on);
}

void GridView::prepareForHide()
{
    arranging->end();
    ++presentationGeneration;
    presented = false;
    showIconLoading(false);
    if (springTimer->isActive()) {
        springTimer->stop();
        scroll = spring.target();
        applyScroll();
    }
    for (auto* map : { &tileLayers, &recentTileLayers }) {
        for (auto& [key, group] : *map) {
            if (group->motion) {
                group->motion->stop();
                group->motion->deleteLater();
                group->motion = nullptr;
                group->root->setPos(group->target);
            }
        }
    }
    wheel.reset();
    pressPoint.reset();
    pressKey.reset();
    highlight = false;
    closeFolder(true);
    layoutTiles(false);
}

// MARK: folders

void GridView::openFolder(const std::optional<std::string>& key)
{
    if (!key) {
        closeFolder(true);
        return;
    }
    if (state.openFolderKey == key)
        return;
    const std::optional<std::string> previous = state.openFolderKey;
    state.openFolderKey = key;
    const FolderEntry* folder = TileList::openFolder(state);
    if (!folder) {
        state.openFolderKey = previous;
        return;
    }
    if (!previous)
        pageBeforeFolder = currentPage;
    springTimer->stop();
    currentPage = 0;
    scroll = 0;
    selection.reset();
    selectionInBand = false;
    if (highlight && !folder->paths.empty())
        selection = appKey(folder->paths.front());
    layoutPass();
    if (onFolderOpenChange)
        onFolderOpenChange(true);
    emitHint();
}

void GridView::closeFolder(bool notify)
{
    if (!state.openFolderKey)
        return;
    const std::string key = *state.openFolderKey;
    state.openFolderKey.reset();
    springTimer->stop();
    currentPage = pageBeforeFolder;
    scroll = Paging::pageOffset(currentPage, viewport()->width());
    selection.reset();
    selectionInBand = false;
    if (highlight)
        selection = key;
    layoutPass();
    if (notify && onFolderOpenChange)
        onFolderOpenChange(false);
    emitHint();
}

void GridView::leaveFolder(const std::string& key)
{
    closeFolder(true);
    // The moved-out app is the keyboard selection, ring shown, so the arrows go on from it.
    selection = key;
    selectionInBand = false;
    highlight = true;
    layoutTiles(false);
}

QString GridView::hintText() const
{
    if (arranging && (arranging->isEditing() || arranging->isOptionHeld()))
        return QString::fromUtf8(TileArranger::editHint);
    return state.openFolderKey && !TileList::isSearching(state.query) ? QString::fromUtf8(folderHint)
                                                                      : QString();
}

void GridView::emitHint()
{
    if (onHint)
        onHint(hintText());
}

bool GridView::isLifted(const std::string& key, bool inBand) const
{
    return !liftedKey.empty() && key == liftedKey && inBand == liftedInBand;
}

TileLayers* GridView::liftedGroup() const
{
    if (liftedKey.empty())
        return nullptr;
    const auto& map = liftedInBand ? recentTileLayers : tileLayers;
    const auto it = map.find(liftedKey);
    return it == map.end() ? nullptr : it->second.get();
}

void GridView::liftTile(const std::string& key, bool inBand)
{
    dropTile();
    liftedKey = key;
    liftedInBand = inBand;
    TileLayers* group = liftedGroup();
    if (!group)
        return;
    QGraphicsItem* root = group->root;
    if (group->motion)
        group->motion->stop();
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
}

void GridView::dropTile()
{
    // The group as it was lifted: by the time a drop is handled the drag has already ended.
    TileLayers* group = liftedGroup();
    liftedKey.clear();
    if (!group) {
        liftedHome = nullptr;
        return;
    }
    QGraphicsItem* root = group->root;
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

void GridView::moveLiftedTile(QPointF centre)
{
    TileLayers* group = liftedGroup();
    if (!group)
        return;
    const QPointF onScene = mapToScene(centre.toPoint());
    QGraphicsItem* parent = group->root->parentItem();
    group->root->setPos(parent ? parent->mapFromScene(onScene) : onScene);
    group->target = group->root->pos();
}

void GridView::setWiggling(bool on)
{
    if (on == isWiggling())
        return;
    if (!on) {
        wiggle->stop();
        for (const auto& [key, group] : tileLayers)
            group->root->setRotation(0);
        return;
    }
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
}

bool GridView::isWiggling() const
{
    return wiggle && wiggle->state() == QAbstractAnimation::Running;
}

void GridView::applyWiggle(double phase)
{
    // Tiles swing out of step (half of them in the opposite phase), so the grid shivers rather than
    // sways. The split follows the key, so a tile keeps its phase when others move.
    for (const auto& [key, group] : tileLayers) {
        if (isLifted(key, false))
            continue;
        const double offset = std::hash<std::string> {}(key) % 2 ? std::numbers::pi : 0.0;
        group->root->setRotation(wiggleDegrees * std::sin(phase + offset));
    }
}

void GridView::setEjectBar(const std::optional<Rect>& frame, bool armed)
{
    folder->setEjectBar(frame, armed);
}

// MARK: activation and keys

void GridView::activate(const std::string& key)
{
    const Tile* tile = shownTile(key);
    if (!tile)
        return;
    if (tile->isFolder) {
        openFolder(tile->key);
    } else if (tile->path && onLaunch) {
        const std::string path = *tile->path;
        onLaunch(path);
    }
}

void GridView::selectIndex(long index)
{
    if (index < 0 || index >= static_cast<long>(shownTiles.size()))
        return;
    selection = shownTiles[static_cast<std::size_t>(index)].key;
    selectionInBand = false;
    highlight = true;
    const long page = GridNavigation::pageOf(index, gridMetrics.columns, gridMetrics.rows);
    if (page != currentPage)
        turnToPage(page, true);
    layoutTiles(false);
}

void GridView::selectInBand(long index)
{
    if (index < 0 || index >= static_cast<long>(shownRecents.size()))
        return;
    selection = shownRecents[static_cast<std::size_t>(index)].key;
    selectionInBand = true;
    highlight = true;
    layoutTiles(false);
}

long GridView::bandIndexOf(const std::optional<std::string>& key) const
{
    if (!key || !selectionInBand)
        return -1;
    for (std::size_t i = 0; i < shownRecents.size(); ++i)
        if (shownRecents[i].key == *key)
            return static_cast<long>(i);
    return -1;
}

void GridView::moveSelection(GridNavigation::Move move)
{
    using GridNavigation::Move;
    const long slots = std::max(gridMetrics.slotsPerPage(), 1L);
    // In the recents band: left and right along it, down to the nearest tile of the page's first row.
    if (const long inBand = highlight ? bandIndexOf(selection) : -1; inBand >= 0) {
        if (move == Move::left || move == Move::right) {
            selectInBand(std::clamp(
                inBand + (move == Move::right ? 1 : -1), 0L, static_cast<long>(shownRecents.size()) - 1));
        } else if (move == Move::down) {
            const double x = bandMetrics.cellFrame(inBand).midX();
            const long first = currentPage * slots;
            const long end
                = std::min<long>(first + gridMetrics.columns, static_cast<long>(shownTiles.size()));
            long nearest = -1;
            for (long i = first; i < end; ++i)
                if (nearest < 0
                    || std::abs(gridMetrics.cellFrame(i).midX() - scroll - x)
                        < std::abs(gridMetrics.cellFrame(nearest).midX() - scroll - x) - tieSlop)
                    nearest = i;
            selectIndex(nearest);
        }
        return;
    }
    long current = highlight ? indexOf(selection) : -1;
    // A selection left behind on another page restarts on the page shown.
    if (current >= 0 && GridNavigation::pageOf(current, gridMetrics.columns, gridMetrics.rows) != currentPage)
        current = -1;
    // Up from the first row goes into the recents band, to its tile nearest above. A tie goes right
    // here and left on the way down, so down and up again come back to the same tiles.
    if (move == Move::up && current >= 0 && bandShown && !shownRecents.empty()
        && (current % slots) < gridMetrics.columns) {
        const double x = gridMetrics.cellFrame(current).midX() - scroll;
        long nearest = 0;
        for (long i = 1; i < static_cast<long>(shownRecents.size()); ++i)
            if (std::abs(bandMetrics.cellFrame(i).midX() - x)
                <= std::abs(bandMetrics.cellFrame(nearest).midX() - x) + tieSlop)
                nearest = i;
        selectInBand(nearest);
        return;
    }
    const long next = GridNavigation::move(current, move, static_cast<long>(shownTiles.size()),
        gridMetrics.columns, gridMetrics.rows, currentPage);
    selectIndex(next);
}

bool GridView::handleKey(QKeyEvent* event)
{
    if (!event)
        return false;
    if (arranging->key(event))
        return true;
    // The overlay hides the tiles: nothing to move to or open, but Escape still leaves.
    if (loadingIcons && event->key() != Qt::Key_Escape)
        return false;
    using GridNavigation::Move;
    const int k = event->key();
    // With nothing shown the arrows stay with whoever forwarded them (the search field's caret).
    if (shownTiles.empty()
        && (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down))
        return false;
    switch (k) {
    case Qt::Key_Left:
        moveSelection(Move::left);
        return true;
    case Qt::Key_Right:
        moveSelection(Move::right);
        return true;
    case Qt::Key_Up:
        moveSelection(Move::up);
        return true;
    case Qt::Key_Down:
        moveSelection(Move::down);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const bool forward = event->key() == Qt::Key_PageDown;
        const long current = highlight ? indexOf(selection) : -1;
        if (current >= 0
            && GridNavigation::pageOf(current, gridMetrics.columns, gridMetrics.rows) == currentPage) {
            const long next = GridNavigation::move(current, forward ? Move::pageForward : Move::pageBack,
                static_cast<long>(shownTiles.size()), gridMetrics.columns, gridMetrics.rows, currentPage);
            selectIndex(next);
            if (GridNavigation::pageOf(next, gridMetrics.columns, gridMetrics.rows) == currentPage)
                turnToPage(currentPage + (forward ? 1 : -1), true);
        } else {
            turnToPage(currentPage + (forward ? 1 : -1), true);
        }
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (highlight && selection && shownTile(*selection)) {
            activate(*selection);
            return true;
        }
        return false;
    case Qt::Key_Escape:
        if (state.openFolderKey && !TileList::isSearching(state.query)) {
            closeFolder(true);
        } else if (!state.query.empty()) {
            setQuery(std::string());
            if (onFocusSearch)
                onFocusSearch(QString());
        } else if (!suspendDismiss && onRequestDismiss) {
            onRequestDismiss();
        }
        return true;
    default:
        return false;
    }
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(event)) {
        event->accept();
        return;
    }
    // Typing while the grid has focus goes on in the search field.
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() && onFocusSearch) {
        onFocusSearch(QString::fromStdString(state.query) + text);
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

// MARK: pointer

GridHit GridView::hitTest(QPointF point) const
{
    if (loadingIcons)
        return {};
    GridHitScene hits;
    hits.metrics = gridMetrics;
    hits.scrollX = scroll;
    hits.tileCount = static_cast<long>(shownTiles.size());
    if (bandShown) {
        hits.band = bandMetrics;
        hits.bandCount = static_cast<long>(shownRecents.size());
    }
    for (const PlateItem* dot : dotItems) {
        const QRectF f = dot->frame();
        hits.dots.push_back({ f.x(), f.y(), f.width(), f.height() });
    }
    hits.panel = panelRect;
    hits.folderTitle = state.openFolderKey && !TileList::isSearching(state.query);
    if (arranging && arranging->isEditing())
        hits.badge
            = [this](long i) { return arranging->showsBadge(shownTiles[static_cast<std::size_t>(i)]); };
    return veyra::hitTest(hits, { point.x(), point.y() });
}

const Tile* GridView::tileAt(const GridHit& hit) const
{
    const auto at = [&](const std::vector<Tile>& tiles) -> const Tile* {
        return hit.index >= 0 && hit.index < static_cast<long>(tiles.size())
            ? &tiles[static_cast<std::size_t>(hit.index)]
            : nullptr;
    };
    switch (hit.area) {
    case GridHit::Area::band:
        return at(shownRecents);
    case GridHit::Area::grid:
    case GridHit::Area::badge:
        return at(shownTiles);
    default:
        return nullptr;
    }
}

std::optional<std::string> GridView::tileKeyAt(QPointF point) const
{
    const GridHit hit = hitTest(point);
    // A badge lies over its tile's icon: outside edit mode the press is the tile's.
    if (const Tile* tile = tileAt(hit); tile && hit.area != GridHit::Area::badge)
        return tile->key;
    return std::nullopt;
}

void GridView::mousePressEvent(QMouseEvent* event)
{
    if (arranging->mousePress(event))
        return;
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    pressPoint = event->position();
    pressKey = tileKeyAt(event->position());
    event->accept();
}

void GridView::mouseMoveEvent(QMouseEvent* event)
{
    if (arranging->mouseMove(event))
        return;
    if (pressPoint) {
        const QPointF d = event->position() - *pressPoint;
        if (std::hypot(d.x(), d.y()) > liftDistance) {
            pressPoint.reset();
            pressKey.reset();
        }
    }
    event->accept();
}

void GridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (arranging->mouseRelease(event))
        return;
    if (event->button() != Qt::LeftButton || !pressPoint) {
        pressPoint.reset();
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    const QPointF at = event->position();
    const std::optional<std::string> startKey = pressKey;
    pressPoint.reset();
    pressKey.reset();
    event->accept();
    if (loadingIcons)
        return;
    const GridHit hit = hitTest(at);
    if (const Tile* tile = tileAt(hit)) {
        if (tile->key == startKey)
            activate(tile->key);
        return;
    }
    if (hit.area == GridHit::Area::dot) {
        if (hit.index >= 0 && static_cast<std::size_t>(hit.index) < dotPages.size())
            turnToPage(dotPages[static_cast<std::size_t>(hit.index)], true);
        return;
    }
    if (hit.area == GridHit::Area::panel || hit.area == GridHit::Area::title)
        return;
    if (state.openFolderKey && !TileList::isSearching(state.query)) {
        closeFolder(true);
        return;
    }
    if (onBackgroundClick)
        onBackgroundClick();
}

void GridView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (loadingIcons || !panelRect.isEmpty())
        return;
    const QPoint pixels = event->pixelDelta();
    const QPointF delta
        = !pixels.isNull() ? QPointF(pixels) : QPointF(event->angleDelta()) * (wheelNotchPoints / wheelNotch);
    // Right or down moves on to the next page; the larger axis decides.
    const double towardsNext = std::abs(delta.x()) >= std::abs(delta.y()) ? -delta.x() : -delta.y();
    if (auto turn = wheel.feed(towardsNext, clock ? clock() : 0))
        turnToPage(currentPage + *turn, true);
}

void GridView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // A resize lands on the page's new boundary at once.
    if (springTimer->isActive()) {
        springTimer->stop();
        spring.start(scroll, scroll);
    }
    scroll = Paging::pageOffset(currentPage, viewport()->width());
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
    layoutPass();
}

// MARK: the rasterizer

void GridView::setIconsScale(double s)
{
    raster->setScale(s);
}

QImage GridView::cachedIcon(const std::string& path)
{
    return raster->cachedAppImage(path);
}

void GridView::requestIcon(const std::string& path)
{
    // Until the first pages have been prepared nothing is queued: prepare() renders those paths, and
    // queueing them as well would render them twice.
    if (presented)
        raster->requestAppImage(path, false);
}

QImage GridView::folderIcon(const std::string& id, const std::vector<std::string>& paths)
{
    return raster->requestFolderImage(id, paths);
}

void GridView::prepareIcons(const std::vector<std::string>& paths, std::function<void()> completion)
{
    raster->prepare(paths, std::move(completion));
}

} // namespace veyra
