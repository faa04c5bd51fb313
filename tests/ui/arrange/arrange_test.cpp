/*
 * Drives the launcher's tile grid with simulated mouse, key and clock input and checks what
 * arranging does to the layout, the drawn tiles, the saved state and the dialogs. A typical case
 * sets a layout, performs a gesture, then compares the view's nodes, the stored data and the lists
 * in which the fixture records launches, menus, questions and removals. The prepared answers
 * (menuChoice, nameAnswer, confirmAnswer) must be set before the click that uses them. Holds are
 * timed by a clock the test moves forward by hand, while animations and removals finish later and
 * are waited for. Icon and margin points refer to the cells on show, so inside an open folder they
 * mean its members.
 */
#include "arrange_fixture.h"

#include "core/grid/grid_chrome.h"
#include "core/util/uuid.h"
#include "platform/workspace/app_remover.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "ui/grid/folder_chrome.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <filesystem>
#include <regex>

using namespace veyra;
using namespace veyra::testing;

namespace veyra::testing {
std::unique_ptr<GridView> ArrangeTest::makeGrid()
{
    // Solid squares instead of real icons: arranging never looks at pixels.
    return std::make_unique<GridView>([](const std::string&, int edge) {
        QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
        // A QImage of a given size starts with undefined pixels, so the fill is what makes each
        // square uniform.
        image.fill(Qt::gray);
        return image;
    });
}
} // namespace veyra::testing

