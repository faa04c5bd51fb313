/*
 * Checks the folder walk that finds app bundles, run against a fake file system. Each root is
 * listed in turn; a name with the app extension is recorded and not entered, and other visible
 * folders are searched down to a fixed depth. Paths are appended to the caller's list in the order
 * met, without sorting.
 */
#include "core/discovery/app_walk.h"

#include "fake_sources.h"

#include <gtest/gtest.h>

using namespace veyra;
using test::FakeLister;
using V = std::vector<std::string>;

namespace {
V walk(const FakeLister& lister, const V& roots = { "/Applications" })
{
    V found;
    AppWalk::walk(roots, lister, found);
    return found;
}
} // namespace

TEST(AppWalk, FindsBundlesUpToThreeLevelsDownDepthFirst)
{
    FakeLister fs;
    fs.add("/Applications/A.app");
    fs.add("/Applications/x/B.app");
    fs.add("/Applications/x/y/C.app");
    fs.add("/Applications/x/y/z/D.app");
    fs.add("/Applications/E.app");
    // C.app is three levels below the root and is found; D.app is four below and is not. x is
    // searched completely before E.app is reached.
    EXPECT_EQ(walk(fs),
        (V { "/Applications/A.app", "/Applications/x/B.app", "/Applications/x/y/C.app",
            "/Applications/E.app" }));
}

TEST(AppWalk, AnyKindWithTheExtensionIsFoundAndNeverEntered)
{
    FakeLister fs;
    fs.add("/Applications/Upper.APP");
    fs.add("/Applications/Upper.APP/Contents/Inner.app");
    fs.add("/Applications/File.app", EntryKind::other);
    fs.add("/Applications/Link.app", EntryKind::symbolicLink);
    fs.add("/Applications/Plain.txt", EntryKind::other);
    // The extension decides before the kind does, so a plain file and a link both count. Inner.app
    // is missing because a bundle is taken whole.
    EXPECT_EQ(
        walk(fs), (V { "/Applications/Upper.APP", "/Applications/File.app", "/Applications/Link.app" }));
}

TEST(AppWalk, LinkedFoldersAndHiddenEntriesAreSkipped)
{
    FakeLister fs;
    fs.add("/Applications/linked", EntryKind::symbolicLink);
    fs.add("/Applications/.hidden/A.app");
    fs.add("/Applications/.Hidden.app");
    fs.add("/Applications/Shown.app");
    // The leading dot rules out .Hidden.app in spite of its extension. A link without the
    // extension is not followed.
    EXPECT_EQ(walk(fs), (V { "/Applications/Shown.app" }));
}

TEST(AppWalk, AsksForTypesOnlyWhenTheListingDoesNotKnow)
{
    FakeLister fs;
    fs.add("/Applications", EntryKind::directory);
    fs.add("/Applications/A.app", EntryKind::directory, false);
    fs.add("/Applications/B.app", EntryKind::directory);
    fs.add("/Applications/sub", EntryKind::directory, false);
    fs.add("/Applications/sub/C.app", EntryKind::directory);
    fs.add("/Applications/file", EntryKind::other);
    // The listing leaves two kinds unknown. A.app is settled by its name without asking, but sub
    // must be asked about to learn whether it can be entered.
    EXPECT_EQ(walk(fs), (V { "/Applications/A.app", "/Applications/B.app", "/Applications/sub/C.app" }));
    EXPECT_EQ(fs.kindCalls, 1); // only "sub"
}

TEST(AppWalk, UnlistableFoldersAndBadNamesAreSkippedSilently)
{
    FakeLister fs;
    fs.add("/Applications/locked/A.app");
    fs.makeUnlistable("/Applications/locked");
    fs.add("/Applications/Bad\xff.app");
    fs.add("/Applications/Good.app");
    fs.add("/Applications/afile", EntryKind::other);
    // A missing root, a root that is a file, a locked folder and a name that is not UTF-8 each
    // yield nothing, and the walk carries on to what follows.
    EXPECT_EQ(
        walk(fs, { "/missing", "/Applications/afile", "/Applications" }), (V { "/Applications/Good.app" }));
}

TEST(AppWalk, RootsKeepTheirOrder)
{
    FakeLister fs;
    fs.add("/b/Z.app");
    fs.add("/a/A.app");
    // The order matters to the index, where the copy from the earlier root wins among equal
    // identifiers.
    EXPECT_EQ(walk(fs, { "/b", "/a" }), (V { "/b/Z.app", "/a/A.app" }));
}
