/*
 * Drives a drag session by hand through press, move, tick and release, and checks what it reports
 * at each step. A scene made by grid() or openFolder() is pressed, lift() carries the pointer past
 * the lift distance, and further moves set the intent, the preview and the timers. Release ends
 * the gesture with a DropOutcome, which several tests then hand to DropApply to see the layout it
 * produces. Time is the fixture's own number, so a dwell or a long press passes when a test
 * changes it and calls tick().
 */
#include "core/arrange/drag_session.h"

#include "core/catalog/catalog.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

using Kind = DropOutcome::Kind;
using Keys = std::vector<std::string>;

// Three columns and two rows of 200-point cells on 600 × 400 pages, icons 100 points high.
GridMetrics smallGrid()
{
    // Six cells fill a page exactly: 3 × 200 = 600 across and 2 × 200 = 400 down. Items 0 to 5 are
    // therefore on page 0 and item 6 starts page 1, which the paging tests count on.
    GridMetrics m;
    m.columns = 3;
    m.rows = 2;
    m.pageSize = { 600, 400 };
    m.cellSize = { 200, 200 };
    m.iconSize = 100;
    return m;
}

// The defaults stand for the fields an outcome leaves unset, so a comparison also fails when the
// session fills in a field that the kind of drop should leave empty.
DropOutcome outcomeOf(Kind kind, std::string key, std::string target = "", long index = 0,
    std::string path = "", std::string folderID = "")
{
    DropOutcome o;
    o.kind = kind;
    o.key = std::move(key);
    o.targetKey = std::move(target);
    o.index = index;
    o.path = std::move(path);
    o.folderID = std::move(folderID);
    return o;
}

DragItem app(const std::string& name)
{
    // The key carries the prefix while the path is the bare name, so app("A") has the key "app:A"
    // and stands for Node::app("A") in the layouts below.
    return { "app:" + name, false, name, std::nullopt };
}
DragItem folder(const std::string& id)
{
    return { "folder:" + id, true, std::nullopt, id };
}

class DragSessionTest : public ::testing::Test {
protected:
    // The session's clock reads this member on each call, so assigning to it moves time for a
    // session that is already running. Deadlines in the tests are this start of 100 plus a delay.
    double now = 100;
    DragSession session { [this] { return now; } };

    static DragScene grid(std::vector<DragItem> items, long page = 0)
    {
        DragScene scene;
        scene.items = std::move(items);
        scene.metrics = smallGrid();
        scene.page = page;
        // Has to come after the items and metrics are set, since it is worked out from both: 15
        // items at six to a page give 3 pages.
        scene.pageCount = scene.metrics.pageCount(static_cast<long>(scene.items.size()));
        return scene;
    }
    static DragScene openFolder(const std::string& id, const std::vector<std::string>& members)
    {
        DragScene scene;
        for (const auto& m : members)
            scene.items.push_back(app(m));
        // The panel and the cells inside it come from the same call for a 600 × 400 view, so
        // points taken from the metrics and points taken from the panel agree.
        const auto [metrics, panel]
            = GridMetrics::makeFolder(static_cast<long>(members.size()), { 600, 400 });
        scene.metrics = metrics;
        scene.panel = panel;
        scene.folderID = id;
        return scene;
    }
    // Points in view coordinates on the shown page: the icon's centre, or the margin below the icon
    // left or right of the cell's centre line.
    static Point icon(const DragScene& s, long i)
    {
        // Cell frames run on across the pages, so the widths of the pages before the shown one are
        // taken off to get a view coordinate.
        const Rect r = s.metrics.iconFrame(s.metrics.cellFrame(i));
        return { r.midX() - s.page * s.metrics.pageSize.width, r.midY() };
    }
    static Point margin(const DragScene& s, long i, bool right)
    {
        const Rect c = s.metrics.cellFrame(i);
        // Ten points off the centre line picks the side of the tile and five points above the
        // cell's bottom edge stays clear of the icon. The tests use this point to reorder, and
        // icon() to merge.
        return { c.midX() + (right ? 10 : -10) - s.page * s.metrics.pageSize.width, c.maxY() - 5 };
    }
    // Presses item `index` at its icon and moves far enough to lift it.
    void lift(const DragScene& scene, long index)
    {
        const Point p = icon(scene, index);
        ASSERT_TRUE(session.press(scene, index, p));
        session.move({ p.x + 3, p.y });
        ASSERT_FALSE(session.isLifted()) << "under the lift distance";
        ASSERT_TRUE(session.move({ p.x + 8, p.y }).lifted);
    }
};