namespace {

// The same paths that numberedApps hands out from index 0, so numberedApps(4) equals the apps A,
// B, C, D in that order, and numberedApps(3, 1) is B, C, D.
const std::string A = appPath(0), B = appPath(1), C = appPath(2), D = appPath(3);

TEST_F(ArrangeTest, DraggingReordersWithinThePage)
{
    // A point in the margin of cell 2, with true as the second argument, means "after that cell".
    // In the old order that is slot 3; taking A out of slot 0 shifts it to 2, hence reorder(2) and
    // the final order B, C, A, D.
    setLayout(numberedApps(4));
    lift(iconPoint(0), marginPoint(2, true));
    ASSERT_TRUE(arranger().drag().isLifted());
    ASSERT_EQ(arranger().drag().intent(), DropIntent::reorder(2));
    // The others already head for where the drop would put them: B into A's old cell.
    const Rect first = view->metrics().cellFrame(0);
    EXPECT_EQ(drawn(appKey(B)).heading, QPointF(std::round(first.midX()), std::round(first.midY())));
    const auto preview = arranger().previewTiles(view->currentTiles());
    ASSERT_TRUE(preview);
    EXPECT_EQ((*preview)[2].key, appKey(A));
    // The lifted tile rides above the others, keeping its grip under the pointer.
    const ShownTile lifted = drawn(appKey(A));
    EXPECT_TRUE(lifted.lifted);
    EXPECT_FALSE(lifted.onStrip);
    EXPECT_GT(lifted.z, drawn(appKey(B)).z);
    EXPECT_GT(lifted.scale, 1.0);
    EXPECT_TRUE(lifted.shadow) << "a soft shadow";
    // The grip is the distance from A's cell centre to where it was pressed. Subtracting it from
    // the pointer gives the centre the lifted tile should have; the tolerance of 1.5 leaves room
    // for rounding to whole pixels.
    const QPointF grip = QPointF(iconPoint(0)) - QPointF(std::round(first.midX()), std::round(first.midY()));
    EXPECT_NEAR(lifted.centre.x(), marginPoint(2, true).x() - grip.x(), 1.5);
    EXPECT_NEAR(lifted.centre.y(), marginPoint(2, true).y() - grip.y(), 1.5);
    release(marginPoint(2, true));
    expectLayout({ Node::app(B), Node::app(C), Node::app(A), Node::app(D) });
    // A whole drag counts as one report, and its release must not be taken for a click, which
    // would launch the app.
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(launched.empty());
    const ShownTile dropped = drawn(appKey(A));
    // The serial matches the one noted during the drag, so the drop settles the tile that was
    // carried instead of replacing it with a new one.
    EXPECT_EQ(dropped.serial, lifted.serial);
    EXPECT_EQ(dropped.z, 0);
    EXPECT_EQ(dropped.scale, 1.0);
    EXPECT_FALSE(dropped.shadow);
    EXPECT_FALSE(dropped.lifted);
    EXPECT_TRUE(dropped.onStrip) << "back on the strip";
}

// The model takes in the new app at once, but the view keeps its four nodes until the release. The
// drop is then applied first, giving B, C, A, D, and the scanned app follows at the end.
TEST_F(ArrangeTest, AScanDuringADragWaitsForTheDrop)
{
    setLayout(numberedApps(4));
    lift(iconPoint(0), marginPoint(2, true));
    const std::string added = appPath(9);
    // The model has to report a change here; otherwise the unchanged view checked next would prove
    // nothing about waiting.
    ASSERT_TRUE(model->reconcile({ A, B, C, D, added }));
    EXPECT_EQ(view->nodes(), numberedApps(4)) << "the drag goes on over what it started with";
    EXPECT_TRUE(arranger().drag().isLifted());
    release(marginPoint(2, true));
    expectLayout({ Node::app(B), Node::app(C), Node::app(A), Node::app(D), Node::app(added) });
}

TEST_F(ArrangeTest, AClickStillLaunches)
{
    setLayout(numberedApps(3));
    QTest::mouseClick(surface(), Qt::LeftButton, {}, iconPoint(1));
    EXPECT_EQ(launched, std::vector<std::string> { B });
    EXPECT_EQ(reports, 0);
}

TEST_F(ArrangeTest, HoldingAtTheEdgeTurnsThePageAndTheDropLandsThere)
{
    setLayout(numberedApps(40)); // 32 per page
    ASSERT_EQ(view->pageCount(), 2);
    // Four pixels from the right edge of the viewport is close enough to arm the page turn. Moving
    // the clock by 0.6 then completes the hold without a real delay.
    lift(iconPoint(0), QPoint(view->viewport()->width() - 4, 300));
    now += 0.6;
    VEYRA_WAIT_EQ(view->page(), 1);
    // The drop point is worked out only once the page has settled, so that it belongs to the
    // second page at rest and not to a strip still sliding.
    VEYRA_WAIT_UNTIL(!view->isTurningPage());
    const QPoint drop = marginPoint(32, true);
    moveTo(drop);
    release(drop);
    // App 32 sits in cell 32 and A is dropped after it. Without A the apps 1 to 32 fill slots 0 to
    // 31, so A lands in slot 32 and apps 33 to 39 follow: 32 + 1 + 7 = 40 nodes, none lost.
    Layout expected = numberedApps(32, 1);
    expected.push_back(Node::app(A));
    for (const auto& n : numberedApps(7, 33))
        expected.push_back(n);
    expectLayout(expected);
}

// The middle of an icon means "combine", whereas its margin means "reorder". The folder takes the
// place of the app dropped on, and that app comes first in it, followed by the dragged one: C,
// then A.
TEST_F(ArrangeTest, DroppingOnAnAppMakesANewFolder)
{
    setLayout(numberedApps(3));
    lift(iconPoint(0), iconPoint(2));
    EXPECT_EQ(arranger().dropTargetKey(), appKey(C));
    EXPECT_TRUE(drawn(appKey(C)).ringVisible) << "the drop target shows its ring";
    release(iconPoint(2));
    expectLayout({ Node::app(B), Node::folder("F1", "文件夹", { C, A }) });
}

TEST_F(ArrangeTest, NewFoldersGetFreshUpperCaseIdentifiersAndUniqueNames)
{
    // Replaces the fixed identifiers that other cases compare against, such as F1, with the real
    // generator, so that the format can be checked below.
    arranger().newFolderID = [] { return Uuid::make(); };
    // The existing folder already has the default name, which forces the new one to take the
    // suffix 2.
    setLayout({ Node::folder("X", "文件夹", { C, D }), Node::app(A), Node::app(B) });
    dragAndDrop(iconPoint(1), iconPoint(2));
    ASSERT_EQ(view->nodes().size(), 2u);
    const FolderEntry* made = view->nodes()[1].asFolder();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "文件夹 2");
    // The pattern is that of a random UUID in upper case: the third group starts with the version
    // digit 4, and the fourth with 8, 9, A or B for the variant.
    EXPECT_TRUE(std::regex_match(
        made->id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << made->id;
    EXPECT_EQ(saved().layout, view->nodes());
}

// A joining app goes to the end of the members, so C, D becomes C, D, B. The folder keeps its
// identifier, name and place.
TEST_F(ArrangeTest, DroppingOnAFolderJoinsIt)
{
    setLayout({ Node::folder("W", "Work", { C, D }), Node::app(A), Node::app(B) });
    dragAndDrop(iconPoint(2), iconPoint(0));
    expectLayout({ Node::folder("W", "Work", { C, D, B }), Node::app(A) });
}

TEST_F(ArrangeTest, HoveringAFolderOpensItForADropInside)
{
    setLayout({ Node::app(A), Node::folder("W", "Work", { C, D }) });
    lift(iconPoint(0), iconPoint(1));
    // Resting on the folder's icon for this long opens it while A is still carried. Releasing
    // earlier would drop A on the folder instead of inside it.
    now += 1;
    VEYRA_WAIT_EQ(view->openFolderKey(), std::optional<std::string>(folderKey("W")));
    // Taken after the folder has opened, so cell 0 is now its member C. Dropping after C puts A
    // between C and D, where a drop on the closed folder would have added it at the end.
    const QPoint inside = marginPoint(0, true);
    moveTo(inside);
    release(inside);
    expectLayout({ Node::folder("W", "Work", { C, A, D }) });
}

TEST_F(ArrangeTest, AFolderOpenedByHoveringShowsItsOwnPageDots)
{
    // Numbering starts at 10 to stay clear of A to D, which are used by hand below. With the
    // folder and A in front there are 62 nodes, more than one page of 32, so the grid has page
    // dots to lose.
    Layout nodes = numberedApps(60, 10);
    nodes.insert(nodes.begin(), Node::folder("W", "Work", { C, D }));
    nodes.insert(nodes.begin(), Node::app(A));
    setLayout(nodes);
    ASSERT_GT(view->dots().size(), 1u);
    lift(iconPoint(0), iconPoint(1));
    now += 1;
    VEYRA_WAIT_EQ(view->openFolderKey(), std::optional<std::string>(folderKey("W")));
    moveTo(marginPoint(0, true));
    EXPECT_TRUE(view->dots().empty()) << "while hovering inside";
    // Releasing in the far corner, away from the panel, leaves the folder open with its two
    // members; A does not join it.
    const QPoint outside(3, 3);
    moveTo(outside);
    release(outside);
    EXPECT_EQ(view->openFolderKey(), std::optional<std::string>(folderKey("W")));
    EXPECT_TRUE(view->dots().empty()) << "two members fill one page";
}

// Escape ends the drag while the button is still down. The release that follows must then count
// neither as a drop, which would make a folder on C, nor as a click, which would launch an app.
TEST_F(ArrangeTest, EscapeCancelsADragWithNothingChanged)
{
    setLayout(numberedApps(3));
    lift(iconPoint(0), iconPoint(2));
    keyPress(Qt::Key_Escape);
    EXPECT_FALSE(arranger().drag().isActive());
    EXPECT_FALSE(arranger().dropTargetKey());
    release(iconPoint(2));
    expectLayout(numberedApps(3));
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(launched.empty());
}

TEST_F(ArrangeTest, ARightClickDuringADragShowsNoMenu)
{
    setLayout(numberedApps(3));
    lift(iconPoint(0), iconPoint(2));
    QTest::mousePress(surface(), Qt::RightButton, {}, iconPoint(2));
    QTest::mouseRelease(surface(), Qt::RightButton, {}, iconPoint(2));
    EXPECT_TRUE(menus.empty());
    EXPECT_TRUE(arranger().drag().isLifted()) << "the drag goes on";
    release(iconPoint(2));
    // Two nodes are left, B and the new folder, which shows that the drop still worked after the
    // right button was pressed and let go.
    EXPECT_EQ(view->nodes().size(), 2u);
}

// Preparing to hide ends both the drag and edit mode. The button release that arrives afterwards
// finds nothing to drop, so the order stays as it was and nothing is reported.
TEST_F(ArrangeTest, HidingTheLauncherMidDragChangesNothing)
{
    setLayout(numberedApps(3));
    arranger().enterEditMode();
    lift(iconPoint(0), marginPoint(2, true));
    view->prepareForHide();
    EXPECT_FALSE(arranger().drag().isActive());
    EXPECT_FALSE(arranger().isEditing());
    release(marginPoint(2, true));
    expectLayout(numberedApps(3));
    EXPECT_EQ(reports, 0);
}

TEST_F(ArrangeTest, MembersReorderInsideAnOpenFolder)
{
    setLayout({ Node::folder("W", "Work", { A, B }), Node::app(C) });
    QTest::mouseClick(surface(), Qt::LeftButton, {}, iconPoint(0));
    ASSERT_TRUE(view->openFolderKey());
    // With the folder open, cell 0 is its member A and no longer the folder itself. Dropping A
    // after cell 1 gives B, A.
    dragAndDrop(iconPoint(0), marginPoint(1, true));
    expectLayout({ Node::folder("W", "Work", { B, A }), Node::app(C) });
    EXPECT_TRUE(view->openFolderKey()) << "the folder stays open";
}

TEST_F(ArrangeTest, DraggingAMemberOutOfTheFolderEjectsIt)
{
    setLayout({ Node::folder("W", "Work", { A, B, C }), Node::app(D) });
    QTest::mouseClick(surface(), Qt::LeftButton, {}, iconPoint(0));
    ASSERT_TRUE(view->openFolderKey());
    const Rect panel = view->folderPanel();
    const Theme& theme = view->theme();
    EXPECT_EQ(view->folderChrome().panelFill(), toQColor(theme.folderFill()));
    // First a move within the panel: the drag has begun, so the bar appears, but its text still
    // asks for the app to be dragged outside.
    lift(iconPoint(1), iconPoint(2));
    EXPECT_TRUE(view->folderChrome().isEjectBarVisible());
    EXPECT_EQ(view->folderChrome().ejectBarText(), "拖到文件夹外移出");
    // The bar and the panel the app is dragged out of take the theme's colours.
    EXPECT_EQ(view->folderChrome().ejectBarFill(), toQColor(theme.ejectFill()));
    EXPECT_EQ(view->folderChrome().ejectBarTextColor(), toQColor(theme.primaryLabel()));
    EXPECT_EQ(view->folderChrome().panelFill(), toQColor(theme.folderFillDragging()));
    EXPECT_EQ(view->folderChrome().panelBorderColor(), toQColor(theme.folderBorderDragging()));
    // Thirty pixels left of the panel at half its height, which is outside it. The bar then
    // changes to its "let go to move out" text and its hot colour before the button is released.
    const QPoint outside = QPointF(panel.minX() - 30, panel.midY()).toPoint();
    moveTo(outside);
    EXPECT_EQ(view->folderChrome().ejectBarText(), "松开即可移出");
    EXPECT_EQ(view->folderChrome().ejectBarFill(), toQColor(theme.ejectFillHot()));
    release(outside);
    EXPECT_FALSE(view->folderChrome().isEjectBarVisible());
    // An ejected app is placed directly after the folder it came from, ahead of D, and becomes the
    // selected tile.
    expectLayout({ Node::folder("W", "Work", { A, C }), Node::app(B), Node::app(D) });
    EXPECT_FALSE(view->openFolderKey()) << "dropping outside leaves the folder";
    EXPECT_EQ(view->selectedKey(), std::optional<std::string>(appKey(B)));
}

TEST_F(ArrangeTest, ClickingTheFolderTitleRenamesIt)
{
    setLayout({ Node::folder("W", "Work", { A, B }) });
    QTest::mouseClick(surface(), Qt::LeftButton, {}, iconPoint(0));
    // The title frame is derived from the open panel. The folder stays open through all three
    // clicks, so the point needs working out only once.
    const Rect title = GridChrome::folderTitleFrame(view->folderPanel());
    const QPoint onTitle = QPointF(title.midX(), title.midY()).toPoint();

    nameAnswer = QStringLiteral("   ");
    QTest::mouseClick(surface(), Qt::LeftButton, {}, onTitle);
    ASSERT_EQ(askedNames, std::vector<QString> { "Work" });
    expectLayout({ Node::folder("W", "Work", { A, B }) });
    EXPECT_EQ(reports, 0) << "a name of only spaces changes nothing";

    // Spaces around the name are trimmed before it is stored, so the folder is called "Games".
    nameAnswer = QStringLiteral("  Games  ");
    QTest::mouseClick(surface(), Qt::LeftButton, {}, onTitle);
    expectLayout({ Node::folder("W", "Games", { A, B }) });

    // An answer without a value stands for a cancelled question. The report count stays at 1, so
    // of the three attempts only the real rename was reported.
    nameAnswer.reset();
    QTest::mouseClick(surface(), Qt::LeftButton, {}, onTitle);
    expectLayout({ Node::folder("W", "Games", { A, B }) });
    EXPECT_EQ(reports, 1);
}

TEST_F(ArrangeTest, LongPressEntersEditModeWithBadgesOnDeletableAppsOnly)
{
    setLayout({ Node::app(A), Node::app(B), Node::folder("W", "Work", { C, D }) });
    // The receipt inside A's bundle is what makes A removable in this setup. B has none, so it
    // wiggles like the others but gets no badge, and a folder gets none either.
    files.insert(A + "/Contents/_MASReceipt/receipt");
    press(iconPoint(1));
    // The press is held without moving while the clock passes the long-press time. Edit mode has
    // to be on before the release, or the release would launch B as a click.
    now += 0.6;
    VEYRA_WAIT_UNTIL(arranger().isEditing());
    release(iconPoint(1));
    EXPECT_TRUE(launched.empty()) << "the long press is no click";
    EXPECT_TRUE(arranger().isWiggling());
    // The wiggle is animated, so the angle is polled until it leaves zero; a single look could
    // catch the tile upright.
    VEYRA_WAIT_UNTIL(drawn(appKey(B)).rotation != 0);
    EXPECT_EQ(view->hintText(), QString::fromUtf8(TileArranger::editHint));
    EXPECT_TRUE(drawn(appKey(A)).badgeVisible);
    EXPECT_FALSE(drawn(appKey(B)).badgeVisible);
    EXPECT_FALSE(drawn(folderKey("W")).badgeVisible);

    keyPress(Qt::Key_Escape);
    EXPECT_FALSE(arranger().isEditing());
    EXPECT_FALSE(drawn(appKey(A)).badgeVisible);
    EXPECT_EQ(drawn(appKey(B)).rotation, 0);
    EXPECT_EQ(hints.back(), QString()) << "the hint goes back to the grid's";

    arranger().enterEditMode();
    QTest::mouseClick(surface(), Qt::LeftButton, {}, QPoint(600, 760));
    EXPECT_FALSE(arranger().isEditing()) << "a click on empty space leaves";
}

// Finds the centre of a tile's delete badge by going from cell to icon to badge. The metrics
// describe the whole strip of pages, so the horizontal scroll is taken off to get a point on the
// visible surface. The index counts grid cells: with a folder in cell 0 and C next to it, C's
// badge is at index 1.
QPoint badgePoint(const GridView& view, long index)
{
    const Rect badge = GridChrome::badgeFrame(view.metrics().iconFrame(view.metrics().cellFrame(index)));
    return QPointF(badge.midX() - view.scrollX(), badge.midY()).toPoint();
}

TEST_F(ArrangeTest, AConfirmedTrashRemovesTheApp)
{
    setLayout({ Node::folder("W", "Work", { A, B }), Node::app(C) });
    files.insert(C + "/Contents/_MASReceipt/receipt");
    arranger().enterEditMode();
    QTest::mouseClick(surface(), Qt::LeftButton, {}, badgePoint(*view, 1));
    EXPECT_EQ(confirmations, std::vector<QString> { "App 2" });
    // The removal finishes after the click has returned, so its result is waited for. The layout
    // is compared only after that, when C has left the grid.
    VEYRA_WAIT_UNTIL(removedApps == std::vector<std::string> { C });
    EXPECT_EQ(bench->trashed(), std::vector<std::string> { C });
    expectLayout({ Node::folder("W", "Work", { A, B }) });
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(uninstallQuestions.empty());
}

TEST_F(ArrangeTest, TheQuestionBeforeARemovalReturnsAndItsAnswerStartsIt)
{
    setLayout({ Node::folder("W", "Work", { A, B }), Node::app(C) });
    files.insert(C + "/Contents/_MASReceipt/receipt");
    // Keeps the answer callback instead of calling it at once, which leaves the question open for
    // as long as the test wants to look at that state.
    std::function<void(bool)> reply;
    arranger().dialogs.confirmTrash = [&](const QString& name, std::function<void(bool)> answer) {
        confirmations.push_back(name);
        reply = std::move(answer);
    };
    arranger().enterEditMode();
    QTest::mouseClick(surface(), Qt::LeftButton, {}, badgePoint(*view, 1));
    ASSERT_TRUE(reply) << "asked, and the click returned while the question is up";
    EXPECT_TRUE(view->suspendDismiss) << "the launcher stays while the question is up";
    // While a question is pending the app is not offered for removal, and that is why the second
    // click on the badge asks nothing.
    EXPECT_FALSE(arranger().removal().offers(C));
    QTest::mouseClick(surface(), Qt::LeftButton, {}, badgePoint(*view, 1));
    EXPECT_EQ(confirmations.size(), 1u) << "asked once";
    EXPECT_TRUE(bench->trashed().empty()) << "nothing before the answer";
    // The answer alone lifts the hold on dismissing the launcher; the removal then runs on its own
    // and is waited for.
    reply(true);
    EXPECT_FALSE(view->suspendDismiss);
    VEYRA_WAIT_UNTIL(removedApps == std::vector<std::string> { C });
    EXPECT_EQ(bench->trashed(), std::vector<std::string> { C });
}

TEST_F(ArrangeTest, DecliningOrAFailedTrashChangesNothing)
{
    setLayout(numberedApps(2));
    files.insert(A + "/Contents/_MASReceipt/receipt");
    arranger().enterEditMode();
    confirmAnswer = false;
    QTest::mouseClick(surface(), Qt::LeftButton, {}, badgePoint(*view, 0));
    // Declining stops before the remover is reached, so not even an attempt is counted.
    EXPECT_EQ(bench->count(), 0u);

    confirmAnswer = true;
    bench->works = false;
    QTest::mouseClick(surface(), Qt::LeftButton, {}, badgePoint(*view, 0));
    VEYRA_WAIT_UNTIL(!failures.empty());
    // The list of trashed apps records attempts, so A appears in it although the removal failed.
    // What shows the failure is the recorded "title|reason" and the unchanged layout.
    EXPECT_EQ(bench->trashed(), std::vector<std::string> { A });
    EXPECT_EQ(failures, std::vector<QString> { "App 0|permission denied" });
    expectLayout(numberedApps(2));
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(removedApps.empty());
    EXPECT_TRUE(drawn(appKey(A)).badgeVisible) << "the × is back for another try";
}

// Builds the command to plan for an app and, in the uninstall case, the value the recorded run is
// compared with. The identifier goes last, and --noninteractive keeps flatpak from asking its own
// questions, since the launcher has asked already.
Removal flatpakRemoval(const std::string& id)
{
    Removal r;
    r.method = RemovalMethod::flatpakUninstall;
    r.program = "/usr/bin/flatpak";
    r.arguments = { "uninstall", "--user", "--app", "--noninteractive", id };
    return r;
}

TEST_F(ArrangeTest, AnUninstallAsksInItsOwnWordsAndTheTileShowsProgressUntilTheAppIsGone)
{
    setLayout(numberedApps(3));
    planned[B] = flatpakRemoval("org.example.B");
    // Holds the removal at the bench, so the state in between can be examined. It has to be set
    // before the click, or the removal could finish before the checks.
    bench->hold(true);
    arranger().enterEditMode();
    EXPECT_FALSE(drawn(appKey(A)).badgeVisible);
    ASSERT_TRUE(drawn(appKey(B)).badgeVisible);

    QTest::mouseClick(surface(), Qt::LeftButton, {}, badgePoint(*view, 1));
    EXPECT_EQ(uninstallQuestions, std::vector<QString> { "App 1" });
    EXPECT_TRUE(confirmations.empty()) << "not the Trash question";
    // The count goes up when the removal starts, although it is still held. From here B shows as
    // busy without a badge, but it stays in the layout until the tool is done.
    VEYRA_WAIT_UNTIL(bench->count() == 1);
    EXPECT_TRUE(drawn(appKey(B)).busy);
    EXPECT_FALSE(drawn(appKey(B)).badgeVisible);
    EXPECT_FALSE(drawn(appKey(A)).busy);
    expectLayout(numberedApps(3));

    QTest::mouseClick(surface(), Qt::LeftButton, {}, badgePoint(*view, 1));
    EXPECT_EQ(uninstallQuestions.size(), 1u) << "a tile being removed offers nothing";
    keyPress(Qt::Key_Escape);
    EXPECT_FALSE(arranger().isEditing());
    EXPECT_TRUE(drawn(appKey(B)).busy) << "leaving edit mode does not stop a removal";

    // Lets the held removal finish. Only now does B leave the grid, and the count of 1 confirms
    // that the second click started no other run.
    bench->open();
    VEYRA_WAIT_UNTIL(removedApps == std::vector<std::string> { B });
    expectLayout({ Node::app(A), Node::app(C) });
    EXPECT_FALSE(isDrawn(appKey(B)));
    EXPECT_EQ(bench->count(), 1u);
    EXPECT_EQ(bench->ran[0], flatpakRemoval("org.example.B"));
    EXPECT_TRUE(uninstallFailures.empty());
}

TEST_F(ArrangeTest, AnAppTheToolLeftInstalledComesBackToItsPlaceAtTheRescan)
{
    setLayout(numberedApps(4));
    planned[B] = flatpakRemoval("org.example.B");
    arranger().enterEditMode();
    QTest::mouseClick(surface(), Qt::LeftButton, {}, badgePoint(*view, 1));
    VEYRA_WAIT_UNTIL(removedApps == std::vector<std::string> { B });
    expectLayout({ Node::app(A), Node::app(C), Node::app(D) });
    // The tool said done, yet the rescan the owner runs still finds the app.
    model->reconcile({ A, B, C, D });
    // B returns to slot 1 between A and C. An app that is new to the model would be added at the
    // end instead, so its former place must have been remembered across the removal.
    expectLayout(numberedApps(4));
}

// A failed tool run goes to the uninstall alert with the tool's own message after the app's title.
// The tile stops being busy and gets its badge back, so the removal can be tried again.
TEST_F(ArrangeTest, AFailedUninstallShowsTheToolsReasonAndChangesNothing)
{
    setLayout(numberedApps(2));
    Removal snap;
    snap.method = RemovalMethod::snapRemove;
    snap.program = "/usr/bin/snap";
    snap.arguments = { "remove", "hello" };
    planned[A] = snap;
    bench->works = false;
    bench->reason = "error: access denied (try with sudo)";
    arranger().enterEditMode();
    QTest::mouseClick(surface(), Qt::LeftButton, {}, badgePoint(*view, 0));
    VEYRA_WAIT_UNTIL(!uninstallFailures.empty());
    EXPECT_EQ(uninstallFailures, std::vector<QString> { "App 0|error: access denied (try with sudo)" });
    EXPECT_TRUE(failures.empty()) << "not the Trash alert";
    EXPECT_FALSE(drawn(appKey(A)).busy);
    EXPECT_TRUE(drawn(appKey(A)).badgeVisible);
    expectLayout(numberedApps(2));
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(removedApps.empty());
}

TEST_F(ArrangeTest, EachEditModeAsksTheMachineAgain)
{
    setLayout(numberedApps(2));
    arranger().enterEditMode();
    EXPECT_FALSE(drawn(appKey(A)).badgeVisible);
    // The plan changes while edit mode is on. A new layout pass still uses the answer found on
    // entry; leaving and entering again looks it up afresh, and only then does the badge appear.
    planned[A] = flatpakRemoval("org.example.A");
    view->layoutTiles(false);
    EXPECT_FALSE(drawn(appKey(A)).badgeVisible) << "looked at once per edit mode";
    arranger().leaveEditMode();
    arranger().enterEditMode();
    EXPECT_TRUE(drawn(appKey(A)).badgeVisible);
}

TEST_F(ArrangeTest, PinnedTilesReorderInTheBand)
{
    // A new pin goes to the front, so pinning in the order C, B, A leaves A first.
    model->pin(C);
    model->pin(B);
    model->pin(A); // band order A, B, C; pinning turned the band on
    setLayout(numberedApps(4));
    ASSERT_TRUE(view->isRecentBandShown());
    const GridMetrics& band = view->recentBandMetrics();
    // The fixture's points refer to the grid, while the band has metrics of its own. These helpers
    // do the same for band cells.
    auto bandIcon = [&](long i) {
        const Rect r = band.iconFrame(band.cellFrame(i));
        return QPointF(r.midX(), r.midY()).toPoint();
    };
    auto bandMargin = [&](long i) {
        const Rect c = band.cellFrame(i);
        // Right of the centre and just above the bottom of the cell, clear of the icon, so the
        // drop reads as "after this cell". With A dragged from cell 0 to cell 2 the pins become B,
        // C, A.
        return QPointF(c.midX() + 12, c.maxY() - 3).toPoint();
    };
    lift(bandIcon(0), bandMargin(2));
    std::vector<std::string> shown;
    for (const auto& tile : view->recentTiles())
        shown.push_back(*tile.path);
    EXPECT_EQ(shown, (std::vector<std::string> { B, C, A })) << "the band shows the tentative order";
    EXPECT_EQ(saved().pinned, (std::vector<std::string> { A, B, C })) << "nothing stored yet";
    release(bandMargin(2));
    EXPECT_EQ(saved().pinned, (std::vector<std::string> { B, C, A }));
    // Reordering pins leaves the grid's own order alone, even though A has a tile in both places.
    expectLayout(numberedApps(4));
    // Both tiles of A are back where they belong: the band's in the band, the grid's in the grid.
    const ShownTile inBand = drawn(appKey(A), recentsGroup);
    const ShownTile inGrid = drawn(appKey(A));
    EXPECT_FALSE(inBand.lifted);
    EXPECT_FALSE(inBand.onStrip) << "in the band";
    EXPECT_FALSE(inGrid.lifted);
    EXPECT_TRUE(inGrid.onStrip) << "on the strip";
    EXPECT_EQ(inBand.scale, 1.0);
    EXPECT_EQ(inBand.z, 0);
}

TEST_F(ArrangeTest, TheBandFollowsPinsAtOnce)
{
    setLayout(numberedApps(4));
    ASSERT_FALSE(view->isRecentBandShown());
    auto bandPaths = [&] {
        std::vector<std::string> paths;
        for (const auto& tile : view->recentTiles())
            paths.push_back(*tile.path);
        return paths;
    };
    // Calls the action directly, without opening a menu, so that the band can be checked right
    // after each step. The title is left empty because the action and path are what matter here.
    auto perform = [&](TileMenuAction action, const std::string& path) {
        view->arranger().perform({ "", action, path });
    };

    perform(TileMenuAction::pin, B);
    EXPECT_TRUE(view->isRecentBandShown()) << "pinning turns the band on";
    EXPECT_EQ(bandPaths(), (std::vector<std::string> { B }));
    perform(TileMenuAction::pin, C);
    EXPECT_EQ(bandPaths(), (std::vector<std::string> { C, B }));
    perform(TileMenuAction::unpin, C);
    EXPECT_EQ(bandPaths(), (std::vector<std::string> { B }));
    // Hiding an app also takes away its pin, so the band loses its last tile.
    perform(TileMenuAction::hide, B);
    EXPECT_TRUE(bandPaths().empty());
}

TEST_F(ArrangeTest, TheMenuOfAnApp)
{
    setLayout(numberedApps(3));
    rightClick(iconPoint(1));
    ASSERT_EQ(menus.size(), 1u);
    // The expected menu comes from the same builder, so this checks that the right tile and state
    // are passed to it. The wording is spelled out in the folder cases further down.
    EXPECT_EQ(menus[0], TileMenu::build({ appKey(B), false, B, std::nullopt }, std::nullopt, false));
    EXPECT_TRUE(suspendedDuringMenu);
    EXPECT_FALSE(view->suspendDismiss);

    menuChoice = "打开";
    rightClick(labelPoint(1)); // the title hits the tile too
    EXPECT_EQ(launched, std::vector<std::string> { B });

    menuChoice = "在文件管理器中显示";
    // Half the icon size plus 3 above the icon's centre, which is 3 points beyond its upper edge.
    // With an icon of 80, that would be 43 above the centre.
    const QPoint nearIcon = iconPoint(1) + QPoint(0, -int(view->metrics().iconSize / 2) - 3);
    rightClick(nearIcon); // within 4 points of the icon
    EXPECT_EQ(revealed, std::vector<std::string> { B });

    menuChoice = "固定到最近使用";
    rightClick(iconPoint(1));
    EXPECT_EQ(saved().pinned, std::vector<std::string> { B });
    EXPECT_TRUE(saved().settings.showRecents) << "pinning turns the band on";

    menuChoice = "取消固定";
    rightClick(iconPoint(1));
    // Entry 3 is the pin item, after open, reveal and the separator. Its title has to change once
    // B is pinned.
    EXPECT_EQ(menus.back()[3].title, "取消固定");
    EXPECT_TRUE(saved().pinned.empty());

    menuChoice = "不在 Veyra 里显示";
    // The previous step removed the pin, so it is set again to show that hiding drops it as well.
    model->pin(B);
    rightClick(iconPoint(1));
    EXPECT_EQ(saved().hidden, std::vector<std::string> { B });
    EXPECT_TRUE(saved().pinned.empty());
    expectLayout({ Node::app(A), Node::app(C) });
}

TEST_F(ArrangeTest, TheRecentsBandHasTheMenuOfItsApps)
{
    model->pin(C);
    setLayout(numberedApps(4));
    ASSERT_TRUE(view->isRecentBandShown());
    const GridMetrics& band = view->recentBandMetrics();
    const Rect icon = band.iconFrame(band.cellFrame(0));
    menuChoice = "取消固定";
    rightClick(QPointF(icon.midX(), icon.midY()).toPoint());
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], TileMenu::build({ appKey(C), false, C, std::nullopt }, std::nullopt, true));
    EXPECT_FALSE(model->isPinned(C));
    // The pin on C was all the band had to show, so removing it turns the band off again.
    EXPECT_FALSE(view->isRecentBandShown()) << "nothing left to show";
}

