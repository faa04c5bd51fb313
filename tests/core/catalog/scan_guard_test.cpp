#include "core/catalog/catalog.h"
#include "core/catalog/scan_guard.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <set>

namespace veyra {
namespace {

using V = std::vector<std::string>;

TEST(ScanGuardTest, KeepsWhatAScanCouldNotHaveSeen)
{
    struct GuardCase {
        const char* name;
        V found;
        V known;
        std::set<std::string> unlistable;
        V expected;
    };
    const GuardCase cases[] = {
        { "nothing found keeps everything", {}, { "/A/x.app", "/B/y.desktop" }, {},
            { "/A/x.app", "/B/y.desktop" } },
        { "a vanished app in a listable folder goes", { "/A/x.app" }, { "/A/x.app", "/A/gone.app" }, {},
            { "/A/x.app" } },
        { "a folder with finds is trusted even when unlistable", { "/A/x.app" },
            { "/A/x.app", "/A/gone.app" }, { "/A" }, { "/A/x.app" } },
        { "an unlistable folder without finds keeps its apps", { "/A/x.app" },
            { "/Vol/a.app", "/A/x.app", "/Vol/b.app", "/Vol/Sub/c.app" }, { "/Vol", "/Vol/Sub" },
            { "/A/x.app", "/Vol/a.app", "/Vol/b.app", "/Vol/Sub/c.app" } },
        { "duplicates are kept once", {}, { "/A/x.app", "/A/x.app" }, {}, { "/A/x.app" } },
        { "nothing known", { "/A/x.app" }, {}, {}, { "/A/x.app" } },
    };
    for (const auto& c : cases) {
        int looks = 0;
        const auto result = ScanGuard::trusted(c.found, c.known, [&](const std::string& folder) {
            ++looks;
            return !c.unlistable.count(folder);
        });
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_LE(looks, 2) << c.name << ": one look per folder";
    }
}

// Desktop entries left out by the setting: not a scan that could not see them, so none of them is kept,
// whatever else the scan found; the other apps are guarded as always.
TEST(ScanGuardTest, AppsLeftOutOnPurposeAreNeverKept)
{
    const auto desktop = [](const std::string& path) { return path.ends_with(".desktop"); };
    const auto listable = [](const std::string&) { return true; };
    const auto unlistable = [](const std::string&) { return false; };
    struct LeftOutCase {
        const char* name;
        V found;
        V known;
        ScanGuard::FolderCheck canList;
        V expected;
    } cases[] = {
        { "nothing found: the bundles stay, the entries go", {}, { "/A/x.app", "/B/y.desktop", "/A/z.app" },
            listable, { "/A/x.app", "/A/z.app" } },
        { "only entries known", {}, { "/B/y.desktop", "/C/w.desktop" }, listable, {} },
        { "an unlistable folder keeps its bundles only", { "/A/x.app" },
            { "/A/x.app", "/V/y.desktop", "/V/v.app" }, unlistable, { "/A/x.app", "/V/v.app" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScanGuard::trusted(c.found, c.known, c.canList, desktop), c.expected) << c.name;
}

// The reproduction: one start with discovery empty used to reconcile the layout to nothing.
TEST(ScanGuardTest, AnEmptyScanLeavesTheLayoutAsItWas)
{
    const Layout saved { Node::folder("F", "Work", { "/A/x.app", "/A/y.app" }), Node::app("/A/z.app") };
    const V found = ScanGuard::trusted({}, Catalog::apps(saved));
    EXPECT_EQ(Catalog::reconcile(saved, found), saved);
}

TEST(ScanGuardTest, TheFileSystemCheckTellsARemovedFolderFromOneThatCannotBeSeen)
{
    testing::TempDir dir;
    testing::writeText(dir / "file", "x");
    EXPECT_TRUE(ScanGuard::canListFolder(dir.path().string()));
    // Gone from a folder that lists: removed, so its apps are gone too.
    EXPECT_TRUE(ScanGuard::canListFolder((dir / "missing").string()));
    // Gone with its parent (an unmounted volume, say), or not a folder: nothing can be told.
    EXPECT_FALSE(ScanGuard::canListFolder((dir / "unmounted" / "Applications").string()));
    EXPECT_FALSE(ScanGuard::canListFolder((dir / "file").string()));
}

TEST(ScanGuardTest, AppsOfARemovedSubfolderAreDroppedWhileOthersAreFound)
{
    testing::TempDir dir;
    const std::string root = (dir / "applications").string();
    testing::writeText(dir / "applications" / "editor.desktop", "x");
    const V found { root + "/editor.desktop" };
    const V known { root + "/editor.desktop", root + "/kde4/konsole.desktop" };
    EXPECT_EQ(ScanGuard::trusted(found, known), found);
}

} // namespace
} // namespace veyra