// Two points of travel stay under the lift distance, so the release still counts as a click. The
// refused press uses index 2 in a list of two and must leave the session idle.
TEST_F(DragSessionTest, AReleaseWithoutLiftingIsAClick)
{
    const auto scene = grid({ app("A"), app("B") });
    ASSERT_TRUE(session.press(scene, 1, icon(scene, 1)));
    session.move({ icon(scene, 1).x + 2, icon(scene, 1).y });
    EXPECT_EQ(session.release(icon(scene, 1)), (outcomeOf(Kind::click, "app:B")));
    EXPECT_FALSE(session.isActive());
    EXPECT_FALSE(session.press(scene, 2, {})) << "no such tile";
    EXPECT_FALSE(session.isActive());
}

TEST_F(DragSessionTest, ReorderFollowsTheResolvedIntent)
{
    const auto scene = grid({ app("A"), app("B"), app("C"), app("D") });
    lift(scene, 0);
    EXPECT_EQ(session.previewKeys(), (Keys { "app:A", "app:B", "app:C", "app:D" })) << "still over its cell";

    EXPECT_TRUE(session.move(margin(scene, 2, true)).previewChanged);
    // The index counts the list without the dragged tile: taking A out leaves B, C, D, and the
    // place right of C is 2. The preview, the outcome and DropApply share this way of counting.
    EXPECT_EQ(session.intent(), DropIntent::reorder(2));
    EXPECT_EQ(session.previewKeys(), (Keys { "app:B", "app:C", "app:A", "app:D" }));
    EXPECT_FALSE(session.mergeTargetKey());

    const auto outcome = session.release(margin(scene, 2, true));
    EXPECT_EQ(outcome, (outcomeOf(Kind::reorder, "app:A", "", 2)));
    const Layout nodes { Node::app("A"), Node::app("B"), Node::app("C"), Node::app("D") };
    // A reorder makes no folder, so no identifier maker is passed.
    EXPECT_EQ(DropApply::apply(outcome, nodes, nullptr),
        (Layout { Node::app("B"), Node::app("C"), Node::app("A"), Node::app("D") }));
}

// Stopping on the icon rather than in the margin asks for a merge, and the preview keeps its order
// so that the target does not slide away from under the pointer.
TEST_F(DragSessionTest, MergeOntoAnAppMakesAFolderWithAFreshIdentifier)
{
    const auto scene = grid({ app("A"), app("B"), app("C") });
    lift(scene, 0);
    session.move(icon(scene, 2));
    EXPECT_EQ(session.mergeTargetKey(), "app:C");
    EXPECT_EQ(session.previewKeys(), (Keys { "app:A", "app:B", "app:C" })) << "nothing moves for a merge";
    const auto outcome = session.release(icon(scene, 2));
    EXPECT_EQ(outcome.kind, Kind::merge);
    EXPECT_EQ(outcome.targetKey, "app:C");

    int drawn = 0;
    const Layout nodes { Node::app("A"), Node::app("B"), Node::app("C"),
        Node::folder("F", "文件夹", { "D", "E" }) };
    // The maker counts its calls, because one merge must draw one identifier. The new folder takes
    // C's place with the target first and the dragged app second, and since "文件夹" is already the
    // name of F it becomes "文件夹 2".
    const auto merged = DropApply::apply(outcome, nodes, [&] {
        ++drawn;
        return std::string("NEW");
    });
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(merged,
        (Layout { Node::app("B"), Node::folder("NEW", "文件夹 2", { "C", "A" }),
            Node::folder("F", "文件夹", { "D", "E" }) }));
}

