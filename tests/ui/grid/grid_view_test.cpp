/*
 * Exercises the grid view as a whole: paging, search, selection, folders, the recents band, theme
 * and tile reuse. Tests set the nodes, act through setters, key presses or mouse and wheel events,
 * and read back what is drawn from the tiles, dots and labels. At the fixture's 1200 × 800 in
 * compact density a page holds 8 × 4 = 32 tiles, and the page and index numbers below build on
 * that. An animated turn or move has to be waited out before its resting position is read.
 * Callbacks write into locals of the test and are set before the input that should trigger them.
 */
#include "grid_fixture.h"
#include "support/wait.h"

#include "core/grid/grid_chrome.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <cmath>
#include <set>

using namespace veyra;
using namespace veyra::testing;

namespace {

// The theme gives Rgba while the drawn items report QColor, so expected colours pass through here
// before they are compared.
QColor colour(const Rgba& c)
{
    return toQColor(c);
}

} // namespace

TEST_F(GridTest, StartsOnOnePageWithoutDots)
{
    EXPECT_EQ(view->metrics().columns, 8);
    EXPECT_EQ(view->metrics().rows, 4);
    EXPECT_EQ(view->pageCount(), 1);
    EXPECT_TRUE(view->dots().empty());
    // Exactly 8 × 4 apps, the most that fit on one page; a single page shows no dots.
    view->setNodes(numberedApps(32));
    EXPECT_EQ(view->pageCount(), 1);
    EXPECT_TRUE(view->dots().empty());
}

// A tile's serial stays the same as long as its items are the same ones, so equal serials before
// and after a new layout show that the tile was reused and not built again.
TEST_F(GridTest, LayerGroupsAreReusedByKey)
{
    view->setNodes(numberedApps(5));
    std::map<std::string, std::uint64_t> before;
    for (const std::string& key : view->drawnKeys())
        before[key] = drawn(key).serial;
    ASSERT_EQ(before.size(), 5u);

    Layout next = numberedApps(4, 1); // drops App 0, keeps 1…4
    next.push_back(Node::app(appPath(9)));
    view->setNodes(next);
    EXPECT_EQ(view->drawnKeys().size(), 5u);
    EXPECT_FALSE(isDrawn(appKey(appPath(0))));
    // With App 0 gone these four each move up one cell and still keep their serials: tiles are
    // matched by key and not by position.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(drawn(appKey(appPath(i))).serial, before.at(appKey(appPath(i))));
    ASSERT_TRUE(isDrawn(appKey(appPath(9))));
    EXPECT_EQ(drawn(appKey(appPath(9))).title, "App 9");
}

TEST_F(GridTest, ShowsAndHidesReuseTheTileListUntilWhatItIsMadeOfChanges)
{
    // The naming function holds both through shared pointers, so the test can reset the counter
    // and change the suffix after handing the function over.
    auto asked = std::make_shared<int>(0);
    auto suffix = std::make_shared<std::string>(" one");
    const auto names = [asked, suffix](const std::string& path) {
        ++*asked;
        return TileList::fileStem(path) + *suffix;
    };
    view->setNames(names);
    view->setNodes(numberedApps(40));
    // A few rounds before the counter is reset, so that only a settled hide and show is measured.
    for (int cycle = 0; cycle < 3; ++cycle) {
        view->prepareForHide();
        view->prepareForShow();
    }
    *asked = 0;
    view->prepareForHide();
    view->prepareForShow();
    view->hide();
    view->show();
    EXPECT_EQ(*asked, 0) << "a hide and a show name no app again";

    // Each thing the list is made of makes it anew: names, layout, query, folder.
    *suffix = " two";
    view->setNames(names);
    EXPECT_EQ(drawn(appKey(appPath(3))).title, "App 3 two");
    // Apps 1 to 39 need two pages of 32, and all 39 are drawn because the page next to the shown
    // one is built as well.
    view->setNodes(numberedApps(39, 1));
    EXPECT_FALSE(isDrawn(appKey(appPath(0))));
    EXPECT_EQ(view->drawnKeys().size(), 39u);
    EXPECT_EQ(view->pageCount(), 2);
    // Among apps 1 to 39 only App 7 contains this text, so one tile and one page remain.
    view->setQuery(std::string("App 7"));
    EXPECT_EQ(view->drawnKeys().size(), 1u);
    EXPECT_EQ(view->pageCount(), 1);
    view->setQuery(std::string());
    EXPECT_EQ(view->drawnKeys().size(), 39u);
    Layout withFolder = numberedApps(10, 1);
    withFolder.push_back(Node::folder("f", "Folder", { appPath(20), appPath(21) }));
    view->setNodes(withFolder);
    // Ten apps and the folder; its two members are not tiles of the grid until it is opened.
    EXPECT_EQ(view->drawnKeys().size(), 11u);
    view->openFolder(std::string("folder:f"));
    EXPECT_EQ(view->drawnKeys().size(), 2u);
    view->prepareForHide();
    EXPECT_EQ(view->drawnKeys().size(), 11u) << "the folder closed with the hide";
}

