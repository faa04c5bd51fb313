/*
 * Builds InotifyTree over temporary folders and checks which folders it watches and what kind of
 * change it reports. The constructor sets up the first watches, so the list can be compared at
 * once, while the effect of a later change has to be waited for. Events arrive through onEvents,
 * which listen() adds up in a Seen, and tests wait for a total to grow or for a folder to enter or
 * leave the list. Missing roots, folders moved away and a simulated watch limit are covered the
 * same way.
 */
#include "platform/discovery/inotify_tree.h"

#include "support/temp_dir.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>

#include <cerrno>
#include <filesystem>

using namespace veyra;
using veyra::testing::TempDir;
using veyra::testing::writeText;
namespace fs = std::filesystem;
using Kind = WatchRoot::Kind;
using V = std::vector<std::string>;

namespace {
// Running totals over the batches. How many batches a change gives is not fixed, so tests compare
// them only with zero or with an earlier value.
struct Seen {
    int apps = 0;
    int icons = 0;
};

// Takes the place of any earlier onEvents handler. The handler keeps a reference to seen, which
// must stay alive as long as events can be delivered.
void listen(InotifyTree& tree, Seen& seen)
{
    tree.onEvents = [&seen](const InotifyTree::Batch& b) {
        seen.apps += b.apps;
        seen.icons += b.icons;
    };
}

// Compares whole path strings, so folder must be spelt as the root given to the tree was. A watch
// kept only until something appears is not in watchedFolders() and gives false here.
bool watches(const InotifyTree& tree, const fs::path& folder)
{
    const auto all = tree.watchedFolders();
    return std::find(all.begin(), all.end(), folder.string()) != all.end();
}
} // namespace

// Inside a bundle only the folders of what the scan reads: Contents (Info.plist), Resources (the icon)
// and the language folders it takes the name from.
TEST(InotifyTree, WatchesEveryFolderTheWalkListsAndInsideBundlesOnlyWhatTheScanReads)
{
    TempDir dir;
    const fs::path root = dir / "Applications";
    const fs::path x = root / "X.app" / "Contents";
    // With depth 3 the root is level 1, a is 2 and b is 3. Deep.app lies directly in b and is
    // found; c would be level 4, so TooDeep.app inside it is not.
    fs::create_directories(root / "a" / "b" / "c" / "TooDeep.app" / "Contents");
    fs::create_directories(root / "a" / "b" / "Deep.app" / "Contents");
    for (const char* inside : { "MacOS", "Frameworks/Lib.framework", "Resources/en.lproj",
             "Resources/fr.lproj", "Resources/zh_CN.lproj", "Resources/art" })
        fs::create_directories(x / inside);
    fs::create_directories(root / "NoContents.app");
    // None of the next four may show up in the list: a hidden folder, a hidden bundle, and a
    // bundle reached only through a symbolic link.
    fs::create_directories(root / ".hidden");
    fs::create_directories(root / ".Hidden.app" / "Contents");
    fs::create_directories(dir / "elsewhere" / "Behind.app" / "Contents");
    fs::create_directory_symlink(dir / "elsewhere", root / "link");
    // Of the languages asked for, zh_CN and en have a folder and zh has none; fr.lproj exists but
    // is not asked for, so it stays unwatched.
    InotifyTree tree({ { root.string(), 3, Kind::bundles } }, {}, { "zh_CN", "zh", "en" });
    ASSERT_TRUE(tree.isOpen());
    // Order counts in this comparison. The list is in byte order, where the capital X of X.app
    // comes before a.
    EXPECT_EQ(tree.watchedFolders(),
        (V { root.string(), (root / "X.app" / "Contents").string(), (x / "Resources").string(),
            (x / "Resources" / "en.lproj").string(), (x / "Resources" / "zh_CN.lproj").string(),
            (root / "a").string(), (root / "a" / "b").string(),
            (root / "a" / "b" / "Deep.app" / "Contents").string() }));
    // Beyond those, NoContents.app alone is watched, for its Contents to appear.
    EXPECT_EQ(tree.watchCount(), tree.watchedFolders().size() + 1);
    EXPECT_FALSE(tree.limitReached());
}

TEST(InotifyTree, ReportsChangesByKind)
{
    TempDir dir;
    fs::create_directories(dir / "apps" / "sub");
    fs::create_directories(dir / "icons");
    // Depth 2 takes in apps and its folder sub, where the entry is written below.
    InotifyTree tree({ { (dir / "apps").string(), 2, Kind::desktopEntries },
        { (dir / "icons").string(), 1, Kind::icons } });
    Seen seen;
    listen(tree, seen);
    writeText(dir / "apps" / "sub" / "x.desktop", "[Desktop Entry]\n");
    VEYRA_WAIT_UNTIL(seen.apps > 0);
    EXPECT_EQ(seen.icons, 0);
    writeText(dir / "icons" / "x.png", "png");
    VEYRA_WAIT_UNTIL(seen.icons > 0);
}