// The dragged app goes to the end of the existing folder, which keeps its identifier and name. The
// maker fails the test if it is called at all.
TEST_F(DragSessionTest, MergeOntoAFolderJoinsIt)
{
    const auto scene = grid({ folder("F"), app("B") });
    lift(scene, 1);
    session.move(icon(scene, 0));
    const auto outcome = session.release(icon(scene, 0));
    ASSERT_EQ(outcome.kind, Kind::merge);
    const Layout nodes { Node::folder("F", "Work", { "A" }), Node::app("B") };
    EXPECT_EQ(DropApply::apply(outcome, nodes,
                  [] {
                      ADD_FAILURE() << "no new folder";
                      return std::string();
                  }),
        (Layout { Node::folder("F", "Work", { "A", "B" }) }));
}

// The dragged folder is over an app's icon, the spot where an app would merge. An intent must
// still exist there, as the last check reads through it, but it has to be a reorder or another
// kind that is no merge.
TEST_F(DragSessionTest, FoldersAreNeverMerged)
{
    const auto scene = grid({ folder("F"), app("B"), app("C") });
    lift(scene, 0);
    session.move(icon(scene, 1));
    EXPECT_FALSE(session.mergeTargetKey());
    EXPECT_FALSE(session.intent()->isMerge());
}

TEST_F(DragSessionTest, HoldingStillEntersEditModeOnce)
{
    const auto scene = grid({ app("A") });
    ASSERT_TRUE(session.press(scene, 0, icon(scene, 0)));
    EXPECT_EQ(session.nextDeadline(), 100.55);
    now = 100.54;
    EXPECT_FALSE(session.tick().enterEditMode);
    now = 100.56;
    EXPECT_TRUE(session.tick().enterEditMode);
    EXPECT_FALSE(session.tick().enterEditMode);
    EXPECT_FALSE(session.nextDeadline());
    EXPECT_EQ(session.release(icon(scene, 0)).kind, Kind::none) << "the long press is not a click";
}

// At 102 the long-press deadline of 100.55 is well past, so a quiet tick shows that the lift
// called it off.
TEST_F(DragSessionTest, LiftingBeforeTheLongPressKeepsEditModeOff)
{
    const auto scene = grid({ app("A"), app("B") });
    lift(scene, 0);
    now = 102;
    EXPECT_FALSE(session.tick().enterEditMode);
}

TEST_F(DragSessionTest, TheEdgeTurnsPagesAfterADwellAndRepeats)
{
    std::vector<DragItem> items;
    for (int i = 0; i < 15; ++i)
        items.push_back(app("P" + std::to_string(i)));
    const auto scene = grid(items); // three pages of six
    lift(scene, 0);
    // With the view 600 points wide, x = 590 is in the strip at the right edge. The dwell starts
    // with this move, at 100, and ends at 100.5.
    session.move({ 590, 150 });
    EXPECT_EQ(session.nextDeadline(), 100.5);
    now = 100.49;
    EXPECT_FALSE(session.tick().turnToPage);
    now = 100.5;
    EXPECT_EQ(session.tick().turnToPage, 1);
    EXPECT_EQ(session.page(), 1);
    // A repeat takes longer than the first turn: 0.8 after the one at 100.5, so 101.0 is too early
    // and 101.3 turns to page 2. A tick at exactly the deadline counts.
    now = 101.0;
    EXPECT_FALSE(session.tick().turnToPage);
    now = 101.3;
    EXPECT_EQ(session.tick().turnToPage, 2);
    now = 105;
    EXPECT_FALSE(session.tick().turnToPage) << "no page after the last";
    // On the last page there is nothing left to wait for, so no deadline may remain that would
    // wake the caller for nothing.
    EXPECT_FALSE(session.nextDeadline());

    session.move({ 300, 150 });
    session.move({ 5, 150 }); // leaving and coming back starts a fresh dwell
    // The new dwell is counted from the return at 105, hence 105.5. The left edge turns backwards,
    // from page 2 to page 1.
    now = 105.4;
    EXPECT_FALSE(session.tick().turnToPage);
    now = 105.5;
    EXPECT_EQ(session.tick().turnToPage, 1);
}