TEST_F(GridTest, TilesSitOnRoundedCellCentresWithTheirParts)
{
    view->setNodes(numberedApps(10));
    const GridMetrics& m = view->metrics();
    // Index 0 is the first cell and index 9 is row 1, column 1 in a grid of eight columns, so
    // offsets in both directions are covered.
    for (long i : { 0L, 9L }) {
        const Rect cell = m.cellFrame(i);
        const ShownTile tile = drawn(appKey(appPath(static_cast<int>(i))));
        EXPECT_EQ(tile.centre, QPointF(std::round(cell.midX()), std::round(cell.midY())));
        EXPECT_EQ(tile.heading, tile.centre);
        EXPECT_TRUE(tile.visible);
        const QRectF icon = tile.iconFrame;
        const Rect expected = m.iconFrame(cell);
        // The tile is placed by its rounded centre, which can shift it by up to half a point from
        // the exact cell, hence a tolerance instead of equality.
        EXPECT_NEAR(icon.x(), expected.x, 1.0);
        EXPECT_NEAR(icon.width(), expected.width, 1.0);
        // Ring 6 outside the icon; badge over its upper left corner and hidden.
        const QRectF ring = tile.ringFrame;
        // The ring is 12 points wider than the icon, and its radius follows the ring's width, not
        // the icon's: an icon 60 wide would give a ring of 72 and a radius of 0.225 × 72 = 16.2.
        EXPECT_EQ(ring, icon.adjusted(-6, -6, 6, 6));
        EXPECT_DOUBLE_EQ(tile.ringRadius, 0.225 * ring.width());
        EXPECT_FALSE(tile.ringVisible);
        EXPECT_EQ(tile.badgeFrame.topLeft(), icon.topLeft() - QPointF(8, 8));
        EXPECT_EQ(tile.badgeFrame.size(), QSizeF(22, 22));
        EXPECT_FALSE(tile.badgeVisible);
        EXPECT_EQ(tile.labelFrame.height(), 16);
    }
}

TEST_F(GridTest, LongLabelsAreElidedAtTheEndAndRenderedOnce)
{
    Layout nodes { Node::app(
        "/Applications/一个名字非常非常非常非常非常非常长的应用程序 Extraordinarily Long.app") };
    view->setNodes(nodes);
    const std::string key = appKey(nodes[0].asApp()->path);
    const ShownTile tile = drawn(key);
    // Only the ending and the shorter length are checked, since where the cut falls depends on the
    // font.
    EXPECT_TRUE(tile.shownTitle.endsWith(QStringLiteral("…")));
    EXPECT_LT(tile.shownTitle.size(), tile.title.size());
    const int renders = tile.labelRenders;
    // A layout, a turn to the page already shown and an immediate repaint: none of the three may
    // render the label again.
    view->layoutTiles(false);
    view->turnToPage(0, false);
    view->viewport()->repaint();
    EXPECT_EQ(drawn(key).labelRenders, renders);
}

TEST_F(GridTest, EmptyStateTexts)
{
    view->setNodes({});
    // The label is visible for an empty layout too, only without text; the message belongs to a
    // search that finds nothing.
    EXPECT_TRUE(view->emptyLabel().isVisible());
    EXPECT_EQ(view->emptyLabel().text(), "");
    // The page count does not fall below one, even with nothing to show.
    EXPECT_EQ(view->pageCount(), 1);

    view->setNodes(numberedApps(3));
    view->setQuery(std::string("nothing like this"));
    EXPECT_TRUE(view->drawnKeys().empty());
    EXPECT_TRUE(view->emptyLabel().isVisible());
    EXPECT_EQ(view->emptyLabel().text(), QStringLiteral("没有匹配的应用"));

    view->setQuery(std::string("App 1"));
    EXPECT_FALSE(view->emptyLabel().isVisible());
    EXPECT_EQ(view->drawnKeys().size(), 1u);
}

TEST_F(GridTest, QueryOfSpacesShowsTheGrid)
{
    view->setNodes(numberedApps(3));
    // Blanks alone count as no search: all the tiles stay, and no best match is picked and
    // highlighted.
    view->setQuery(std::string("   "));
    EXPECT_EQ(view->drawnKeys().size(), 3u);
    EXPECT_FALSE(view->emptyLabel().isVisible());
    EXPECT_FALSE(view->keyboardHighlight());
}

TEST_F(GridTest, SearchSelectsTheBestMatchSoReturnOpensIt)
{
    view->setNodes(numberedApps(20));
    std::vector<std::string> launched;
    view->onLaunch = [&](const std::string& path) { launched.push_back(path); };
    // The text also matches App 10 to App 19; App 1 comes first in layout order and is therefore
    // the best match.
    view->setQuery(QStringLiteral("App 1"));
    EXPECT_EQ(view->selectedKey(), appKey(appPath(1)));
    EXPECT_TRUE(view->keyboardHighlight());
    EXPECT_TRUE(key(Qt::Key_Return));
    EXPECT_EQ(launched, std::vector<std::string> { appPath(1) });
}

TEST_F(GridTest, AKeystrokeStylesTheBestMatchOnce)
{
    view->setNodes(numberedApps(20));
    view->setQuery(QStringLiteral("App"));
    const std::string best = appKey(appPath(1));
    // "App" matches every tile and App 0 comes first, so App 1 is already drawn but has no ring
    // yet.
    const ShownTile before = view->drawnTile(best).value();
    EXPECT_FALSE(before.ringVisible);
    const long passes = view->layoutPasses();
    view->setQuery(QStringLiteral("App 1"));
    ASSERT_EQ(view->selectedKey(), best);
    const ShownTile after = view->drawnTile(best).value();
    EXPECT_TRUE(after.ringVisible);
    EXPECT_EQ(after.ringFill, colour(view->theme().selectionFill()));
    // A count of two would mean that the tile was first styled plain and then again as the
    // selection.
    EXPECT_EQ(after.styles - before.styles, 1) << "its ring is drawn by the keystroke's one pass";
    EXPECT_EQ(view->layoutPasses() - passes, 1);
}

