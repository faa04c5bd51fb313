/*
 * Checks the list of hidden apps, a JSON array in hidden.json that is read and rewritten around
 * each change. Entries keep the order in which they were hidden, and hiding one twice adds
 * nothing.
 */
#include "core/state/hidden_apps.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace veyra {
namespace {

using testing::readText;
using testing::writeText;
using Paths = std::vector<std::string>;

class HiddenAppsTest : public ::testing::Test {
protected:
    testing::TempUserFolders folders;
    std::filesystem::path file() const { return folders.data() / "hidden.json"; }
};

TEST_F(HiddenAppsTest, HideUnhide)
{
    HiddenApps::hide("A");
    HiddenApps::hide("B");
    HiddenApps::hide("A");
    EXPECT_EQ(HiddenApps::load(), (Paths { "A", "B" }));
    HiddenApps::unhide("A");
    EXPECT_EQ(HiddenApps::load(), (Paths { "B" }));
    HiddenApps::unhideAll();
    EXPECT_EQ(readText(file()), "[]");
}

TEST_F(HiddenAppsTest, UnhideWithoutAFileCreatesAnEmptyList)
{
    HiddenApps::unhide("A");
    EXPECT_EQ(readText(file()), "[]");
}

TEST_F(HiddenAppsTest, PruneDropsRemovedAppsAndKeepsOrder)
{
    writeText(file(), R"(["C","A","B"])");
    // Takes the apps to keep, not those to drop. "Z" is not in the list and is not added, and the
    // file's order counts, not that of the argument.
    HiddenApps::prune({ "A", "C", "Z" });
    EXPECT_EQ(HiddenApps::load(), (Paths { "C", "A" }));
    HiddenApps::prune({});
    EXPECT_EQ(HiddenApps::load(), Paths {});
}

TEST_F(HiddenAppsTest, PruneThatRemovesNothingLeavesTheFileUntouched)
{
    // Decodes to /x/A.app and B, but the escaped slashes and the line break would not survive a
    // rewrite.
    const std::string text = "[ \"\\/x\\/A.app\",\n \"B\" ]";
    writeText(file(), text);
    struct stat before { };
    ::stat(file().c_str(), &before);
    HiddenApps::prune({ "/x/A.app", "B", "C" });
    struct stat after { };
    ::stat(file().c_str(), &after);
    EXPECT_EQ(readText(file()), text);
    // Replacing a file by a new one changes its inode even where the bytes are equal.
    EXPECT_EQ(before.st_ino, after.st_ino) << "not replaced by an identical copy";

    writeText(file(), "garbage");
    HiddenApps::prune({ "A" });
    EXPECT_EQ(readText(file()), "garbage") << "an unreadable list has nothing to prune";
}

} // namespace
} // namespace veyra
