/*
 * Checks which files count as desktop entries, what ID each gets and which folders are searched.
 * The listing walks the given folders in order, builds an ID from the path below each folder, and
 * lets the first folder with a regular file of an ID keep it. Contents play no part at this stage,
 * only names, file types and stamps. The fixture shortens the results to pairs of ID and relative
 * path, and the last suite derives the folders themselves from the environment.
 */
#include "platform/discovery/desktop_entry_listing.h"

#include "support/bundle_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <utility>

using namespace veyra;
using Pairs = std::vector<std::pair<std::string, std::string>>;

namespace {

constexpr const char* entry = "[Desktop Entry]\nType=Application\nName=A\nExec=true\n";

class DesktopEntryListingTest : public ::testing::Test {
protected:
    // (ID, path relative to the tree) of everything listed under the given folders.
    Pairs listed(const std::vector<std::string>& folders) const
    {
        std::vector<std::string> absolute;
        for (const auto& folder : folders)
            absolute.push_back(tree.path(folder));
        Pairs out;
        // Every path under the tree begins with this prefix, so it is cut off by length. A linked
        // file can be treated alike because it is reported by the link's path, not the target's.
        const std::string prefix = tree.path("");
        for (const auto& file : DesktopEntryListing::list(absolute))
            out.emplace_back(file.identifier, file.path.substr(prefix.size()));
        return out;
    }
    // mkfifo does not create parent folders, so they are made first. The ASSERT macro requires a
    // function that returns void.
    void fifo(const std::string& relative) const
    {
        std::filesystem::create_directories(std::filesystem::path(tree.path(relative)).parent_path());
        ASSERT_EQ(::mkfifo(tree.path(relative).c_str(), 0600), 0);
    }
    // The target is not checked when a link is made, so this can also make links that lead nowhere
    // or to a device.
    void fileLink(const std::string& relative, const std::string& target) const
    {
        std::filesystem::create_directories(std::filesystem::path(tree.path(relative)).parent_path());
        std::filesystem::create_symlink(target, tree.path(relative));
    }