TEST_F(GridTest, ThreePagesShowThreeDotsIn49PointsCentredAtTheBottom)
{
    // Two full pages and one tile more, the smallest layout with three pages.
    view->setNodes(numberedApps(32 * 2 + 1));
    ASSERT_EQ(view->pageCount(), 3);
    const auto dots = view->dots();
    ASSERT_EQ(dots.size(), 3u);
    const double width = view->viewport()->width(), height = view->viewport()->height();
    EXPECT_EQ(dots[0]->objectName(), "page-dot-0");
    EXPECT_EQ(dots[2]->objectName(), "page-dot-2");
    // Three dots of 9 points and two gaps of 11 make 3 × 9 + 2 × 11 = 49 points, centred in the
    // view.
    EXPECT_DOUBLE_EQ(dots[0]->frame().left(), (width - 49) / 2);
    EXPECT_DOUBLE_EQ(dots[2]->frame().right(), (width + 49) / 2);
    // The lower edge of the dots lies 28 points above the bottom, and the top another 9 higher: at
    // a height of 800 that is 763.
    EXPECT_DOUBLE_EQ(dots[1]->frame().top(), height - 28 - 9);
    EXPECT_EQ(dots[0]->frame().size(), QSizeF(9, 9));
    EXPECT_EQ(dots[0]->fill(), colour(view->theme().pageDotActive()));
    EXPECT_EQ(dots[1]->fill(), colour(view->theme().pageDotIdle()));
}

TEST_F(GridTest, PageAndScrollAreClampedAfterAResizeThatDropsPages)
{
    view->setNodes(numberedApps(70)); // 3 pages of 32 at 1200 × 800
    view->turnToPage(2, false);
    EXPECT_EQ(view->page(), 2);
    EXPECT_EQ(view->scrollX(), 2 * view->viewport()->width());
    view->resize(1800, 1100); // standard density: 9 × 5 slots… 2 pages
    // 70 apps in 9 × 5 = 45 slots fill two pages, so page index 2 no longer exists and the view
    // falls back to index 1.
    ASSERT_EQ(view->pageCount(), 2);
    EXPECT_EQ(view->page(), 1);
    // The scroll must be a multiple of the new width; keeping the old offset would leave the view
    // between two pages.
    EXPECT_EQ(view->scrollX(), view->viewport()->width());
    view->setNodes(numberedApps(3));
    EXPECT_EQ(view->page(), 0);
    EXPECT_EQ(view->scrollX(), 0);
}

TEST_F(GridTest, OnlyPlacedTilesAnimateToTheirNewCells)
{
    view->setNodes(numberedApps(3));
    Layout swapped { Node::app(appPath(9)), Node::app(appPath(1)), Node::app(appPath(0)),
        Node::app(appPath(2)) };
    view->setNodes(swapped);
    // App 0 and App 2 move on, App 1 keeps its cell, App 9 is new and appears in place.
    EXPECT_TRUE(drawn(appKey(appPath(0))).moving);
    EXPECT_TRUE(drawn(appKey(appPath(2))).moving);
    EXPECT_FALSE(drawn(appKey(appPath(1))).moving);
    EXPECT_FALSE(drawn(appKey(appPath(9))).moving);
    // The tile that kept its cell and the one that just appeared do not count as moves.
    EXPECT_EQ(view->runningMoves(), 2);
    const Rect cell = view->metrics().cellFrame(2);
    const QPointF centre(std::round(cell.midX()), std::round(cell.midY()));
    // The heading is the target and is right at once, while the centre is still on its way; the
    // two agree when the moves have ended.
    EXPECT_EQ(drawn(appKey(appPath(0))).heading, centre);
    VEYRA_WAIT_EQ(view->runningMoves(), 0);
    EXPECT_EQ(drawn(appKey(appPath(0))).centre, centre);
}

TEST_F(GridTest, OneWheelGestureTurnsOnePageAndSettlesOnItsBoundary)
{
    view->setNodes(numberedApps(100));
    // The test drives the clock by hand, so what counts as one gesture does not depend on how fast
    // the events are sent.
    double now = 10;
    view->clock = [&] { return now; };
    const QPointF at(600, 400);
    // Thirty events 10 ms apart add up to 240 pixels of movement and still turn a single page.
    for (int i = 0; i < 30; ++i, now += 0.01) {
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(-8, 0), QPoint(-40, 0), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
    }
    EXPECT_EQ(view->page(), 1);
    VEYRA_WAIT_UNTIL(!view->isTurningPage());
    EXPECT_EQ(view->scrollX(), view->viewport()->width());

    // A mouse wheel notch after a pause turns back.
    now += 1;
    // One notch is 120 eighths of a degree, vertical and without a pixel delta. The second added
    // to the clock sets it apart from the gesture before.
    QWheelEvent notch(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &notch);
    EXPECT_EQ(view->page(), 0);
    VEYRA_WAIT_UNTIL(!view->isTurningPage());
    EXPECT_EQ(view->scrollX(), 0);
}

