/*
 * Runs the collecting of applications against real folders and checks the names that come out, in
 * their order. The fixture lays out a temporary tree, turns relative folders into discovery roots
 * and passes them through SystemAppSources to AppIndex::collect. The tests then vary depth, links,
 * duplicates, unusable roots and permissions. The locale is taken from the process environment, so
 * it is set again before each fixture test.
 */
#include "core/discovery/app_index.h"
#include "platform/discovery/system_app_sources.h"

#include "support/bundle_tree.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace veyra;
using Format = test::BundleTree::Format;
using V = std::vector<std::string>;

namespace {

class CollectOnDisk : public ::testing::Test {
protected:
    // One test below switches to Chinese and leaves it so; setting the locale here keeps the
    // others from depending on the order they run in.
    void SetUp() override { ::setenv("LC_ALL", "C", 1); }

    // The Finder path is always appended, though just one test creates that bundle. In the others
    // it is missing and must add nothing.
    DiscoveryRoots roots(const V& relative) const
    {
        DiscoveryRoots r;
        for (const auto& path : relative)
            r.walked.push_back(tree.path(path));
        r.appended = { tree.path("CoreServices/Finder.app") };
        return r;
    }
    // The order is kept as collect() gives it, so the comparisons below check the sorting as well
    // as the selection.
    V names(const V& rootFolders, const std::string& excluding = "") const
    {
        V out;
        for (const auto& app : AppIndex::collect(excluding, SystemAppSources(roots(rootFolders), false)))
            out.push_back(app.name);
        return out;
    }

    test::BundleTree tree { "collect" };
};

TEST_F(CollectOnDisk, WalksBundlesLinksAndDepthAsOnTheDesktop)
{
    // Deep.app, two folders below the root, is the deepest one found; TooDeep.app, at three, is
    // not. A link to a bundle is listed under the link's own name, but a linked folder is not
    // entered, which leaves out InLinkedFolder and ends the loop. Dot names and names that are not
    // UTF-8 are dropped, while a plain file ending in .app is kept.
    tree.bundle("sys/Upper.APP", std::string("u"));
    tree.bundle("sys/a/Nested.app", std::string("n"), Format::binary);
    tree.bundle("sys/a/b/Deep.app", std::nullopt);
    tree.bundle("sys/a/b/c/TooDeep.app", std::nullopt);
    tree.bundle("elsewhere/Linked.app", std::nullopt);
    tree.bundle("elsewhere/InLinkedFolder.app", std::nullopt);
    tree.link("sys/Link.app", tree.path("elsewhere/Linked.app"));
    tree.link("sys/linked-folder", tree.path("elsewhere"));
    tree.link("sys/a/loop", tree.path("sys"));
    tree.file("sys/Plain.app", "not a bundle");
    tree.bundle("sys/.Hidden.app", std::nullopt);
    tree.bundle("sys/Bad\xff\xfe.app", std::nullopt);
    EXPECT_EQ(names({ "sys" }), (V { "Deep", "Link", "Nested", "Plain", "Upper" }));
}

TEST_F(CollectOnDisk, DuplicatesAcrossRootsAndTheFinder)
{
    tree.bundle("first/Notes.app", std::string("com.example.notes"), Format::binary);
    tree.bundle("second/Notes Old.app", std::string("com.example.notes"));
    tree.bundle("second/Other.app", std::string("com.example.other"), Format::xml, std::string("别的"));
    // Two bundles share an identifier and the earlier root wins, so "Notes Old" gives way here and
    // "Notes" does when the roots are swapped.
    EXPECT_EQ(names({ "first", "second" }), (V { "Notes", "Other" }));
    ::setenv("LC_ALL", "zh_CN.UTF-8", 1);
    ::setenv("LANGUAGE", "zh_CN", 1);
    // By bytes the Latin name would come first, so this order shows that names are sorted by the
    // rules of the locale.
    EXPECT_EQ(names({ "second", "first" }), (V { "别的", "Notes Old" }));
    tree.bundle("CoreServices/Finder.app", std::string("com.apple.finder"));
    EXPECT_EQ(names({ "first" }), (V { "Finder", "Notes" }));
}

TEST_F(CollectOnDisk, BadRootsAreSkipped)
{
    tree.file("file-root", "x");
    tree.bundle("good/A.app", std::nullopt);
    // The bad roots come first, so giving up at a failure would lose the good one.
    EXPECT_EQ(names({ "missing", "file-root", "good" }), (V { "A" }));
}

TEST_F(CollectOnDisk, ALockedFolderIsSkipped)
{
    tree.bundle("root/locked/Inside.app", std::nullopt);
    tree.bundle("root/Open.app", std::nullopt);
    // Root ignores permission bits, so the lock only means something without privileges. Access is
    // given back at the end so the folder can be emptied again.
    veyra::testing::runUnprivileged(tree.path(""), [&] {
        std::filesystem::permissions(tree.path("root/locked"), std::filesystem::perms::none);
        EXPECT_EQ(names({ "root" }), (V { "Open" }));
        std::filesystem::permissions(tree.path("root/locked"), std::filesystem::perms::owner_all);
    });
}

TEST_F(CollectOnDisk, TheRunningProgramIsExcludedByItsFolder)
{
    const auto exe = SystemAppSources::executablePath();
    ASSERT_FALSE(exe.empty());
    const SystemAppSources sources(roots({}), false);
    // The test program does not run from a bundle, so the folder holding it is taken instead.
    EXPECT_EQ(sources.ownBundlePath(), std::filesystem::path(exe).parent_path().string());
}

TEST(SystemRoots, StandardFoldersAroundTheHome)
{
    ::setenv("HOME", "/home/someone/", 1);
    // HOME ends in a slash here, and the joined path must not carry a double one.
    const auto roots = SystemAppSources::systemRoots();
    EXPECT_EQ(roots.walked, (V { "/Applications", "/home/someone/Applications", "/System/Applications" }));
    EXPECT_EQ(roots.appended, (V { "/System/Library/CoreServices/Finder.app" }));
}

} // namespace