    test::BundleTree tree { "desktop-listing" };
};

TEST_F(DesktopEntryListingTest, SubfoldersJoinTheirNamesWithDashes)
{
    // The result is sorted by ID and not by folder, which puts kde-okular ahead of top. The backup
    // file ending in "~" no longer has the .desktop ending and is left out.
    tree.file("a/applications/top.desktop", entry);
    tree.file("a/applications/kde/okular.desktop", entry);
    tree.file("a/applications/vendor/sub/deep.desktop", entry);
    tree.file("a/applications/readme.txt", "not an entry");
    tree.file("a/applications/kde/notes.desktop~", entry);
    EXPECT_EQ(listed({ "a/applications" }),
        (Pairs { { "kde-okular.desktop", "a/applications/kde/okular.desktop" },
            { "top.desktop", "a/applications/top.desktop" },
            { "vendor-sub-deep.desktop", "a/applications/vendor/sub/deep.desktop" } }));
}

TEST_F(DesktopEntryListingTest, TheFirstFolderOwnsAnIdEvenWhenItsFileIsBroken)
{
    // The broken file still claims its ID, so a user's file can mask the system's whatever it
    // holds. kde/viewer.desktop and kde-viewer.desktop also meet in one ID, though one is in a
    // subfolder and the other is not.
    tree.file("home/applications/shared.desktop", "garbage without a group");
    tree.file("sys/applications/shared.desktop", entry);
    tree.file("sys/applications/kde-viewer.desktop", entry);
    tree.file("home/applications/kde/viewer.desktop", entry);
    tree.file("sys/applications/only-system.desktop", entry);
    EXPECT_EQ(listed({ "home/applications", "sys/applications" }),
        (Pairs { { "kde-viewer.desktop", "home/applications/kde/viewer.desktop" },
            { "only-system.desktop", "sys/applications/only-system.desktop" },
            { "shared.desktop", "home/applications/shared.desktop" } }));
    // In the other order the system's copies win.
    EXPECT_EQ(listed({ "sys/applications", "home/applications" }),
        (Pairs { { "kde-viewer.desktop", "sys/applications/kde-viewer.desktop" },
            { "only-system.desktop", "sys/applications/only-system.desktop" },
            { "shared.desktop", "sys/applications/shared.desktop" } }));
}

TEST_F(DesktopEntryListingTest, OnlyRegularFilesAreEntriesAndLinksAreFollowed)
{
    // What is not a regular file claims no ID, so the home FIFO leaves "pipe.desktop" to the
    // system folder. Links are judged by their target: the one to a regular file stays, the
    // dangling one and the one to /dev/zero go. A folder whose own name ends in .desktop is not
    // searched, so inner.desktop is absent.
    fifo("home/applications/pipe.desktop");
    tree.file("sys/applications/pipe.desktop", entry);
    fifo("sys/applications/alone-pipe.desktop");
    tree.file("elsewhere/real.desktop", entry);
    fileLink("sys/applications/linked.desktop", tree.path("elsewhere/real.desktop"));
    fileLink("sys/applications/dangling.desktop", tree.path("elsewhere/gone.desktop"));
    fileLink("sys/applications/device.desktop", "/dev/zero");
    tree.file("sys/applications/folder.desktop/inner.desktop", entry);
    // A FIFO neither blocks the listing nor hides the system's regular file of its ID.
    EXPECT_EQ(listed({ "home/applications", "sys/applications" }),
        (Pairs { { "linked.desktop", "sys/applications/linked.desktop" },
            { "pipe.desktop", "sys/applications/pipe.desktop" } }));
}

TEST_F(DesktopEntryListingTest, LinkedFoldersAreListedOnceAndLoopsEnd)
{
    // "again" and "vendor" are the same folder on disk. It is entered as "again" and gives
    // again-app.desktop; the loop inside it leads back to the folder already being listed, and
    // "vendor" has by then been seen, so neither adds a second ID.
    tree.file("sys/applications/vendor/app.desktop", entry);
    tree.link("sys/applications/vendor/loop", tree.path("sys/applications"));
    tree.link("sys/applications/again", tree.path("sys/applications/vendor"));
    const Pairs out = listed({ "sys/applications" });
    // "again" is listed before "vendor" in byte order, so the folder's one listing gives its ID.
    EXPECT_EQ(out, (Pairs { { "again-app.desktop", "sys/applications/again/app.desktop" } }));
}

TEST_F(DesktopEntryListingTest, MissingAndUnreadableFoldersHoldNothing)
{
    tree.file("sys/applications/a.desktop", entry);
    tree.file("plain-file", "x");
    // The unusable folders stand before the good one, so they must be passed over and not end the
    // listing.
    EXPECT_EQ(listed({ "missing/applications", "plain-file", "sys/applications" }),
        (Pairs { { "a.desktop", "sys/applications/a.desktop" } }));
}

TEST_F(DesktopEntryListingTest, StampsChangeWithTheContents)
{
    tree.file("sys/applications/a.desktop", entry);
    const auto before = DesktopEntryListing::list({ tree.path("sys/applications") });
    ASSERT_EQ(before.size(), 1u);
    tree.file("sys/applications/a.desktop", std::string(entry) + "Comment=longer\n");
    const auto after = DesktopEntryListing::list({ tree.path("sys/applications") });
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(before[0].stamp, after[0].stamp);
    // The added line "Comment=longer" is 15 bytes with its newline. As the size is part of the
    // stamp, the two stamps differ even when both writes fall within one tick of the file clock.
    EXPECT_EQ(after[0].stamp.size, static_cast<std::int64_t>(std::string(entry).size() + 15));
}

// A null pointer means the variable is not set at all, an empty string that it is set to nothing.
// Both must lead to the default folders.
struct FolderCase {
    const char* dataHome;
    const char* dataDirs;
    std::vector<std::string> expected;
};

class ApplicationFolders : public ::testing::TestWithParam<FolderCase> { };

TEST_P(ApplicationFolders, FollowTheXdgVariables)
{
    const FolderCase& c = GetParam();
    ::setenv("HOME", "/home/u", 1);
    // The environment outlives a case, so each one sets or removes both variables and inherits
    // nothing from the case before.
    if (c.dataHome)
        ::setenv("XDG_DATA_HOME", c.dataHome, 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    if (c.dataDirs)
        ::setenv("XDG_DATA_DIRS", c.dataDirs, 1);
    else
        ::unsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(DesktopEntryListing::applicationFolders(), c.expected);
}

// Only absolute folders count, and each is searched once, at its first place. For "/x::rel:/x:/d"
// the empty piece, "rel" and the second "/x" fall out, leaving /x and /d, while a relative data
// home gives way to the default below HOME. In the last row the data home is also among the data
// folders and appears just once.
INSTANTIATE_TEST_SUITE_P(Cases, ApplicationFolders,
    ::testing::Values(FolderCase { nullptr, nullptr,
                          { "/home/u/.local/share/applications", "/usr/local/share/applications",
                              "/usr/share/applications" } },
        FolderCase { "/d", "/x:/y/", { "/d/applications", "/x/applications", "/y/applications" } },
        FolderCase { "", "",
            { "/home/u/.local/share/applications", "/usr/local/share/applications",
                "/usr/share/applications" } },
        FolderCase { "relative", "/x::rel:/x:/d",
            { "/home/u/.local/share/applications", "/x/applications", "/d/applications" } },
        FolderCase { "/d", "/d", { "/d/applications" } }));

} // namespace