// Tiles sliding through a page turn stay at the same fraction of a device pixel, so each frame copies
// their pixel-aligned pictures instead of filtering them anew.
TEST_F(GridTest, APageTurnMovesTheTilesByWholeDevicePixels)
{
    view->setNodes(numberedApps(100));
    const std::string key = appKey(appPath(5));
    // Offsets are measured from the resting place and scaled to device pixels, so a whole number
    // means that the tile sits at the same fraction of a pixel as at rest.
    const double rest = drawn(key).centre.x(), scale = view->backingScale();
    std::set<double> offsets;
    std::vector<double> off;
    view->turnToPage(1, true);
    // The wait does the measuring as well: each poll records where the tile is and then reports
    // whether the turn has ended.
    VEYRA_WAIT_UNTIL(([&] {
        // Asks the view directly, because the fixture's drawn throws when the tile is not there.
        if (const auto tile = view->drawnTile(key)) {
            const double pixels = (tile->centre.x() - rest) * scale;
            offsets.insert(pixels);
            // The small tolerance takes up floating-point error in the subtraction and the
            // scaling.
            if (std::abs(pixels - std::round(pixels)) > 1e-6)
                off.push_back(pixels);
        }
        return !view->isTurningPage();
    }()));
    // At least four different positions are needed, or an empty `off` could just mean that the
    // movement was missed.
    EXPECT_GT(offsets.size(), 3u) << "the turn was seen in motion";
    // The message is put together only when the check fails, and then `off` has an entry for
    // front() to read.
    EXPECT_TRUE(off.empty()) << off.size() << " positions between device pixels, first " << off.front();
}

TEST_F(GridTest, DotClicksAndPageKeysTurnPages)
{
    view->setNodes(numberedApps(100)); // 4 pages
    click(view->dots()[2]->frame().center());
    EXPECT_EQ(view->page(), 2);
    VEYRA_WAIT_UNTIL(!view->isTurningPage());
    EXPECT_EQ(view->scrollX(), 2 * view->viewport()->width());
    EXPECT_EQ(view->dots()[2]->fill(), colour(view->theme().pageDotActive()));

    // Pages run from 0 to 3. From page 2 the first press reaches the last page; the second has
    // nowhere to go but still counts as handled.
    EXPECT_TRUE(key(Qt::Key_PageDown));
    EXPECT_TRUE(key(Qt::Key_PageDown)); // past the last page: stays
    EXPECT_EQ(view->page(), 3);
    EXPECT_TRUE(key(Qt::Key_PageUp));
    EXPECT_EQ(view->page(), 2);
    VEYRA_WAIT_UNTIL(!view->isTurningPage());
    EXPECT_EQ(view->scrollX(), 2 * view->viewport()->width());
}

TEST_F(GridTest, ArrowsMoveTheSelectionAndTurnPagesAtTheEdge)
{
    view->setNodes(numberedApps(40));
    // With nothing selected yet, the first arrow selects the first tile instead of stepping past
    // it.
    EXPECT_TRUE(key(Qt::Key_Right));
    EXPECT_TRUE(view->keyboardHighlight());
    EXPECT_EQ(view->selectedKey(), appKey(appPath(0)));
    const ShownTile first = drawn(appKey(appPath(0)));
    EXPECT_TRUE(first.ringVisible);
    EXPECT_EQ(first.ringBorderWidth, 2);
    EXPECT_EQ(first.ringBorderColor, colour(view->theme().selectionBorder()));
    EXPECT_EQ(first.ringFill, colour(view->theme().selectionFill()));

    // One row down is eight tiles on, the number of columns: 0 + 8 = 8. Seven steps to the right
    // then reach 15, the end of that row.
    key(Qt::Key_Down);
    EXPECT_EQ(view->selectedKey(), appKey(appPath(8)));
    EXPECT_FALSE(drawn(appKey(appPath(0))).ringVisible);
    for (int i = 0; i < 7; ++i)
        key(Qt::Key_Right);
    EXPECT_EQ(view->selectedKey(), appKey(appPath(15)));
    // Index 15 is row 1, column 7. The same row on the next page would begin at 32 + 8 = 40, but
    // the last app is 39, so that one is selected.
    key(Qt::Key_Right); // the page's right edge: on to page 2, same row (short: its last tile)
    EXPECT_EQ(view->selectedKey(), appKey(appPath(39)));
    EXPECT_EQ(view->page(), 1);
    key(Qt::Key_Left);
    EXPECT_EQ(view->selectedKey(), appKey(appPath(38)));
    VEYRA_WAIT_UNTIL(!view->isTurningPage());
    EXPECT_EQ(view->scrollX(), view->viewport()->width());
}

TEST_F(GridTest, ReturnLaunchesAnAppOrOpensAFolder)
{
    Layout nodes = numberedApps(2);
    nodes.push_back(Node::folder("f", "工作", { appPath(5), appPath(6), appPath(7) }));
    view->setNodes(nodes);
    std::vector<std::string> launched;
    std::vector<bool> folderChanges;
    std::vector<QString> hints;
    view->onLaunch = [&](const std::string& path) { launched.push_back(path); };
    view->onFolderOpenChange = [&](bool open) { folderChanges.push_back(open); };
    view->onHint = [&](const QString& hint) { hints.push_back(hint); };

    // Returns false, which tells the caller that the grid had no use for the key; so does an arrow
    // when the search has no results.
    EXPECT_FALSE(key(Qt::Key_Return)); // nothing selected
    view->setQuery(std::string("no such app"));
    EXPECT_FALSE(key(Qt::Key_Left)); // nothing to move through
    view->setQuery(std::string());
    key(Qt::Key_Right);
    EXPECT_TRUE(key(Qt::Key_Return));
    EXPECT_EQ(launched, std::vector<std::string> { appPath(0) });

    // Two steps from App 0, over App 1 to the folder, which is the third node.
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Return);
    EXPECT_EQ(view->openFolderKey(), "folder:f");
    EXPECT_EQ(folderChanges, std::vector<bool> { true });
    ASSERT_FALSE(hints.empty());
    EXPECT_EQ(hints.back(), QStringLiteral("方向键选择 · Return 打开 · 拖到文件夹外移出 · Esc 返回"));
    EXPECT_EQ(view->hintText(), hints.back());
    // Opening moves the selection to the folder's first member, so the keyboard can go on from
    // there.
    EXPECT_EQ(view->selectedKey(), appKey(appPath(5)));
    EXPECT_EQ(view->drawnKeys().size(), 3u);
}

