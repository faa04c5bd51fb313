// The restore submenu's list of kept arrangements over real files: it is worked out once for each
// kept file and must follow every change that alters what a restore would bring back.

#include "core/arrange/arrangement.h"
#include "core/catalog/store.h"
#include "core/state/file_state_store.h"
#include "core/state/preferences.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace veyra {
namespace {

const std::string A = "/A.app", B = "/B.app", C = "/C.app", D = "/D.app";

class KeptLayoutsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preferences::useStore(std::make_shared<MemoryDefaultsStore>());
        Store::writeFile(layoutFile(), now);
        Store::writeFile(Store::keptPath(layoutFile(), 0), kept);
    }
    std::filesystem::path layoutFile() const { return folder / "layout.json"; }
    // The kept arrangements as the menu would list them now, each the first of its slot.
    Arrangement::KeptLayout newest(const Arrangement& model) const
    {
        const auto all = model.keptLayouts();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? Arrangement::KeptLayout {} : all.front();
    }

    testing::TempDir folder;
    const Layout now { Node::app(A), Node::app(B), Node::app(C) };
    const Layout kept { Node::folder("F", "Work", { A, B }), Node::app(C) };
};

TEST_F(KeptLayoutsTest, AScanThatFindsAnotherAppChangesWhatARestoreWouldBringBack)
{
    Arrangement model(std::make_shared<FileStateStore>(folder.path()));
    model.reconcile({ A, B, C });
    const auto before = newest(model);
    EXPECT_EQ(before.folders, 1);
    EXPECT_EQ(before.apps, 3);

    model.reconcile({ A, B, C, D });
    const auto after = newest(model);
    EXPECT_EQ(after.id, before.id) << "the same file";
    EXPECT_EQ(after.apps, 4) << "the new app would come at the end";

    // B uninstalled: the layout it leaves is kept as the newest, the file before it one slot older.
    model.reconcile({ A, C, D });
    const auto all = model.keptLayouts();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].time, before.time);
    EXPECT_EQ(all[1].folders, 0) << "the folder left with one app dissolves";
    EXPECT_EQ(all[1].apps, 3);
}

TEST_F(KeptLayoutsTest, AKeptFileReplacedOnDiskIsReadAgain)
{
    Arrangement model(std::make_shared<FileStateStore>(folder.path()));
    model.reconcile({ A, B, C });
    ASSERT_EQ(newest(model).folders, 1);

    // Another run keeps a different arrangement in the same slot.
    ASSERT_TRUE(Store::writeFile(Store::keptPath(layoutFile(), 0),
        { Node::folder("G", "Play", { B, C }), Node::folder("H", "Work", { A }), Node::app("/gone.app") }));
    const auto replaced = newest(model);
    EXPECT_EQ(replaced.folders, 1) << "G stays; H, with its one app, dissolves";
    EXPECT_EQ(replaced.apps, 3);
    EXPECT_FALSE(replaced.current);

    ASSERT_TRUE(Store::writeFile(Store::keptPath(layoutFile(), 0), now));
    EXPECT_EQ(newest(model).folders, 0);
    EXPECT_TRUE(newest(model).current);
}

TEST_F(KeptLayoutsTest, EditingTheLayoutAndHidingAnAppAreFollowed)
{
    ASSERT_TRUE(
        Store::writeFile(Store::keptPath(layoutFile(), 0), { Node::app(C), Node::app(A), Node::app(B) }));
    Arrangement model(std::make_shared<FileStateStore>(folder.path()));
    model.reconcile({ A, B, C });
    EXPECT_FALSE(newest(model).current);
    ASSERT_TRUE(model.reorder(appKey(C), 0));
    EXPECT_TRUE(newest(model).current) << "arranged as the kept one";
    ASSERT_TRUE(model.undo());
    EXPECT_FALSE(newest(model).current);
    ASSERT_TRUE(model.redo());
    EXPECT_TRUE(newest(model).current);

    // The layout it replaces is the kept one already, so it is not kept twice.
    ASSERT_TRUE(model.hide(A));
    const auto hidden = newest(model);
    EXPECT_EQ(hidden.apps, 2) << "the hidden app stays out of what a restore brings back";
    EXPECT_TRUE(hidden.current);
    ASSERT_TRUE(model.unhide(A));
    ASSERT_EQ(model.layout(), (Layout { Node::app(C), Node::app(B), Node::app(A) }));
    const auto shown = newest(model);
    EXPECT_EQ(shown.apps, 3);
    EXPECT_FALSE(shown.current) << "shown again at the end, not where the kept one has it";
}

} // namespace
} // namespace veyra
