/*
 * Exercises an undo history of whole layouts. A reset sets the starting layout, each record adds a
 * step unless nothing changed, and undo and redo return the layout to show along with the app to
 * hide or unhide, if the step has one. Trashing an app or adopting a scan rewrites the stored
 * steps, and steps that become equal are merged, so an undo always has a visible effect in these
 * cases.
 */
#include "core/arrange/layout_history.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

Layout apps(std::initializer_list<const char*> paths)
{
    // Builds a layout without folders, one app node for each path in the given order.
    Layout nodes;
    for (const char* p : paths)
        nodes.push_back(Node::app(p));
    return nodes;
}

// The steps include one that makes a folder, so the comparison covers the folder's identifier,
// name and member order. An undo at the start returns nothing and leaves the current layout at a.
TEST(LayoutHistoryTest, UndoAndRedoWalkBackToTheExactLayouts)
{
    LayoutHistory history;
    const Layout a = apps({ "A", "B", "C" });
    const Layout b = apps({ "B", "A", "C" });
    const Layout c = { Node::folder("F", "文件夹", { "B", "A" }), Node::app("C") };
    history.reset(a);
    EXPECT_FALSE(history.canUndo());
    EXPECT_TRUE(history.record(b));
    EXPECT_TRUE(history.record(c));

    EXPECT_EQ(history.undo()->layout, b);
    EXPECT_EQ(history.undo()->layout, a);
    EXPECT_FALSE(history.undo()) << "nothing before the start";
    EXPECT_EQ(history.current(), a);
    EXPECT_EQ(history.redo()->layout, b);
    EXPECT_EQ(history.redo()->layout, c);
    EXPECT_FALSE(history.redo());
}

// Without this rule an undo could be offered that changes nothing on screen.
TEST(LayoutHistoryTest, AnUnchangedLayoutRecordsNothing)
{
    LayoutHistory history;
    history.reset(apps({ "A", "B" }));
    EXPECT_FALSE(history.record(apps({ "A", "B" })));
    EXPECT_FALSE(history.canUndo());
}

// Once the history has gone back to A B C, recording C A B replaces the undone B A C, and the next
// undo leads to A B C and not to the dropped step.
TEST(LayoutHistoryTest, ANewStepAfterUndoDropsTheRedoBranch)
{
    LayoutHistory history;
    history.reset(apps({ "A", "B", "C" }));
    history.record(apps({ "B", "A", "C" }));
    history.undo();
    ASSERT_TRUE(history.canRedo());
    history.record(apps({ "C", "A", "B" }));
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.undo()->layout, apps({ "A", "B", "C" }));
}

TEST(LayoutHistoryTest, KeepsOnlyTheNewestSteps)
{
    // The limit counts steps, not layouts. Six layouts go in, "0" to "5"; three steps back from
    // "5" pass "4" and "3" and end at "2", with "0" and "1" forgotten.
    LayoutHistory history(3);
    history.reset(apps({ "0" }));
    for (const char* p : { "1", "2", "3", "4", "5" })
        history.record(apps({ p }));
    int undone = 0;
    Layout last;
    while (auto step = history.undo()) {
        last = step->layout;
        ++undone;
    }
    EXPECT_EQ(undone, 3);
    EXPECT_EQ(last, apps({ "2" }));
}

// The second argument names the app that the step hides. Undo hands it back as the one to unhide
// and redo as the one to hide, with the other field empty each time, so the caller can keep its
// hidden list in line with the layout.
TEST(LayoutHistoryTest, AHideStepCarriesThePathBothWays)
{
    LayoutHistory history;
    history.reset(apps({ "A", "B" }));
    history.record(apps({ "A" }), std::string("B"));
    auto undo = history.undo();
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->layout, apps({ "A", "B" }));
    EXPECT_EQ(undo->unhide, "B");
    EXPECT_FALSE(undo->hide);
    auto redo = history.redo();
    ASSERT_TRUE(redo);
    EXPECT_EQ(redo->layout, apps({ "A" }));
    EXPECT_EQ(redo->hide, "B");
    EXPECT_FALSE(redo->unhide);
}

TEST(LayoutHistoryTest, ATrashedAppLeavesEveryStep)
{
    LayoutHistory history;
    history.reset(apps({ "A", "B", "C" }));
    history.record(apps({ "B", "A", "C" })); // only moves A
    history.record({ Node::folder("F", "文件夹", { "B", "C" }), Node::app("A") });
    // Without A the first two layouts are both B, C and become one, which leaves a single step:
    // from the folder back to B, C.
    history.forgetApp("A");
    EXPECT_EQ(history.current(), (Layout { Node::folder("F", "文件夹", { "B", "C" }) }));
    auto step = history.undo();
    ASSERT_TRUE(step);
    EXPECT_EQ(step->layout, apps({ "B", "C" })) << "the step that only moved A is gone";
    EXPECT_FALSE(history.canUndo());
}

// A second reset must drop the earlier start as well as the steps, or an undo could lead back to
// A.
TEST(LayoutHistoryTest, ResetForgetsEverything)
{
    LayoutHistory history;
    history.reset(apps({ "A" }));
    history.record(apps({ "B" }));
    history.reset(apps({ "C" }));
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.current(), apps({ "C" }));
}

// With B gone and E and G added, the first layout becomes A C D E G. The second does too, since F
// is left with A alone and dissolves, so the two merge. The third, which hid C, becomes A D E G.
TEST(LayoutHistoryTest, AScanReachesEveryStepSoUndoNeitherRevivesRemovedAppsNorDropsNewOnes)
{
    LayoutHistory history;
    history.reset(apps({ "A", "B", "C", "D" }));
    history.record({ Node::folder("F", "文件夹", { "A", "B" }), Node::app("C"), Node::app("D") });
    history.record(
        { Node::folder("F", "文件夹", { "A", "B" }), Node::app("D") }, std::string("C")); // C hidden
    history.undo(); // back to the folder step, C shown again
    // The scan: B was removed, E and G were installed; C is still installed (hidden or not).
    history.adoptScan({ "A", "C", "D", "E", "G" }, { "E", "G" });
    EXPECT_EQ(history.current(), apps({ "A", "C", "D", "E", "G" })) << "F dissolved into A";
    ASSERT_TRUE(history.canRedo());
    auto redone = history.redo();
    ASSERT_TRUE(redone);
    // C is in the scan's list of installed apps but stays out of this step, because the step is
    // the one that hid it. E and G are added at the end here as well.
    EXPECT_EQ(redone->layout, apps({ "A", "D", "E", "G" }));
    EXPECT_EQ(redone->hide, std::optional<std::string>("C"));
    auto back = history.undo();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->layout, apps({ "A", "C", "D", "E", "G" }));
    EXPECT_EQ(back->unhide, std::optional<std::string>("C"));
    EXPECT_FALSE(history.canUndo()) << "the first two steps became equal and merged";
}

// With B uninstalled both layouts are just A. The hide step goes with them, so no undo can ask to
// unhide an app that no longer exists.
TEST(LayoutHistoryTest, AScanThatRemovesTheHiddenAppDropsItsUnhide)
{
    LayoutHistory history;
    history.reset(apps({ "A", "B" }));
    history.record(apps({ "A" }), std::string("B"));
    history.adoptScan({ "A" }, {});
    EXPECT_EQ(history.current(), apps({ "A" }));
    EXPECT_FALSE(history.canUndo()) << "nothing is left that an undo would change";
}

} // namespace
} // namespace veyra
