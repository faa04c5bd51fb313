#pragma once
// The paged icon grid: shows the tile lists of the state it is given and reports gestures. The work
// is its collaborators': GridScene holds the items around the tiles (paging moves its strip, never the
// tiles), TilePlacer builds and places the tiles of the pages on screen, PageScroller carries the
// strip, IconPresenter brings the icons, TileLift shows a drag's lifted tile and the wiggle, and
// TileArranger turns pointer and keys into arranging. What a tile shows is read with drawnTile().
// The arranger, GridKeys and GridPointer reach the view only through their own small Surface, which
// the view implements privately; none of them knows GridView.
//
// Threads: main thread only. Ownership: the view owns its scene, its items and its IconRaster.
// Callbacks are optional (an empty function is not called) and are called on the main thread.
// Coordinates are points with the origin at the view's top left, y downwards, like GridMetrics.

#include "core/catalog/node.h"
#include "core/discovery/app_index.h"
#include "core/geometry/grid_metrics.h"
#include "core/grid/grid_selection.h"
#include "core/grid/grid_settings.h"
#include "core/grid/paging.h"
#include "core/grid/tile.h"
#include "core/grid/tile_source.h"
#include "core/launcher/theme.h"
#include "core/search/search_names.h"
#include "core/state/aliases.h"
#include "ui/grid/folder_chrome.h"
#include "ui/grid/folder_presenter.h"
#include "ui/grid/grid_hit_frames.h"
#include "ui/grid/grid_keys.h"
#include "ui/grid/grid_pointer.h"
#include "ui/grid/grid_scene.h"
#include "ui/grid/page_dots.h"
#include "ui/grid/page_scroller.h"
#include "ui/grid/tile_arranger.h"
#include "ui/grid/tile_layers.h"
#include "ui/grid/tile_lift.h"
#include "ui/grid/tile_placer.h"
#include "ui/icons/icon_raster.h"

#include <QtWidgets/QGraphicsView>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QKeyEvent;

