// The binding between the arrangement and the grid: each change of the arrangement is one pass of the
// grid, and a change made while a tile is in the air waits for the drop.

#include "arrange_fixture.h"

#include <functional>

using namespace veyra;
using namespace veyra::testing;

namespace {

using BindingTest = ArrangeTest;

// The paths of apps 0 to 3, the four that numberedApps(4) lays out.
const std::string A = appPath(0), B = appPath(1), C = appPath(2), D = appPath(3);

TEST_F(BindingTest, EachChangeOfTheArrangementIsOnePass)
{
    struct Case {
        const char* what;
        std::function<bool(Arrangement&)> change;
        long passes;
    };
    // The cases run in this order on one model, each on what the one before left behind; the undo
    // needs the earlier steps to have something to take back.
    const std::vector<Case> cases {
        { "a step of the layout", [](Arrangement& m) { return m.reorder(appKey(A), 2); }, 1 },
        { "a pin (the band)", [](Arrangement& m) { return m.pin(B); }, 1 },
        { "a hide (layout, hidden and band)", [](Arrangement& m) { return m.hide(C); }, 1 },
        { "the density", [](Arrangement& m) { return m.setGridDensity(GridDensity::spacious); }, 1 },
        { "the band turned off", [](Arrangement& m) { return m.setShowRecents(false); }, 1 },
        { "an undo", [](Arrangement& m) { return m.undo(); }, 1 },
        { "the layout replaced", [](Arrangement& m) { return m.replaceLayout(numberedApps(6)); }, 1 },
        { "aliases while no search shows", [](Arrangement& m) { return m.setAliases(D, { "word" }); }, 0 },
    };
    setLayout(numberedApps(4));
    for (const Case& c : cases) {
        // The counter runs on across cases, so the difference gives the passes of this change
        // alone.
        const long before = view->layoutPasses();
        ASSERT_TRUE(c.change(*model)) << c.what;
        EXPECT_EQ(view->layoutPasses() - before, c.passes) << c.what;
        // Checked for the alias case too: with no pass made, the view must still agree with the
        // model.
        EXPECT_EQ(view->nodes(), model->layout()) << c.what;
        EXPECT_EQ(view->gridSettings().density, model->settings().density) << c.what;
    }
}

TEST_F(BindingTest, AChangeDuringADragIsHeldAndAppliedAtTheDrop)
{
    setLayout(numberedApps(4));
    lift(iconPoint(0), iconPoint(0) + QPoint(16, 8));
    ASSERT_TRUE(arranger().drag().isLifted());
    // Read after the lift, so that passes made by lifting the tile do not count.
    const long lifted = view->layoutPasses();
    // A scan, then the owner replacing the layout: neither is the user's step.
    ASSERT_TRUE(model->reconcile({ A, B, C, D, appPath(9) }));
    // The second change overrides the first, so the result expected later is the six apps alone,
    // without app 9.
    ASSERT_TRUE(model->replaceLayout(numberedApps(6)));
    EXPECT_TRUE(binding->isHolding());
    EXPECT_EQ(view->layoutPasses(), lifted) << "nothing is laid out while the tile is in the air";
    EXPECT_EQ(view->nodes(), numberedApps(4));

    // Escape ends the drag without a drop; the held changes must come through on this way out as
    // well.
    keyPress(Qt::Key_Escape);
    EXPECT_FALSE(arranger().drag().isActive());
    EXPECT_FALSE(binding->isHolding());
    EXPECT_EQ(view->layoutPasses() - lifted, 1) << "everything that waited lands in one pass";
    EXPECT_EQ(view->nodes(), numberedApps(6));
}

// A B C D with A dropped after C becomes B C A D, by the positions the drag began with. The scan's
// new app is then added at the end, and the drop and the scan share a single pass.
TEST_F(BindingTest, ADropLandsOnWhatTheDragBeganOverAndTheScanFollowsInOnePass)
{
    setLayout(numberedApps(4));
    lift(iconPoint(0), marginPoint(2, true));
    ASSERT_TRUE(model->reconcile({ A, B, C, D, appPath(9) }));
    EXPECT_TRUE(binding->isHolding());
    const long lifted = view->layoutPasses();
    release(marginPoint(2, true));
    EXPECT_FALSE(binding->isHolding());
    EXPECT_EQ(view->layoutPasses() - lifted, 1);
    expectLayout({ Node::app(B), Node::app(C), Node::app(A), Node::app(D), Node::app(appPath(9)) });
}

// The counterpart of the held changes: a density change made with the tile in the air is laid out
// immediately and leaves nothing waiting for the drop.
TEST_F(BindingTest, AnEditDuringADragShowsAtOnce)
{
    setLayout(numberedApps(4));
    lift(iconPoint(0), iconPoint(0) + QPoint(16, 8));
    ASSERT_TRUE(arranger().drag().isLifted());
    const long lifted = view->layoutPasses();
    // The user's own setting, from the menu while dragging: not something to hold back.
    ASSERT_TRUE(model->setGridDensity(GridDensity::spacious));
    EXPECT_EQ(view->layoutPasses() - lifted, 1);
    EXPECT_EQ(view->gridSettings().density, GridDensity::spacious);
    EXPECT_FALSE(binding->isHolding());
}

} // namespace
