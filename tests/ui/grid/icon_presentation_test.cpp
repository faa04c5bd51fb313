#include "grid_fixture.h"
#include "support/wait.h"

#include <cmath>

using namespace veyra;
using namespace veyra::testing;

TEST_F(GridTest, LoadingOverlayShowsUntilTheFirstPagesAreReady)
{
    view->setNodes(numberedApps(100)); // 4 pages of 32
    std::vector<bool> changes;
    view->onIconLoadChange = [&](bool loading) { changes.push_back(loading); };
    view->prepareForShow();
    EXPECT_TRUE(view->isLoadingIcons());
    EXPECT_EQ(changes, std::vector<bool> { true });
    EXPECT_FALSE(key(Qt::Key_Right)); // nothing to select while the overlay shows
    int dismissals = 0;
    view->onRequestDismiss = [&] { ++dismissals; };
    EXPECT_TRUE(key(Qt::Key_Escape)); // but Escape still leaves
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(view->tileKeyAt(centreOf(appKey(appPath(0)))));

    VEYRA_WAIT_UNTIL(!view->isLoadingIcons());
    EXPECT_EQ(changes, (std::vector<bool> { true, false }));
    // Page 0 and its neighbour were prepared and painted.
    EXPECT_FALSE(drawn(appKey(appPath(0))).image.isNull());
    EXPECT_FALSE(view->rasters().cachedAppImage(appPath(63)).isNull());
    EXPECT_TRUE(view->rasters().cachedAppImage(appPath(99)).isNull());
    // Each prepared icon was rendered once: the visible and warmed pages were not queued as well.
    VEYRA_WAIT_UNTIL(view->rasters().runningCount() == 0 && view->rasters().queuedCount() == 0);
    EXPECT_EQ(renders->load(), 64);

    // A second show finds everything cached: no overlay at all.
    changes.clear();
    view->prepareForShow();
    EXPECT_FALSE(view->isLoadingIcons());
    EXPECT_TRUE(changes.empty());
}

TEST_F(GridTest, IconsOfLaterPagesArriveInTheirTiles)
{
    view->setNodes(numberedApps(100));
    view->prepareForShow();
    VEYRA_WAIT_UNTIL(!view->isLoadingIcons());
    // Only the shown page and its neighbour have tile layers; the last page gets its own when shown.
    const std::string far = appKey(appPath(99));
    EXPECT_FALSE(isDrawn(far));
    EXPECT_TRUE(isDrawn(appKey(appPath(63))));
    view->turnToPage(3, false);
    ASSERT_TRUE(isDrawn(far));
    VEYRA_WAIT_UNTIL(!drawn(far).image.isNull());
    const Rect cell = view->metrics().cellFrame(99);
    EXPECT_EQ(drawn(far).centre, QPointF(std::round(cell.midX()) - view->scrollX(), std::round(cell.midY())));
    EXPECT_FALSE(isDrawn(appKey(appPath(0)))) << "the first page was let go";
}

TEST_F(GridTest, FolderTilesShowTheCompositeOfTheirMembers)
{
    view->setNodes({ Node::app(appPath(0)), Node::folder("f", "F", { appPath(1), appPath(2), appPath(3) }) });
    view->prepareForShow();
    VEYRA_WAIT_UNTIL(!view->isLoadingIcons());
    VEYRA_WAIT_UNTIL(!drawn("folder:f").image.isNull());
    EXPECT_EQ(drawn("folder:f").image,
        view->rasters().cachedFolderImage("f", { appPath(1), appPath(2), appPath(3) }));
}

TEST_F(GridTest, HidingEndsTheOverlayAndClosesTheFolder)
{
    view->setNodes({ Node::folder("f", "F", { appPath(1), appPath(2) }) });
    view->openFolder(std::string("folder:f"));
    std::vector<bool> loading, folder;
    view->onIconLoadChange = [&](bool on) { loading.push_back(on); };
    view->onFolderOpenChange = [&](bool open) { folder.push_back(open); };
    view->prepareForShow();
    ASSERT_TRUE(view->isLoadingIcons());
    view->prepareForHide();
    EXPECT_FALSE(view->isLoadingIcons());
    EXPECT_EQ(loading, (std::vector<bool> { true, false }));
    EXPECT_EQ(folder, std::vector<bool> { false });
    EXPECT_FALSE(view->openFolderKey());
    // The late completion of the abandoned preparation changes nothing.
    VEYRA_WAIT_UNTIL(!view->rasters().cachedAppImage(appPath(2)).isNull());
    EXPECT_EQ(loading.size(), 2u);
    EXPECT_FALSE(view->isLoadingIcons());
}
