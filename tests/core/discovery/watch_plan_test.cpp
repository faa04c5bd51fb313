/*
 * Checks which folders are watched for changes to installed apps. dataFolders() turns the home
 * folder and the two XDG settings into a clean list, and make() joins that list with the bundle
 * roots into watch roots of a path, a depth and a kind. The expected lists are compared in order,
 * so a change of order fails too.
 */
#include "core/discovery/watch_plan.h"

#include <gtest/gtest.h>

using namespace veyra;
using Kind = WatchRoot::Kind;
using V = std::vector<std::string>;

TEST(WatchPlan, DataFoldersFollowTheXdgRules)
{
    // The environment holds the home folder, the data home and the colon-separated data list. In
    // "::/a:x/y:/a/./" the empty entries and the relative "x/y" drop out, and "/a/./" reduces to
    // "/a", which is there already. The relative data home "rel" gives way to the default below
    // the home folder.
    struct Case {
        const char* what;
        WatchPlan::Environment env;
        V folders;
    } cases[] = {
        { "defaults", { "/home/u", "", "" }, { "/home/u/.local/share", "/usr/local/share", "/usr/share" } },
        { "set", { "/home/u", "/d", "/a:/b/" }, { "/d", "/a", "/b" } },
        { "empty entries and relative ones are skipped", { "/home/u", "rel", "::/a:x/y:/a/./" },
            { "/home/u/.local/share", "/a" } },
        { "the data home repeated in the list", { "/h", "/h/.local/share", "/h/.local/share:/usr/share" },
            { "/h/.local/share", "/usr/share" } },
        { "no home", { "", "", "/usr/share" }, { "/usr/share" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WatchPlan::dataFolders(c.env), c.folders) << c.what;
}

TEST(WatchPlan, WatchesBundleRootsThenEntriesThenIcons)
{
    const auto roots = WatchPlan::make({ "/Applications", "/home/u/Applications", "/System/Applications" },
        { "/home/u", "", "/usr/share:/var/lib/flatpak/exports/share" });
    const std::vector<WatchRoot> expected {
        { "/Applications", 3, Kind::bundles },
        { "/home/u/Applications", 3, Kind::bundles },
        { "/System/Applications", 3, Kind::bundles },
        { "/home/u/.local/share/applications", 4, Kind::desktopEntries },
        { "/usr/share/applications", 4, Kind::desktopEntries },
        { "/var/lib/flatpak/exports/share/applications", 4, Kind::desktopEntries },
        { "/home/u/.icons", 4, Kind::icons },
        { "/home/u/.local/share/icons", 4, Kind::icons },
        { "/usr/share/icons", 4, Kind::icons },
        { "/var/lib/flatpak/exports/share/icons", 4, Kind::icons },
        { "/usr/share/pixmaps", 1, Kind::icons },
    };
    EXPECT_EQ(roots, expected);
}

TEST(WatchPlan, AFolderNamedTwiceIsWatchedOnceAtItsFirstPlace)
{
    // A data folder that is also an application folder, and a root given twice.
    const auto roots = WatchPlan::make({ "/x/applications", "/x/applications/" }, { "", "", "/x" });
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots[0], (WatchRoot { "/x/applications", 3, Kind::bundles }));
    int count = 0;
    for (const auto& r : roots)
        count += r.path == "/x/applications";
    EXPECT_EQ(count, 1);
}