TEST_F(GridTest, FolderPanelIsCentredAndLeavingReturnsToItsPage)
{
    // The folder follows 40 apps and so has index 40, on page 1, which is why the test turns there
    // before clicking it.
    Layout nodes = numberedApps(40);
    nodes.push_back(Node::folder("f", "工作", { appPath(50), appPath(51), appPath(52), appPath(53) }));
    view->setNodes(nodes);
    view->turnToPage(1, false);
    click(centreOf("folder:f"));
    ASSERT_EQ(view->openFolderKey(), "folder:f");
    // The expected frame comes from the same function with the folder's four members and the full
    // view size, which checks that the view passes on those values.
    const auto [metrics, panel] = GridMetrics::makeFolder(4, { 1200, 800 });
    EXPECT_EQ(view->folderPanel(), panel);
    EXPECT_EQ(view->metrics(), metrics);
    EXPECT_EQ(view->page(), 0);
    EXPECT_EQ(view->scrollX(), 0);
    EXPECT_TRUE(view->dots().empty()); // one page in the panel
    // Members sit inside the panel.
    for (int i = 50; i < 54; ++i)
        EXPECT_TRUE(
            QRectF(panel.x, panel.y, panel.width, panel.height).contains(centreOf(appKey(appPath(i)))));

    // A click inside the panel but off the tiles keeps it open; Esc leaves it.
    click(QPointF(panel.x + 4, panel.y + 4));
    EXPECT_TRUE(view->openFolderKey());
    // Escape takes one step at a time: it leaves the folder here and must not ask to dismiss the
    // grid as well.
    bool dismissed = false;
    view->onRequestDismiss = [&] { dismissed = true; };
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_FALSE(view->openFolderKey());
    EXPECT_FALSE(dismissed);
    // Back on the page the folder was opened from, although the panel had put the view on page 0.
    EXPECT_EQ(view->page(), 1);
    EXPECT_EQ(view->scrollX(), view->viewport()->width());
    EXPECT_EQ(view->hintText(), QString());
    EXPECT_TRUE(view->folderPanel().isEmpty());
}

TEST_F(GridTest, MenusAndDialogsOverTheGridKeepTheirOwnLook)
{
    // The grid is transparent over the backdrop; its children (the tile menu, the dialogs) must not be.
    QMenu menu(view.get());
    menu.addAction(QString::fromUtf8("打开"));
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QImage picture = menu.grab().toImage();
    const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    // The middle of the menu must be opaque and light; a transparent background taken over from
    // the grid would fail one of the two checks.
    EXPECT_EQ(middle.alpha(), 255);
    EXPECT_GT(middle.lightness(), 128)
        << "the default light menu, not a black box: " << middle.name().toStdString();
}

TEST_F(GridTest, AClickOutsideTheOpenPanelClosesIt)
{
    view->setNodes({ Node::folder("f", "F", { appPath(1), appPath(2) }) });
    view->openFolder(std::string("folder:f"));
    ASSERT_TRUE(view->openFolderKey());
    bool background = false;
    // The click is used up by closing the folder and must not be reported as a click on the
    // background too.
    view->onBackgroundClick = [&] { background = true; };
    click(QPointF(5, 5));
    EXPECT_FALSE(view->openFolderKey());
    EXPECT_FALSE(background);
}

TEST_F(GridTest, SearchReplacesTheOpenFoldersContents)
{
    Layout nodes = numberedApps(3);
    nodes.push_back(Node::folder("f", "F", { appPath(10), appPath(11) }));
    view->setNodes(nodes);
    view->openFolder(std::string("folder:f"));
    view->setQuery(std::string("App 2"));
    // The search covers the whole layout, not the open folder, which holds only apps 10 and 11.
    EXPECT_EQ(view->drawnKeys(), std::vector<std::string> { appKey(appPath(2)) });
    EXPECT_TRUE(view->folderPanel().isEmpty());
    EXPECT_EQ(view->hintText(), QString());
    // The folder stayed open behind the search, so its two members and the panel return without
    // opening it again.
    view->setQuery(std::string());
    EXPECT_EQ(view->drawnKeys().size(), 2u);
    EXPECT_FALSE(view->folderPanel().isEmpty());
}

TEST_F(GridTest, EscapeClearsTheQueryThenAsksToDismiss)
{
    view->setNodes(numberedApps(3));
    std::vector<std::optional<QString>> focus;
    int dismissals = 0;
    view->onFocusSearch = [&](const std::optional<QString>& text) { focus.push_back(text); };
    view->onRequestDismiss = [&] { ++dismissals; };
    view->setQuery(std::string("App"));
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_EQ(view->query(), "");
    ASSERT_EQ(focus.size(), 1u);
    // The callback receives a text that is empty, not a missing one.
    EXPECT_EQ(focus[0], QString());
    EXPECT_EQ(dismissals, 0);

    // The query is already empty, so this Escape would ask to dismiss. It is dropped while
    // suspended and not made up for later: the count is 1 after the next press, not 2.
    view->suspendDismiss = true;
    key(Qt::Key_Escape);
    EXPECT_EQ(dismissals, 0);
    view->suspendDismiss = false;
    key(Qt::Key_Escape);
    EXPECT_EQ(dismissals, 1);
}

