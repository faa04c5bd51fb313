/*
 * Checks the lowest layer of discovery against a real file system: listing a folder's entries with
 * their types, and asking for the type of one path. Links are reported as links in both, so the
 * caller decides whether to follow them. Failure is an ordinary answer, false from list() and
 * "missing" from kindAt().
 */
#include "platform/discovery/posix_directory_lister.h"

#include "support/bundle_tree.h"

#include <gtest/gtest.h>

#include <map>

using namespace veyra;

namespace {

TEST(PosixDirectoryLister, ReportsTypesFromTheListing)
{
    test::BundleTree tree("lister");
    tree.folder("root/dir");
    tree.file("root/file", "x");
    tree.file("root/.hidden", "x");
    tree.link("root/link", tree.path("root/dir"));
    PosixDirectoryLister lister;
    std::vector<DirectoryEntry> entries;
    ASSERT_TRUE(lister.list(tree.path("root"), entries));
    std::map<std::string, EntryKind> kinds;
    // A folder is read in no fixed order, so the entries go into a map before comparing. The
    // comparison is exact, so "." and ".." must not be reported.
    for (const auto& e : entries)
        kinds[e.name] = e.kind;
    // Entries the file system cannot type come back unknown; the ones here all report a type.
    EXPECT_EQ(kinds,
        (std::map<std::string, EntryKind> { { ".hidden", EntryKind::other }, { "dir", EntryKind::directory },
            { "file", EntryKind::other }, { "link", EntryKind::symbolicLink } }));
}

TEST(PosixDirectoryLister, KindAtDoesNotFollowLinks)
{
    test::BundleTree tree("lister-kind");
    tree.folder("dir");
    tree.file("file", "x");
    tree.link("link", tree.path("dir"));
    PosixDirectoryLister lister;
    EXPECT_EQ(lister.kindAt(tree.path("dir")), EntryKind::directory);
    EXPECT_EQ(lister.kindAt(tree.path("file")), EntryKind::other);
    EXPECT_EQ(lister.kindAt(tree.path("link")), EntryKind::symbolicLink);
    EXPECT_EQ(lister.kindAt(tree.path("missing")), EntryKind::missing);
    // A path that runs through a regular file counts as missing, the same as a name that is not
    // there.
    EXPECT_EQ(lister.kindAt(tree.path("file/below")), EntryKind::missing);
}

TEST(PosixDirectoryLister, WhatIsNoFolderCannotBeListed)
{
    test::BundleTree tree("lister-bad");
    tree.file("file", "x");
    PosixDirectoryLister lister;
    std::vector<DirectoryEntry> entries;
    EXPECT_FALSE(lister.list(tree.path("file"), entries));
    EXPECT_FALSE(lister.list(tree.path("missing"), entries));
    // A failed listing must leave nothing behind in the caller's vector.
    EXPECT_TRUE(entries.empty());
}

} // namespace