namespace veyra {

class TextItem;
class PlateItem;
class SpinnerItem;
class ImageItem;
class LoadingOverlay;
class IconPresenter;

class GridView : public QGraphicsView,
                 private TileArranger::Surface,
                 private GridKeys::Surface,
                 private GridPointer::Surface {
    Q_OBJECT
public:
    // `render` draws application icons for the view's own IconRaster (on its pool threads); without
    // one the desktop's file icons are used.
    explicit GridView(IconRaster::RenderFunction render = {}, QWidget* parent = nullptr);
    ~GridView() override;

    // What the owner's model changed, taken in together: one pass lays all of it out. Whatever is
    // absent stays as it is; `band` says that what the recents band shows changed (recents, pins).
    // New aliases alone make no pass unless a search is shown.
    struct Update {
        std::optional<Layout> nodes {};
        std::optional<Aliases::Map> aliases {};
        std::optional<GridSettings> settings {};
        std::optional<TileList::RecentsSource> recents {};
        std::optional<const AppIndex*> index {};
        bool band = false;
    };
    void apply(Update update, bool animated);
    // How many layout passes the view has made (each lays out every tile shown and the band).
    long layoutPasses() const { return passes; }

    // The layout shown. Replacing it keeps the page (clamped), the open folder while it still exists
    // and the selection while its key is still shown; tiles that move to close a gap or make room
    // glide there.
    void setNodes(Layout nodes);
    const Layout& nodes() const override { return state.nodes; }
    // Display names from the index; null falls back to file names. The index must outlive the view
    // or be replaced first.
    // Names from the index; its apps' other names and the user's aliases are searched too.
    void setIndex(const AppIndex* index);
    // Display names from any function; empty falls back to file names.
    void setNames(TileList::NameFunction names);
    // The rasterizer that draws the tiles' icons; owned by the view.
    IconRaster& rasters() { return *raster; }
    // The search ranking; SearchRank::filter unless replaced; an empty function finds nothing.
    void setSearch(TileList::SearchFunction search);
    // Where the recents band and the search's tie-breaks come from; none until set (no band, no
    // tie-breaks). The view reads nothing itself.
    void setRecentsSource(TileList::RecentsSource source);
    void setQuery(const QString& query);
    void setQuery(const std::string& query);
    const std::string& query() const { return state.query; }
    void applyTheme(const Theme& theme);
    const Theme& theme() const { return currentTheme; }
    // The settings the grid lays itself out by (recents band, density); re-lays out, moving tiles
    // with an animation when `animated`.
    void setGridSettings(const GridSettings& settings, bool animated = false);
    const GridSettings& gridSettings() const { return settingsShown; }

    // Starts icon presentation: the loading overlay shows until the icons of the pages around the
    // current one are prepared, unless they are all ready already. Until the first call the tiles
    // show only icons already cached; afterwards missing icons are queued and appear as they come.
    void prepareForShow();
    // Ends animations and the loading overlay, closes an open folder and drops the keyboard
    // highlight, so the grid shows still and whole the next time.
    void prepareForHide();

    // Arrow keys, Return/Enter, Escape and Page Up/Down; returns whether the key was used.
    bool handleKey(QKeyEvent* event);
    // The hint for the launcher's bottom line: the folder hint while a folder is open, else empty.
    QString hintText() const;

    // Opens the folder with this key in its panel, or closes the open one (std::nullopt).
    void openFolder(const std::optional<std::string>& folderKey) override;
    // Turns to `page` (clamped), with the spring or at once.
    void turnToPage(long page, bool animated = true);

    std::function<void(const std::string& path)> onLaunch;
    std::function<void(const std::string& path)> onReveal;
    // An app was removed from this machine from edit mode (it has left the layout already).
    std::function<void(const std::string& path)> onAppRemoved;
    std::function<void()> onBackgroundClick;
    std::function<void(const QString&)> onHint;
    std::function<void(bool loading)> onIconLoadChange;
    std::function<void(bool open)> onFolderOpenChange;
    // Asks the owner to focus the search field; with a text, the field's text becomes that text.
    std::function<void(const std::optional<QString>&)> onFocusSearch;
    std::function<void()> onRequestDismiss;
    // Set while a modal dialog is up: Escape then never asks to dismiss.
    bool suspendDismiss = false;

    // Seconds on a monotonic clock; replaceable so tests can drive the wheel debounce.
    std::function<double()> clock;

    // State, for the owner and for tests.
    const GridMetrics& metrics() const override { return gridMetrics; }
    std::vector<Tile> currentTiles() const override;
    std::vector<Tile> recentTiles() const override;
    long page() const override { return pages->page(); }
    long pageCount() const override;
    double scrollX() const { return pages->scroll(); }
    const std::optional<std::string>& openFolderKey() const override { return folders->key(); }
    const std::optional<std::string>& selectedKey() const { return selection.key(); }
    // Whether the selection is a tile of the recents band (its key may also be a grid tile's).
    TileGroupId selectionGroup() const { return selection.group(); }
    bool keyboardHighlight() const { return selection.highlighted(); }
    bool isLoadingIcons() const { return loadingIcons; }
    bool isTurningPage() const { return pages->isTurning(); }
    double backingScale() const { return scale; }
    // The open folder's panel, or an empty rectangle.
    const Rect& folderPanel() const override { return folders->panel(); }
    // The open folder's panel and title, and the bar under it while one of its apps is dragged.
    const FolderChrome& folderChrome() const { return chrome->folder(); }
    // What the user sees of the tile of `key` in a group (the grid or the recents band); absent while it
    // has no items in the scene: not shown, or on a page away from the ones on screen and around them.
    std::optional<ShownTile> drawnTile(const std::string& key, TileGroupId in = mainGroup) const;
    // The keys of the tiles that have items in the scene, in no particular order.
    std::vector<std::string> drawnKeys(TileGroupId in = mainGroup) const;
    // The page dots, left to right; each is named "page-dot-N" after the page it turns to. With more
    // pages than fit, they are the pages around the current one, and dotCounter() says where it is.
    std::vector<PlateItem*> dots() const { return indicator->dots(); }
    const TextItem* dotCounter() const { return indicator->counter(); }
    const TextItem& emptyLabel() const { return chrome->emptyLine(); }
    bool isRecentBandShown() const { return recentsRow().isShown(); }
    // How many tile position animations are running now.
    int runningMoves() const { return placer->runningMoves(); }
    // The tile (main grid or recents band) under a point of the view, if any.
    std::optional<std::string> tileKeyAt(QPointF point) const override { return hits->tileKeyAt(point); }
    // The recents band's row of cells as last laid out.
    const GridMetrics& recentBandMetrics() const override { return recentsRow().metrics; }
    // Drag and drop, edit mode, the tile menu and undo.
    TileArranger& arranger() { return *arranging; }

    // Places the tiles again (and the dots), after something they show changed: the arranger's
    // preview, a drop target, a removal's progress.
    void layoutTiles(bool animated) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    // Watches the whole application for Alt going down and up: the key is held wherever the keyboard
    // is (the search field has it while the launcher shows).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the first pages' icons are prepared before the grid shows: this page and its neighbours.
    static constexpr long preparePagesAround = 1;

    // The helpers' surfaces (TileArranger, GridKeys, GridPointer), beyond what the owner reads too.
    bool isCovered() const override { return loadingIcons; }
    // Nothing while the loading overlay shows.
    GridHit hitTest(QPointF point) const override { return hits->at(point); }
    const Tile* tileAt(const GridHit& hit) const override { return hits->tileAt(hit); }
    bool isSearching() const override { return TileList::isSearching(state.query); }
    long recentsLimit() const override;
    std::string titleOf(const std::string& path) const override;
    Size viewSize() const override;
    double now() const override;
    void liftTile(const std::string& key, TileGroupId group) override { lift->lift(key, group); }
    void dropTile() override { lift->drop(); }
    void moveLiftedTile(QPointF centre) override { lift->moveTo(mapToScene(centre.toPoint())); }
    void setWiggling(bool on) override { lift->setWiggling(on); }
    bool isWiggling() const override { return lift->isWiggling(); }
    void setEjectBar(const std::optional<Rect>& frame, bool armed) override
    {
        chrome->folder().setEjectBar(frame, armed);
    }
    void turnTo(long page) override { turnToPage(page, true); }
    void leaveFolder(const std::string& key) override { folders->leave(key); }
    void activate(const std::string& key) override;
    void showHint() override { emitHint(); }
    void reveal(const std::string& path) override;
    void appRemoved(const std::string& path) override;
    bool holdDismiss(bool held) override;
    QWidget* dialogParent() override { return this; }
    void restyle() override { layoutTiles(false); }
    bool hasQuery() const override { return !state.query.empty(); }
    void clearSearch() override;
    void requestDismiss() override;
    bool isFolderShown() const override { return !folders->panel().isEmpty(); }
    bool closeFolder() override;
    void backgroundClicked() override;

    void layoutPass() { relayout(false); }
    void updateDots();
    void refreshFolderMetrics();
    void layoutTiles(SharedTiles tiles, bool animated);
    void relayout(bool animated);
    void layoutChrome();
    void layoutRecents(bool animated, std::vector<Tile> recents);
    void applyScroll();
    TilePlacer::ShownPages shownPages() const;
    void paintVisibleIcons();
    void showIconLoading(bool loading);
    void finishIconPresentation();
    void selectBestMatch();
    void forgetGoneSelection();
    SharedTiles withPreview(SharedTiles tiles) const;
    const Tile* shownTile(const std::string& key) const;
    void emitHint();
    bool recentBandWanted(int columns) const;
    double readBackingScale() const;

    TileList::State state;
    // The tile lists built from `state`, kept until the layout, the names or the search change.
    mutable TileSource tileSource;
    const AppIndex* searchIndex = nullptr;
    Aliases::Map userAliases;
    std::shared_ptr<const SearchRank::OtherNames> otherNames;
    void refreshOtherNames();
    GridSelection selection;
    GridMetrics gridMetrics;
    double scale = 2;
    Theme currentTheme { true };
    GridSettings settingsShown;
    bool loadingIcons = false;
    long passes = 0;
    long pageBeforeSearch = 0;
    SharedTiles shownTiles; // the main grid's tiles of the last pass
    // The rows of tiles above the grid, top to bottom, as the last pass left them: the recents band.
    // The keys, the hit test and the selection go over these; a row without tiles does not show.
    std::vector<TileGroup> rows { TileGroup { recentsGroup, {}, {} } };
    TileGroup& recentsRow() { return rows.front(); }
    const TileGroup& recentsRow() const { return rows.front(); }

    IconRaster* raster = nullptr; // a child object of the view
    std::unique_ptr<GridScene> chrome; // the scene and the items around the tiles
    ContainerItem* strip = nullptr; // chrome's
    PageDots* indicator = nullptr; // chrome's
    std::unique_ptr<PageScroller> pages;
    std::unique_ptr<TilePlacer> placer;
    std::unique_ptr<TileLift> lift;
    std::unique_ptr<IconPresenter> icons;
    std::unique_ptr<FolderPresenter> folders;

    std::unique_ptr<TileArranger> arranging;
    std::unique_ptr<GridHitFrames> hits;
    std::unique_ptr<GridPointer> pointer;
    std::unique_ptr<GridKeys> keys;
};

} // namespace veyra