TEST_F(GridTest, ClicksLaunchTilesAndReportTheBackground)
{
    view->setNodes(numberedApps(3));
    std::vector<std::string> launched;
    int background = 0;
    view->onLaunch = [&](const std::string& path) { launched.push_back(path); };
    view->onBackgroundClick = [&] { ++background; };
    click(centreOf(appKey(appPath(1))));
    EXPECT_EQ(launched, std::vector<std::string> { appPath(1) });
    // Three apps take up the start of the first row only, so this point lies below all the tiles.
    click(QPointF(600, 700));
    EXPECT_EQ(background, 1);
    // A tile answers on its icon (grown by 4 points) and its title; the rest of its cell is empty space.
    const Rect cell = view->metrics().cellFrame(0);
    const Rect icon = view->metrics().iconFrame(cell);
    const Rect label = view->metrics().labelFrame(cell);
    // Three points to the left of the icon, inside the margin of 4, so it still launches App 0.
    click(QPointF(icon.minX() - 3, icon.midY()));
    click(QPointF(label.midX(), label.midY()));
    EXPECT_EQ(launched, (std::vector<std::string> { appPath(1), appPath(0), appPath(0) }));
    click(QPointF(cell.minX() + 2, icon.midY()));
    EXPECT_EQ(background, 2);
    // Back to one entry, so that the size check at the end sees only a launch caused by the press
    // below.
    launched.resize(1);
    // A press that wanders off before release is not a click.
    const QPoint from = centreOf(appKey(appPath(2))).toPoint();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    // Built by hand to say that the left button is held during the move while no button changes
    // state.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(40, 0)),
        view->viewport()->mapToGlobal(QPointF(from)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    // The release is back at the starting point, so comparing press and release alone would take
    // it for a click; the wandering in between has to be remembered.
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, from);
    EXPECT_EQ(launched.size(), 1u);
}

TEST_F(GridTest, RecentsBandHoldsOneRowUpToTheLimit)
{
    view->resize(1100, 800); // 7 columns
    view->setNodes(numberedApps(30));
    for (int i = 0; i < 12; ++i)
        recents->push_back(appPath(i));
    // Not part of the layout, so the recents source leaves it out of what it displays.
    recents->push_back("/Gone.app");
    struct Case {
        long maxCount;
        std::size_t expected;
    };
    // The band holds the smaller of the limit and the seven columns, and a limit of 0 sets none: 0
    // gives 7, 3 gives 3, and 12 is cut to 7.
    for (const Case& c : { Case { 0, 7 }, Case { 3, 3 }, Case { 12, 7 } }) {
        view->setGridSettings({ true, c.maxCount, GridDensity::compact });
        ASSERT_EQ(view->metrics().columns, 7);
        EXPECT_TRUE(view->isRecentBandShown());
        EXPECT_EQ(view->drawnKeys(recentsGroup).size(), c.expected) << c.maxCount;
        // The band adds 152 points above the usual inset of 24, which is all that remains when it
        // is hidden.
        EXPECT_EQ(view->metrics().insetTop, 152 + 24);
    }
    // Recent tiles launch like the others.
    std::vector<std::string> launched;
    view->onLaunch = [&](const std::string& path) { launched.push_back(path); };
    // The app is also drawn in the main grid under the same key, so the group has to be named to
    // get the tile in the band.
    const QPointF at = drawn(appKey(appPath(2)), recentsGroup).centre;
    EXPECT_LT(at.y(), 152);
    click(at);
    EXPECT_EQ(launched, std::vector<std::string> { appPath(2) });

    // Search results get the whole grid.
    view->setQuery(std::string("App 1"));
    EXPECT_FALSE(view->isRecentBandShown());
    EXPECT_EQ(view->metrics().insetTop, 24);
    view->setQuery(std::string());
    EXPECT_TRUE(view->isRecentBandShown());

    recents->clear();
    // Emptying the list is not noticed by itself; the view is told to bring the band up to date,
    // and an empty band gives its space back.
    view->apply({ .band = true }, false);
    EXPECT_FALSE(view->isRecentBandShown());
    EXPECT_EQ(view->metrics().insetTop, 24);
}

TEST_F(GridTest, ThemeRecoloursLabelsDotsAndEmptyLine)
{
    // Two pages, so there is one active and one idle dot to compare. They exist before the theme
    // changes and must be recoloured in place.
    view->setNodes(numberedApps(40));
    view->applyTheme(Theme { false });
    const Theme light { false };
    EXPECT_EQ(drawn(appKey(appPath(0))).titleColor, colour(light.primaryLabel()));
    EXPECT_EQ(view->dots()[0]->fill(), colour(light.pageDotActive()));
    EXPECT_EQ(view->dots()[1]->fill(), colour(light.pageDotIdle()));
    EXPECT_EQ(view->emptyLabel().color(), colour(light.primaryLabel()));
}