TEST_F(ArrangeTest, ARightClickOnEmptySpaceShowsNothing)
{
    setLayout(numberedApps(2));
    rightClick(QPoint(600, 760));
    EXPECT_TRUE(menus.empty());
}

TEST_F(ArrangeTest, TheMenuOfAFolder)
{
    setLayout({ Node::folder("W", "Work", { A, B }), Node::app(C) });
    rightClick(iconPoint(0));
    ASSERT_EQ(menus.size(), 1u);
    // The two entries carry different values: opening works on the tile's key, renaming on the
    // folder's bare identifier.
    EXPECT_EQ(menus[0],
        (std::vector<TileMenuItem> {
            { "打开文件夹", TileMenuAction::open, folderKey("W") },
            { "重命名", TileMenuAction::rename, "W" },
        }));

    menuChoice = "重命名";
    nameAnswer = QStringLiteral("Tools");
    rightClick(iconPoint(0));
    expectLayout({ Node::folder("W", "Tools", { A, B }), Node::app(C) });

    menuChoice = "打开文件夹";
    rightClick(iconPoint(0));
    EXPECT_EQ(view->openFolderKey(), std::optional<std::string>(folderKey("W")));
}

TEST_F(ArrangeTest, TheMenuOfAnAppInAnOpenFolder)
{
    setLayout({ Node::folder("W", "Work", { A, B, C }), Node::app(D) });
    QTest::mouseClick(surface(), Qt::LeftButton, {}, iconPoint(0));
    rightClick(iconPoint(1));
    ASSERT_EQ(menus.size(), 1u);
    // The eject entry has to name both the app and its folder, so its value is the path and the
    // folder's identifier joined by a line break. Open takes the tile key, while the other actions
    // take the plain path.
    EXPECT_EQ(menus[0],
        (std::vector<TileMenuItem> {
            { "打开", TileMenuAction::open, appKey(B) },
            { "在文件管理器中显示", TileMenuAction::reveal, B },
            { "移出文件夹", TileMenuAction::eject, B + "\nW" },
            { "", TileMenuAction::separator, "" },
            { "固定到最近使用", TileMenuAction::pin, B },
            { "搜索别名…", TileMenuAction::aliases, B },
            { "不在 Veyra 里显示", TileMenuAction::hide, B },
        }));

    menuChoice = "移出文件夹";
    rightClick(iconPoint(1));
    expectLayout({ Node::folder("W", "Work", { A, C }), Node::app(B), Node::app(D) });
    EXPECT_FALSE(view->openFolderKey());
    EXPECT_EQ(view->selectedKey(), std::optional<std::string>(appKey(B))) << "the moved-out app is selected";
    EXPECT_TRUE(view->keyboardHighlight());
    // The grid now reads folder, B, D. The selection sits on the ejected B, so one step to the
    // right reaches D.
    QTest::keyClick(surface(), Qt::Key_Right);
    EXPECT_EQ(view->selectedKey(), std::optional<std::string>(appKey(D))) << "the arrows go on from it";
}