TEST_F(DragSessionTest, ReorderAcrossPagesCountsInTheWholeList)
{
    std::vector<DragItem> items;
    for (int i = 0; i < 9; ++i)
        items.push_back(app("P" + std::to_string(i)));
    auto scene = grid(items);
    lift(scene, 0);
    session.move({ 595, 150 });
    now += 0.5;
    ASSERT_EQ(session.tick().turnToPage, 1);
    // The margin() helper takes off the shown page's offset, so the test's scene must follow the
    // turn before it can name a point on page 1.
    scene.page = 1;
    // Right of the second tile of page 1 (P7): after P7, which is index 7 without P0.
    const auto outcome = session.release(margin(scene, 7, true));
    EXPECT_EQ(outcome, (outcomeOf(Kind::reorder, "app:P0", "", 7)));
}

TEST_F(DragSessionTest, HoveringAFolderOpensItAndTheDropGoesInside)
{
    const auto scene = grid({ app("A"), folder("F"), app("C") });
    lift(scene, 0);
    // Resting on a folder's icon starts a delay of 0.8, at the end of which the folder's
    // identifier is reported a single time. The caller is then expected to show the folder and
    // pass its scene to enterFolder().
    session.move(icon(scene, 1));
    EXPECT_EQ(session.nextDeadline(), 100.8);
    now = 100.79;
    EXPECT_FALSE(session.tick().openFolderID);
    now = 100.8;
    EXPECT_EQ(session.tick().openFolderID, "F");
    EXPECT_FALSE(session.tick().openFolderID) << "once";

    const auto inside = openFolder("F", { "X", "Y" });
    session.enterFolder(inside);
    // The dragged app came from the top level and is no member of F, so there is nothing to eject.
    // A drag lifted inside a folder does show the bar.
    EXPECT_FALSE(session.showsEjectBar());
    session.move(margin(inside, 0, true));
    EXPECT_EQ(session.previewKeys(), (Keys { "app:X", "app:A", "app:Y" }));
    const auto outcome = session.release(margin(inside, 0, true));
    // Right of X is place 1 among the members X and Y. The outcome names both the path and the
    // folder, because the app has to leave the top level and enter F in one step.
    EXPECT_EQ(outcome, (outcomeOf(Kind::insert, "app:A", "", 1, "A", "F")));
    const Layout nodes { Node::app("A"), Node::folder("F", "Work", { "X", "Y" }), Node::app("C") };
    EXPECT_EQ(DropApply::apply(outcome, nodes, nullptr),
        (Layout { Node::folder("F", "Work", { "X", "A", "Y" }), Node::app("C") }));
}

// The pointer leaves at 100.5, before the folder would open at 100.8. The tick at 101 shows that
// the pending opening was dropped and not merely delayed.
TEST_F(DragSessionTest, MovingOffTheFolderBeforeTheDelayOpensNothing)
{
    const auto scene = grid({ app("A"), folder("F"), app("C") });
    lift(scene, 0);
    session.move(icon(scene, 1));
    now = 100.5;
    session.move(margin(scene, 2, true));
    now = 101;
    EXPECT_FALSE(session.tick().openFolderID);
}

// The same release outside the panel ejects a member, but this app was never in F, so the drop
// leaves it where it was.
TEST_F(DragSessionTest, DroppingOutsideAFolderOpenedOnHoverChangesNothing)
{
    const auto scene = grid({ app("A"), folder("F") });
    lift(scene, 0);
    session.move(icon(scene, 1));
    now += 1;
    ASSERT_TRUE(session.tick().openFolderID);
    session.enterFolder(openFolder("F", { "X", "Y" }));
    EXPECT_EQ(session.release({ 5, 5 }).kind, Kind::none);
}