TEST(InotifyTree, AFolderMadeAfterStartIsWatchedToo)
{
    TempDir dir;
    const fs::path root = dir / "Applications";
    fs::create_directories(root);
    InotifyTree tree({ { root.string(), 3, Kind::bundles } });
    Seen seen;
    listen(tree, seen);
    // Made in one go, faster than the events are read: the folders below are found by listing.
    fs::create_directories(root / "Games" / "Arcade" / "Deeper");
    VEYRA_WAIT_UNTIL(watches(tree, root / "Games" / "Arcade"));
    // Root, Games and Arcade are levels 1 to 3, and Deeper would be the fourth. A bundle made
    // directly in Arcade is still noticed, through the watch on Arcade itself.
    EXPECT_FALSE(watches(tree, root / "Games" / "Arcade" / "Deeper"));
    const int before = seen.apps;
    fs::create_directories(root / "Games" / "Arcade" / "Pong.app");
    VEYRA_WAIT_UNTIL(seen.apps > before);
}

TEST(InotifyTree, AMissingRootIsPickedUpWhenItAppearsAndNeverStopsTheOthers)
{
    TempDir dir;
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "system");
    const fs::path missing = dir / "home" / "Applications";
    const fs::path deepMissing = dir / "not" / "yet" / "there";
    InotifyTree tree({ { missing.string(), 3, Kind::bundles }, { deepMissing.string(), 1, Kind::icons },
        { (dir / "system").string(), 3, Kind::bundles } });
    Seen seen;
    listen(tree, seen);
    EXPECT_EQ(tree.watchedFolders(), (V { (dir / "system").string() }));

    fs::create_directories(missing);
    VEYRA_WAIT_UNTIL(watches(tree, missing));
    // Three levels appear in one call, so the tree has to get from the nearest existing folder
    // down to the root it waits for.
    fs::create_directories(deepMissing);
    VEYRA_WAIT_UNTIL(watches(tree, deepMissing));
    const int apps = seen.apps;
    fs::create_directories(missing / "New.app");
    VEYRA_WAIT_UNTIL(seen.apps > apps);

    // Removed and made again: waited for again, watched again.
    fs::remove_all(missing);
    VEYRA_WAIT_UNTIL(!watches(tree, missing));
    fs::create_directories(missing);
    VEYRA_WAIT_UNTIL(watches(tree, missing));
}

TEST(InotifyTree, ARootMovedAwayIsNoLongerWatchedWhereItWent)
{
    TempDir dir;
    const fs::path root = dir / "Applications";
    fs::create_directories(root);
    InotifyTree tree({ { root.string(), 1, Kind::bundles } });
    // An inotify watch belongs to the folder itself and not to its path, so after the rename it
    // would go on reporting from Old unless the tree ended it.
    fs::rename(root, dir / "Old");
    VEYRA_WAIT_UNTIL(!watches(tree, root));
    EXPECT_TRUE(tree.watchedFolders().empty());
    fs::create_directories(root);
    VEYRA_WAIT_UNTIL(watches(tree, root));
}

TEST(InotifyTree, AtTheWatchLimitKeepsWhatItHasAndSaysSoOnce)
{
    TempDir dir;
    for (const char* name : { "a", "b", "c", "d" })
        fs::create_directories(dir / "root" / name);
    // The root and its four folders would need five watches; with three allowed, two of the
    // folders stay unwatched.
    int allowed = 3;
    int limits = 0;
    InotifyTree tree({ { (dir / "root").string(), 2, Kind::bundles } },
        [&allowed](int fd, const char* path, std::uint32_t mask) {
            // The value is compared before it is lowered, so the calls that find 3, 2 and 1 go
            // through and every later one fails. ENOSPC with -1 is how inotify_add_watch itself
            // reports the limit.
            if (allowed-- <= 0) {
                errno = ENOSPC;
                return -1;
            }
            return inotify_add_watch(fd, path, mask);
        });
    tree.onLimit = [&limits] { ++limits; };
    EXPECT_TRUE(tree.limitReached());
    EXPECT_EQ(tree.watchedFolders().size(), 3u);
    // A folder made later runs into the limit again; it is not said twice, and what was added works.
    Seen seen;
    listen(tree, seen);
    fs::create_directories(dir / "root" / "e");
    writeText(dir / "root" / "file", "x");
    VEYRA_WAIT_UNTIL(seen.apps > 0);
    EXPECT_EQ(limits, 0); // the limit was reached before onLimit was set, and is reported only once
    EXPECT_EQ(tree.watchedFolders().size(), 3u);
}

// A bundle moved out of the folders takes its watches along unless they are ended; where it was, the
// next bundle of that name is watched again.
TEST(InotifyTree, ABundleMovedAwayIsNoLongerWatchedInside)
{
    TempDir dir;
    const fs::path root = dir / "Applications";
    const fs::path contents = root / "X.app" / "Contents";
    fs::create_directories(contents / "Resources");
    // Depth 1 lists the root only, yet a bundle found there still gets watches on its Contents and
    // Resources.
    InotifyTree tree({ { root.string(), 1, Kind::bundles } });
    ASSERT_TRUE(watches(tree, contents / "Resources"));
    fs::rename(root / "X.app", dir / "Moved.app");
    // The whole list is compared, so the watches on both Contents and Resources must have ended.
    VEYRA_WAIT_UNTIL(tree.watchedFolders() == V { root.string() });
    fs::create_directories(contents / "Resources");
    VEYRA_WAIT_UNTIL(watches(tree, contents / "Resources"));
    EXPECT_EQ(
        tree.watchedFolders(), (V { root.string(), contents.string(), (contents / "Resources").string() }));
}