// Hiding A leaves B as the only member. A folder is not kept for one app, so it dissolves and B
// takes its place in the grid.
TEST_F(ArrangeTest, HidingTheLastAppOfAnOpenFolderClosesIt)
{
    setLayout({ Node::folder("W", "Work", { A, B }), Node::app(C) });
    QTest::mouseClick(surface(), Qt::LeftButton, {}, iconPoint(0));
    ASSERT_TRUE(view->openFolderKey());
    // Opening the folder has already recorded an event. Clearing the list lets the last check
    // prove that closing is announced exactly once.
    folderEvents.clear();
    menuChoice = "不在 Veyra 里显示";
    rightClick(iconPoint(0));
    expectLayout({ Node::app(B), Node::app(C) });
    EXPECT_FALSE(view->openFolderKey());
    EXPECT_EQ(folderEvents, std::vector<bool> { false });
}

TEST_F(ArrangeTest, HidingFromTheMenuGlidesTheOthersIntoTheGap)
{
    // Runs with and without a selected tile, because the app that disappears may be the one
    // holding the keyboard ring; the others must glide in both cases.
    for (const bool selected : { false, true }) {
        SCOPED_TRACE(selected);
        setLayout(numberedApps(4));
        if (selected) {
            keyPress(Qt::Key_Right); // the keyboard ring on the app about to go
            ASSERT_EQ(view->selectedKey(), std::optional<std::string>(appKey(A)));
        }
        menuChoice = "不在 Veyra 里显示";
        rightClick(iconPoint(0));
        expectLayout(numberedApps(3, 1));
        // Looked at directly after the hide, while the moves are still running. The wait that
        // follows lets them finish before the next pass.
        EXPECT_GT(view->runningMoves(), 0) << "B, C and D move left, animated";
        VEYRA_WAIT_UNTIL(view->runningMoves() == 0);
        // Without this A would still be hidden when the second pass sets the full layout again.
        model->unhideAll();
    }
}

