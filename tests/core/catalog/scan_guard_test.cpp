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

// The reproduction: one start with discovery empty used to reconcile the layout to nothing.
TEST(ScanGuardTest, AnEmptyScanLeavesTheLayoutAsItWas)
{
    const Layout saved { Node::folder("F", "Work", { "/A/x.app", "/A/y.app" }), Node::app("/A/z.app") };
    const V found = ScanGuard::trusted({}, Catalog::apps(saved));
    EXPECT_EQ(Catalog::reconcile(saved, found), saved);
}

TEST(ScanGuardTest, TheFileSystemCheckListsOnlyRealFolders)
{
    testing::TempDir dir;
    testing::writeText(dir / "file", "x");
    EXPECT_TRUE(ScanGuard::canListFolder(dir.path().string()));
    EXPECT_FALSE(ScanGuard::canListFolder((dir / "missing").string()));
    EXPECT_FALSE(ScanGuard::canListFolder((dir / "file").string()));
}

} // namespace
} // namespace veyra
