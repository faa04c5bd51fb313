/*
 * Checks how opening, closing and leaving a folder moves the page, the selection and the panel,
 * without a real view. The presenter works on a list state, a page scroller and a selection that
 * the fixture owns, and reports through callbacks that here count passes and record changes. The
 * tests call it directly, then read its own answers together with the shared state it has changed.
 */
#include "ui/grid/folder_presenter.h"
#include "ui/grid/page_scroller.h"

#include <QtCore/QObject>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace veyra;

namespace {

// A presenter over a layout of one app and a two-app folder, pages 1000 points wide, recording what
// it asks of the view.
class FolderPresenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state.nodes
            = { Node::app("/a/One.app"), Node::folder("f", "Tools", { "/a/Two.app", "/a/Three.app" }) };
        folders.relayout = [this] { ++passes; };
        folders.restyle = [this] { ++restyles; };
        // A fixed width makes scroll positions easy to derive: page 2 lies at 2 × 1000 = 2000.
        folders.pageWidth = [] { return 1000.0; };
        folders.onOpenChange = [this](bool open) { changes.push_back(open); };
        folders.onHintChange = [this] { hints.push_back(folders.hintText()); };
    }

    // The order of these members matters: the presenter is built from the state, the pages and the
    // selection, so they come before it and are destroyed after it.
    QObject owner;
    TileList::State state;
    PageScroller pages { &owner };
    GridSelection selection;
    FolderPresenter folders { state, pages, selection };
    int passes = 0;
    int restyles = 0;
    // Whole histories are kept instead of the last value, so a notice sent twice or without need
    // shows up.
    std::vector<bool> changes;
    std::vector<QString> hints;
};

TEST_F(FolderPresenterTest, OpeningStartsOnItsFirstPageAndClosingGoesBackWithTheFolderSelected)
{
    // Starts away from page 0, so that both the jump to the folder's first page and the way back
    // can be seen.
    pages.jumpTo(2, 2000);
    selection.setHighlighted(true);
    folders.open(folderKey("f"));
    EXPECT_EQ(folders.key(), folderKey("f"));
    EXPECT_EQ(pages.page(), 0);
    EXPECT_EQ(pages.scroll(), 0);
    EXPECT_EQ(selection.key(), appKey("/a/Two.app"));
    EXPECT_EQ(hints, std::vector<QString> { QString::fromUtf8(FolderPresenter::hint) });

    folders.open(folderKey("f")); // already open: nothing happens
    EXPECT_EQ(passes, 1);

    folders.close(true);
    EXPECT_FALSE(folders.key());
    EXPECT_EQ(pages.page(), 2);
    EXPECT_EQ(pages.scroll(), 2000);
    EXPECT_EQ(selection.key(), folderKey("f"));
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(changes, (std::vector<bool> { true, false }));
    EXPECT_EQ(hints.back(), QString());
}

TEST_F(FolderPresenterTest, OnlyFoldersOfTheLayoutOpen)
{
    // A folder key that is not in the layout and the key of an app are both ignored, without a
    // pass or a notice.
    folders.open(folderKey("missing"));
    folders.open(appKey("/a/One.app"));
    EXPECT_FALSE(folders.key());
    EXPECT_EQ(passes, 0);
    EXPECT_TRUE(changes.empty());
    folders.close(true); // nothing open: nothing to tell
    EXPECT_TRUE(changes.empty());
}

TEST_F(FolderPresenterTest, ASearchHidesThePanelButKeepsTheFolderOpen)
{
    folders.open(folderKey("f"));
    // The panel is worked out by layOut, so this comes before the panel is read.
    ASSERT_TRUE(folders.layOut({ 1000, 800 }));
    EXPECT_FALSE(folders.panel().isEmpty());
    EXPECT_EQ(folders.raisedPanel(), folders.panel());
    EXPECT_EQ(folders.title(), "Tools");

    // Written straight into the shared state; the presenter reads the query from there and is not
    // told of the search by a call.
    state.query = "tw";
    EXPECT_FALSE(folders.isShown());
    EXPECT_EQ(folders.hintText(), QString());
    EXPECT_FALSE(folders.layOut({ 1000, 800 }));
    EXPECT_TRUE(folders.panel().isEmpty());
    EXPECT_FALSE(folders.raisedPanel());
    EXPECT_EQ(folders.key(), folderKey("f"));
}

TEST_F(FolderPresenterTest, ThePanelMakesRoomForAppsJoiningIt)
{
    folders.open(folderKey("f"));
    const GridMetrics two = *folders.layOut({ 1000, 800 });
    // A copy, because the next layOut gives the presenter a new panel to compare with this one.
    const Rect panel = folders.panel();
    // With 30 more apps announced for a folder of two, the panel must offer more slots and grow
    // wider, although the folder's own list has not changed.
    folders.joining = [](const FolderEntry& folder) { return folder.id == "f" ? 30 : 0; };
    const GridMetrics many = *folders.layOut({ 1000, 800 });
    EXPECT_GT(many.slotsPerPage(), two.slotsPerPage());
    EXPECT_GT(folders.panel().width, panel.width);
}

TEST_F(FolderPresenterTest, LeavingSelectsTheMovedOutAppAndAFolderThatWentAwayCloses)
{
    folders.open(folderKey("f"));
    // Unlike close, which selects the folder, leaving selects the app that was moved out and
    // highlights it.
    folders.leave(appKey("/a/Two.app"));
    EXPECT_FALSE(folders.key());
    EXPECT_EQ(selection.key(), appKey("/a/Two.app"));
    EXPECT_TRUE(selection.highlighted());
    EXPECT_EQ(restyles, 1);

    folders.open(folderKey("f"));
    // The folder is still in the layout, so this does nothing; once pop_back has removed the last
    // node, which is the folder, the same call closes it.
    folders.closeIfGone();
    EXPECT_TRUE(folders.key());
    state.nodes.pop_back();
    folders.closeIfGone();
    EXPECT_FALSE(folders.key());
    EXPECT_EQ(changes, (std::vector<bool> { true, false, true, false }));
}

} // namespace