TEST_F(ArrangeTest, HoldingAltWigglesAndShowsTheArrangingHint)
{
    setLayout(numberedApps(3));
    // Alt is pressed and released as separate events, because the preview lasts only while the key
    // is down.
    QTest::keyPress(view.get(), Qt::Key_Alt);
    EXPECT_TRUE(arranger().isWiggling());
    EXPECT_FALSE(arranger().isEditing()) << "only a preview: no badges, clicks still open";
    EXPECT_EQ(hints.back(), QString::fromUtf8(TileArranger::editHint));
    EXPECT_EQ(view->hintText(), QString::fromUtf8(TileArranger::editHint));
    QTest::keyRelease(view.get(), Qt::Key_Alt);
    EXPECT_FALSE(arranger().isWiggling());
    EXPECT_EQ(hints.back(), QString());

    // Let go of Alt in edit mode: the wiggle stays with the mode.
    arranger().enterEditMode();
    QTest::keyPress(view.get(), Qt::Key_Alt);
    QTest::keyRelease(view.get(), Qt::Key_Alt);
    EXPECT_TRUE(arranger().isWiggling());
    EXPECT_EQ(hints.back(), QString::fromUtf8(TileArranger::editHint));
}

TEST_F(ArrangeTest, UndoAndRedoWalkThroughTheSteps)
{
    setLayout(numberedApps(4));
    dragAndDrop(iconPoint(0), marginPoint(2, true)); // B C A D
    // Cell 0 now holds B and cell 1 holds C, so B is dropped on C and the folder lists C first.
    dragAndDrop(iconPoint(0), iconPoint(1)); // F1{C,B} A D
    const Layout merged { Node::folder("F1", "文件夹", { C, B }), Node::app(A), Node::app(D) };
    expectLayout(merged);

    keyPress(Qt::Key_Z, Qt::ControlModifier);
    expectLayout({ Node::app(B), Node::app(C), Node::app(A), Node::app(D) });
    keyPress(Qt::Key_Z, Qt::ControlModifier);
    expectLayout(numberedApps(4));
    // A third undo finds no step left and must change nothing. The two redos then go forward again
    // through the reorder and the merge.
    keyPress(Qt::Key_Z, Qt::ControlModifier);
    expectLayout(numberedApps(4));
    keyPress(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    keyPress(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    expectLayout(merged);
}

TEST_F(ArrangeTest, ArrangingGivesTheGridTheKeyboardForUndo)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    // Puts the grid in a window next to a text field, so that there is another widget to take the
    // keyboard away from.
    view->setParent(&window);
    view->move(0, 30);
    window.resize(1200, 830);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    setLayout(numberedApps(3));
    field->setFocus();
    // The field must really have the focus first; otherwise finding it on the grid after the drag
    // would prove nothing.
    VEYRA_WAIT_UNTIL(field->hasFocus());
    dragAndDrop(iconPoint(0), marginPoint(2, true));
    expectLayout({ Node::app(B), Node::app(C), Node::app(A) });
    VEYRA_WAIT_UNTIL(view->hasFocus());
    // Sent to whichever widget has the focus, and not to the grid directly, so the undo works only
    // if the drag really moved the keyboard there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    expectLayout(numberedApps(3));
    // A QWidget deletes its children, and this window lives on the stack. Detaching the grid
    // leaves its deletion to the fixture, which goes on using it; without this line it would be
    // destroyed along with the window.
    view->setParent(nullptr);
}

// Hiding is one step in the history that covers both the layout and the list of hidden apps. Undo
// brings back A in its old slot and empties the list; redo applies both again.
TEST_F(ArrangeTest, UndoingAHideShowsTheAppAgain)
{
    setLayout(numberedApps(3));
    menuChoice = "不在 Veyra 里显示";
    rightClick(iconPoint(0));
    EXPECT_EQ(saved().hidden, std::vector<std::string> { A });
    keyPress(Qt::Key_Z, Qt::ControlModifier);
    expectLayout(numberedApps(3));
    EXPECT_TRUE(saved().hidden.empty());
    keyPress(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    expectLayout(numberedApps(2, 1));
    EXPECT_EQ(saved().hidden, std::vector<std::string> { A });
}

TEST_F(ArrangeTest, SearchAliasesFromTheMenuFindTheApp)
{
    setLayout(numberedApps(3));
    std::vector<QString> asked;
    // The full-width comma separates words too, so this one answer is stored as two aliases.
    std::optional<QString> answer = QStringLiteral("工作，办公");
    arranger().dialogs.askAliases
        = [&](const QString& name, const QString& current, ArrangeDialogs::TextAnswer reply) {
              asked.push_back(name + "|" + current);
              reply(answer);
          };
    menuChoice = "搜索别名…";
    rightClick(iconPoint(1));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], QString::fromStdString(view->currentTiles()[1].title) + "|");
    EXPECT_EQ(saved().aliases, (Aliases::Map { { B, { "工作", "办公" } } }));

    // The pinyin of the first alias, typed in Latin letters. It finds B although neither the
    // stored words nor the query contain the other's characters.
    view->setQuery(std::string("gongzuo"));
    const auto found = view->currentTiles();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, std::optional<std::string>(B));
    // Clears the search so that cell 1 is B in the full grid again; the search had left a single
    // tile.
    view->setQuery(std::string());

    // Asked again, the words are there to edit; cancelling keeps them.
    answer.reset();
    rightClick(iconPoint(1));
    ASSERT_EQ(asked.size(), 2u);
    // The stored words are offered for editing joined by a space, whatever separator was typed at
    // first.
    EXPECT_TRUE(asked[1].endsWith("|工作 办公"));
    EXPECT_EQ(saved().aliases.size(), 1u);
    // An empty answer differs from none: no value means cancelled and keeps the words, while an
    // empty text is a real answer that removes the app's entry.
    answer = QString();
    rightClick(iconPoint(1));
    EXPECT_TRUE(saved().aliases.empty()) << "no words forget the app";
}

} // namespace