TEST_F(GridTest, DropTargetAndIdleRingLooks)
{
    TileLayers group("app:/Applications/App.app");
    const Theme theme = view->theme();
    // A drop target is an outline without fill, with a border of 2.5 against the 2 of the keyboard
    // selection.
    group.style(theme, RingStyle::dropTarget);
    EXPECT_TRUE(group.ring->isVisible());
    EXPECT_EQ(group.ring->fill(), QColor(Qt::transparent));
    EXPECT_EQ(group.ring->borderWidth(), 2.5);
    EXPECT_EQ(group.ring->borderColor(), colour(theme.selectionBorder()));
    // Hiding the ring also resets its fill and border, so nothing of the drop target look is left
    // for the next time it shows.
    group.style(theme, RingStyle::none);
    EXPECT_FALSE(group.ring->isVisible());
    EXPECT_EQ(group.ring->fill(), colour(theme.selectionIdle()));
    EXPECT_EQ(group.ring->borderWidth(), 0);
}

TEST_F(GridTest, BackingScaleReachesTheRasterizer)
{
    // Shown offscreen the window's pixel ratio is 1; a view without a window uses 2.
    EXPECT_EQ(view->backingScale(), view->devicePixelRatioF());
    EXPECT_EQ(view->rasters().currentScale(), view->backingScale());
    GridView hidden(fakeRender());
    EXPECT_EQ(hidden.backingScale(), 2);
    EXPECT_EQ(hidden.rasters().currentScale(), 2);
}

TEST_F(GridTest, TheDefaultRankingFindsChineseNamesByTheirPinyin)
{
    // A view of its own without setSearch, because the fixture's view has the plain substring
    // search in place of the default ranking.
    GridView ranked(fakeRender());
    ranked.setRecentsSource(fakeRecents(recents));
    ranked.resize(1200, 800);
    ranked.show();
    ranked.setNodes({ Node::app("/Applications/微信.app"), Node::app("/Applications/Safari.app") });
    // The pinyin of 微信. These letters do not occur in the name, so a substring search would find
    // nothing.
    ranked.setQuery(std::string("weixin"));
    EXPECT_EQ(ranked.drawnKeys(), std::vector<std::string> { "app:/Applications/微信.app" });
}

TEST_F(GridTest, ATileThatComesBackAfterASearchKeepsItsRenderedLabel)
{
    view->setNodes(numberedApps(12));
    // Painting renders the label, so the count taken next is at least one.
    view->viewport()->repaint();
    const std::string key = appKey(appPath(3));
    const ShownTile before = drawn(key);
    ASSERT_GE(before.labelRenders, 1);
    // Matches App 1, App 10 and App 11 out of the twelve, so App 3 leaves the grid.
    view->setQuery(std::string("App 1"));
    EXPECT_FALSE(isDrawn(key));
    view->setQuery(std::string());
    ASSERT_TRUE(isDrawn(key));
    const ShownTile after = drawn(key);
    EXPECT_EQ(after.serial, before.serial) << "the same items";
    EXPECT_TRUE(after.visible);
    // Painted again before the counts are compared; otherwise a label still waiting to be rendered
    // would pass unnoticed.
    view->viewport()->repaint();
    EXPECT_EQ(drawn(key).labelRenders, before.labelRenders) << "the label is not rendered again";
}

TEST_F(GridTest, ArrowsMoveIntoTheRecentsBandAndBack)
{
    view->setNodes(numberedApps(20));
    // These apps are in the grid as well, so the same key stands for two tiles and the tests below
    // check the group along with the key.
    for (int i : { 15, 16, 17 })
        recents->push_back(appPath(i));
    view->setGridSettings({ true, 0, GridDensity::compact });
    ASSERT_TRUE(view->isRecentBandShown());
    std::vector<std::string> launched;
    view->onLaunch = [&](const std::string& path) { launched.push_back(path); };

    key(Qt::Key_Right); // the first tile
    ASSERT_EQ(view->selectedKey(), std::optional<std::string>(appKey(appPath(0))));
    EXPECT_TRUE(key(Qt::Key_Up));
    EXPECT_EQ(view->selectionGroup(), recentsGroup) << "up from the first row";
    EXPECT_EQ(view->selectedKey(), std::optional<std::string>(appKey(appPath(15)))) << "the nearest above";
    EXPECT_TRUE(drawn(appKey(appPath(15)), recentsGroup).ringVisible);
    key(Qt::Key_Up); // the top: stays
    key(Qt::Key_Left); // the band's start: stays
    EXPECT_EQ(view->selectedKey(), std::optional<std::string>(appKey(appPath(15))));
    key(Qt::Key_Right);
    EXPECT_EQ(view->selectedKey(), std::optional<std::string>(appKey(appPath(16))));
    key(Qt::Key_Return);
    EXPECT_EQ(launched, std::vector<std::string> { appPath(16) });

    key(Qt::Key_Down);
    EXPECT_EQ(view->selectionGroup(), mainGroup);
    // Which column Down lands in is left open: the loop looks up the selected app's index, -1 if
    // none matches, and only the first row is required.
    long index = -1;
    for (int i = 0; i < 20; ++i)
        if (view->selectedKey() == appKey(appPath(i)))
            index = i;
    EXPECT_GE(index, 0);
    EXPECT_LT(index, view->metrics().columns) << "back on the first row";
    EXPECT_FALSE(drawn(appKey(appPath(16)), recentsGroup).ringVisible);
    key(Qt::Key_Up);
    EXPECT_EQ(view->selectedKey(), std::optional<std::string>(appKey(appPath(16))))
        << "and up again above it";
}