TEST_F(DragSessionTest, MembersReorderInsideTheirFolder)
{
    const auto inside = openFolder("F", { "A", "B" });
    lift(inside, 0);
    EXPECT_TRUE(session.showsEjectBar());
    EXPECT_FALSE(session.inEjectZone());
    session.move(margin(inside, 1, true));
    EXPECT_FALSE(session.mergeTargetKey()) << "no folders inside folders";
    const auto outcome = session.release(margin(inside, 1, true));
    // Places count without the dragged member: with A out, the spot right of B is 1. The kind
    // differs from an insert because the app stays in its own folder.
    EXPECT_EQ(outcome, (outcomeOf(Kind::reorderMember, "app:A", "", 1, "A", "F")));
    const Layout nodes { Node::folder("F", "Work", { "A", "B" }) };
    EXPECT_EQ(
        DropApply::apply(outcome, nodes, nullptr), (Layout { Node::folder("F", "Work", { "B", "A" }) }));
}

TEST_F(DragSessionTest, DroppingAMemberOutsideThePanelEjectsIt)
{
    const auto inside = openFolder("F", { "A", "B", "C" });
    lift(inside, 1);
    // Twenty points left of the panel is already the eject zone. The change is reported on the way
    // out and again on the way back, and while outside there is no intent, so no place in the
    // folder is on offer.
    const auto update = session.move({ inside.panel.minX() - 20, inside.panel.midY() });
    EXPECT_TRUE(update.ejectChanged);
    EXPECT_TRUE(session.inEjectZone());
    EXPECT_FALSE(session.intent());
    const auto back = session.move({ inside.panel.midX(), inside.panel.midY() });
    EXPECT_TRUE(back.ejectChanged);
    EXPECT_FALSE(session.inEjectZone());
    session.move({ 5, 5 });
    const auto outcome = session.release({ 5, 5 });
    EXPECT_EQ(outcome, (outcomeOf(Kind::eject, "app:B", "", 0, "B", "F")));
    const Layout nodes { Node::folder("F", "Work", { "A", "B", "C" }) };
    // The folder keeps its two remaining members in order, and B comes after it as an app of its
    // own.
    EXPECT_EQ(DropApply::apply(outcome, nodes, nullptr),
        (Layout { Node::folder("F", "Work", { "A", "C" }), Node::app("B") }));
}

// Cancelling over a merge target must clear the target too, and the release that follows finds no
// drag to finish.
TEST_F(DragSessionTest, CancelChangesNothing)
{
    const auto scene = grid({ app("A"), app("B") });
    lift(scene, 0);
    session.move(icon(scene, 1));
    session.cancel();
    EXPECT_FALSE(session.isActive());
    EXPECT_FALSE(session.mergeTargetKey());
    EXPECT_EQ(session.release(icon(scene, 1)).kind, Kind::none);
}

TEST(DropApplyTest, ReorderMemberLeavesEverythingElseAlone)
{
    const Layout nodes { Node::app("Z"), Node::folder("F", "Work", { "A", "B", "C" }) };
    struct Case {
        std::string folder;
        std::string path;
        long at;
        Layout expected;
    };
    // The place counts the members without the moved one and is held within the list: 99 puts A
    // last and -3 puts B first. Z is an app outside the folder and G is no folder in the layout,
    // so those two cases return the layout unchanged.
    const Case cases[] = {
        { "F", "C", 0, { Node::app("Z"), Node::folder("F", "Work", { "C", "A", "B" }) } },
        { "F", "A", 99, { Node::app("Z"), Node::folder("F", "Work", { "B", "C", "A" }) } },
        { "F", "B", -3, { Node::app("Z"), Node::folder("F", "Work", { "B", "A", "C" }) } },
        { "F", "Z", 0, nodes },
        { "G", "A", 1, nodes },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DropApply::reorderMember(nodes, c.folder, c.path, c.at), c.expected) << c.path << c.at;
}

} // namespace
} // namespace veyra