namespace {

TEST_F(ArrangeTest, ABundleTheUserPutInApplicationsGoesToTheRealTrash)
{
    // This machine's rule and remover, over a home of the test's own (the Trash is under
    // XDG_DATA_HOME, which the fixture points into the same folder).
    TempUserFolders folders;
    // Resolves symbolic links in the temporary folder's path, so the paths built from it are
    // already in their final form.
    const std::filesystem::path root = std::filesystem::canonical(folders.root().path());
    const QByteArray oldHome = qgetenv("HOME");
    // HOME applies to the whole process. The old value is kept and put back after the wait below,
    // when the removal has finished.
    qputenv("HOME", QByteArray::fromStdString((root / "home").string()));
    const std::string mine = (root / "home/Applications/Mine.app").string();
    const std::string elsewhere = (root / "opt/Other.app").string();
    writeText(std::filesystem::path(mine) / "Contents/Info.plist", "x");
    writeText(std::filesystem::path(elsewhere) / "Contents/Info.plist", "x");
    // Clears the fixture's planner so that the real rule decides. It offers the bundle under the
    // home's Applications folder and not the one under opt.
    arranger().removal().removalFor = {};
    arranger().removal().remove = [](const Removal& r) { return AppRemover::remove(r); };
    setLayout({ Node::app(elsewhere), Node::app(mine) });

    arranger().enterEditMode();
    EXPECT_FALSE(drawn(appKey(elsewhere)).badgeVisible);
    ASSERT_TRUE(drawn(appKey(mine)).badgeVisible);
    QTest::mouseClick(surface(), Qt::LeftButton, {}, badgePoint(*view, 1));
    EXPECT_EQ(confirmations, std::vector<QString> { "Mine" });
    VEYRA_WAIT_UNTIL(removedApps == std::vector<std::string> { mine });
    qputenv("HOME", oldHome);
    EXPECT_FALSE(std::filesystem::exists(mine));
    // The bundle is moved and not deleted: its contents turn up whole in the files folder of the
    // Trash, while the other bundle stays where it was.
    EXPECT_TRUE(std::filesystem::exists(root / "data/Trash/files/Mine.app/Contents/Info.plist"));
    EXPECT_TRUE(std::filesystem::exists(elsewhere));
    expectLayout({ Node::app(elsewhere) });
    EXPECT_TRUE(failures.empty());
}

} // namespace