TEST_F(GridTest, UpFromTheFirstRowStaysWithoutABand)
{
    view->setNodes(numberedApps(20));
    key(Qt::Key_Right);
    // With no band above, Up neither leaves the main group nor wraps round to the last row.
    key(Qt::Key_Up);
    EXPECT_EQ(view->selectionGroup(), mainGroup);
    EXPECT_EQ(view->selectedKey(), std::optional<std::string>(appKey(appPath(0))));
}

TEST_F(GridTest, ManyPagesShrinkTheDotsThenShowTheCurrentPagesWindowAndACounter)
{
    // 60 pages: every page keeps a dot, smaller, inside the view.
    view->setNodes(numberedApps(32 * 60));
    ASSERT_EQ(view->pageCount(), 60);
    auto dots = view->dots();
    ASSERT_EQ(dots.size(), 60u);
    EXPECT_LT(dots[0]->frame().width(), 9);
    EXPECT_GE(dots[0]->frame().left(), 0);
    EXPECT_LE(dots[59]->frame().right(), view->viewport()->width());
    EXPECT_EQ(dots[59]->objectName(), "page-dot-59");
    // The counter may not exist before it is first needed, so the pointer is tested before its
    // visibility.
    EXPECT_FALSE(view->dotCounter() && view->dotCounter()->isVisible());

    // 120 pages: nine dots around the current page, named after their pages, and "1 / 120".
    view->setNodes(numberedApps(32 * 120));
    ASSERT_EQ(view->pageCount(), 120);
    dots = view->dots();
    ASSERT_EQ(dots.size(), static_cast<std::size_t>(GridChrome::compactDots));
    EXPECT_EQ(dots[0]->objectName(), "page-dot-0");
    EXPECT_EQ(dots[8]->objectName(), "page-dot-8");
    ASSERT_TRUE(view->dotCounter());
    EXPECT_TRUE(view->dotCounter()->isVisible());
    EXPECT_EQ(view->dotCounter()->text(), "1 / 120");
    EXPECT_LE(view->dotCounter()->frame().right(), view->viewport()->width());

    // A click on a dot turns to the page it names; the window follows.
    click(view->dots()[7]->frame().center());
    EXPECT_EQ(view->page(), 7);
    VEYRA_WAIT_UNTIL(!view->isTurningPage());
    dots = view->dots();
    // The window puts the current page in the middle of its nine dots: 7 - 4 = 3 is the first, and
    // page 7 is at index 4.
    EXPECT_EQ(dots[0]->objectName(), "page-dot-3");
    EXPECT_EQ(dots[4]->objectName(), "page-dot-7");
    EXPECT_EQ(dots[4]->fill(), colour(view->theme().pageDotActive()));
    // Pages are counted from 0 inside and from 1 in the text, so page 7 reads as 8.
    EXPECT_EQ(view->dotCounter()->text(), "8 / 120");

    // The last pages keep nine dots, the last one the last page's.
    for (int i = 0; i < 200; ++i)
        key(Qt::Key_PageDown);
    EXPECT_EQ(view->page(), 119);
    dots = view->dots();
    // At the end the window stops moving instead of centring the page: 120 - 9 = 111 is its first
    // dot.
    EXPECT_EQ(dots[0]->objectName(), "page-dot-111");
    EXPECT_EQ(dots[8]->objectName(), "page-dot-119");
    EXPECT_EQ(view->dotCounter()->text(), "120 / 120");

    // Few pages again: the plain row, no counter.
    view->setNodes(numberedApps(32 * 2 + 1));
    EXPECT_EQ(view->dots().size(), 3u);
    EXPECT_FALSE(view->dotCounter()->isVisible());
}

TEST_F(GridTest, OnlyTheShownPagesAndTheirNeighboursHaveTileLayers)
{
    view->setNodes(numberedApps(32 * 50));
    const auto built = [this](int app) { return isDrawn(appKey(appPath(app))); };
    EXPECT_EQ(view->drawnKeys().size(), 64u); // the first page and the next
    EXPECT_TRUE(built(0));
    EXPECT_TRUE(built(63));
    EXPECT_FALSE(built(64));

    view->turnToPage(25, false);
    // Three pages of 32 once there is a neighbour on both sides.
    EXPECT_EQ(view->drawnKeys().size(), 96u);
    EXPECT_TRUE(built(24 * 32));
    // The last tile of page 26, the right-hand neighbour, while page 24 is the left-hand one.
    EXPECT_TRUE(built(26 * 32 + 31));
    EXPECT_FALSE(built(0));

    // A long animated turn builds the pages it crosses as it goes and ends with the target's.
    view->turnToPage(45, true);
    VEYRA_WAIT_UNTIL(!view->isTurningPage());
    EXPECT_EQ(view->page(), 45);
    EXPECT_TRUE(built(45 * 32));
    // The pages crossed on the way have been let go again; only the target and its neighbours may
    // remain.
    EXPECT_LE(view->drawnKeys().size(), 96u);
    // Cell frames count from the start of the first page, so the scroll is taken off to get the
    // place in the view. The rounding comes before the subtraction.
    const Rect cell = view->metrics().cellFrame(45 * 32 + 5);
    EXPECT_EQ(drawn(appKey(appPath(45 * 32 + 5))).centre,
        QPointF(std::round(cell.midX()) - view->scrollX(), std::round(cell.midY())));

    // Fewer apps: the layers follow the list.
    view->setNodes(numberedApps(10));
    // The view was on page 45, and ten apps leave only page 0 to fall back to.
    EXPECT_EQ(view->page(), 0);
    EXPECT_EQ(view->drawnKeys().size(), 10u);
}
