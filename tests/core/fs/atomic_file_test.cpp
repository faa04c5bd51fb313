/*
 * Checks that replacing a file either lands completely or leaves the old one as it was, with no
 * temporary left next to it. Most tests write through AtomicFile and then look at the contents,
 * the mode and the number of folder entries; failures come from a fault hook or from a really full
 * tmpfs. The rest cover reading with its three outcomes, keeping a copy of an unreadable file,
 * following symbolic links, and clearing up what an interrupted run left.
 */
#include "core/fs/atomic_file.h"

#include "support/fifo.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace veyra {
namespace {

using AtomicFile::Step;
using testing::readText;
using testing::writeText;

// Counts hidden names as well, which matters because the temporaries start with a dot. It doesn't
// descend into subfolders.
std::size_t entryCount(const std::filesystem::path& folder)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

class AtomicFileTest : public ::testing::Test {
protected:
    // The hook belongs to AtomicFile, not to the fixture, and some tests install one that refers
    // to their local variables. Clearing it here also works after a failed ASSERT and keeps it out
    // of the next test.
    void TearDown() override { AtomicFile::setFaultHook({}); }
    testing::TempDir dir;
};

TEST_F(AtomicFileTest, WritesAndReplacesWithPrivateMode)
{
    const auto target = dir / "state.json";
    ASSERT_TRUE(AtomicFile::write(target, "first"));
    // The second write takes the path where the target exists already; its different length would
    // show any remains of the first contents.
    ASSERT_TRUE(AtomicFile::write(target, std::string(300000, 'x')));
    EXPECT_EQ(readText(target), std::string(300000, 'x'));
    struct stat info { };
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask removes the file type bits, leaving the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(entryCount(dir.path()), 1u) << "no temporary file left behind";
}

TEST_F(AtomicFileTest, EachFailingStepKeepsThePreviousFileAndLeavesNoTemporary)
{
    const auto target = dir / "state.json";
    for (Step failing : { Step::createTemp, Step::write, Step::fsyncFile, Step::rename }) {
        writeText(target, "previous");
        // The hook is asked before each step: 0 lets it go ahead, an errno value makes it fail
        // with that error. A single step fails per round, and the file is set up afresh each time,
        // so that no round depends on the one before.
        AtomicFile::setFaultHook([failing](Step step) { return step == failing ? ENOSPC : 0; });
        EXPECT_FALSE(AtomicFile::write(target, "replacement")) << static_cast<int>(failing);
        EXPECT_EQ(readText(target), "previous") << static_cast<int>(failing);
        EXPECT_EQ(entryCount(dir.path()), 1u) << static_cast<int>(failing);
    }
}

TEST_F(AtomicFileTest, LargeContentsGoOutInRoundsAndAFailureMidwayLandsNothing)
{
    const auto target = dir / "state.json";
    const std::string big(1 << 20, 'y');
    int calls = 0;
    // The comma expression counts the call and still yields 0, so nothing fails. One MiB has to
    // take more than one write step, which the next part needs in order to fail between two of
    // them.
    AtomicFile::setFaultHook([&](Step step) { return step == Step::write ? (++calls, 0) : 0; });
    ASSERT_TRUE(AtomicFile::write(target, big));
    EXPECT_GT(calls, 1);
    EXPECT_EQ(readText(target), big);

    writeText(target, "previous");
    calls = 0;
    // The count goes up for write steps alone, because && skips it for the others. Two rounds go
    // through and the third fails with EIO, at a point where the temporary already holds part of
    // the data and has to be removed.
    AtomicFile::setFaultHook([&](Step step) { return step == Step::write && ++calls == 3 ? EIO : 0; });
    EXPECT_FALSE(AtomicFile::write(target, big));
    EXPECT_EQ(readText(target), "previous");
    EXPECT_EQ(entryCount(dir.path()), 1u);
}

TEST_F(AtomicFileTest, ReadDistinguishesMissingFromUnreadable)
{
    using Status = AtomicFile::ReadResult::Status;
    // Missing means that there is nothing to read, even when the parent folder is absent too. A
    // folder in the file's place, or a file over the limit, does exist and is reported as
    // unreadable, so a caller can tell the two apart.
    EXPECT_EQ(AtomicFile::read(dir / "absent").status, Status::missing);
    EXPECT_EQ(AtomicFile::read(dir / "absent" / "deeper").status, Status::missing);
    std::filesystem::create_directory(dir / "folder");
    EXPECT_EQ(AtomicFile::read(dir / "folder").status, Status::unreadable);
    writeText(dir / "big", std::string(100, 'z'));
    // The limit is inclusive: 100 bytes fail at 99 and pass at 100.
    EXPECT_EQ(AtomicFile::read(dir / "big", 99).status, Status::unreadable);
    auto ok = AtomicFile::read(dir / "big", 100);
    EXPECT_EQ(ok.status, Status::ok);
    EXPECT_EQ(ok.bytes, std::string(100, 'z'));
}

TEST_F(AtomicFileTest, KeepAsideKeepsOnlyTheNewestCopy)
{
    const auto target = dir / "layout.json";
    writeText(target, "old garbage");
    AtomicFile::keepAside(target);
    writeText(target, "newer garbage");
    AtomicFile::keepAside(target);
    EXPECT_EQ(readText(dir / "layout.json.unreadable"), "newer garbage");
    EXPECT_EQ(readText(target), "newer garbage") << "the original stays until it is replaced";
}

TEST_F(AtomicFileTest, WhatIsNoRegularFileIsUnreadableWithoutBlocking)
{
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here; a plain open would hang. /dev/null stands for devices, which would otherwise read
    // as an empty file.
    const auto fifo = dir / "fifo.json";
    ASSERT_TRUE(testing::makeFifo(fifo));
    std::filesystem::create_directory(dir / "folder.json");
    for (const auto& path : { fifo, dir / "folder.json", std::filesystem::path("/dev/null") }) {
        AtomicFile::ReadResult result;
        EXPECT_TRUE(testing::returnsWithoutBlocking([&] { result = AtomicFile::read(path); }, { fifo }))
            << path;
        EXPECT_EQ(result.status, AtomicFile::ReadResult::Status::unreadable) << path;
    }
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsMode)
{
    const auto target = dir / "layout.json";
    // Sets 0644 by chmod so that the umask has no say. It differs from the 0600 of a new file,
    // which shows that the mode was carried over.
    writeText(target, "old");
    ::chmod(target.c_str(), 0644);
    ASSERT_TRUE(AtomicFile::write(target, "new"));
    struct stat info { };
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(readText(target), "new");
}

// Dotfiles managers link the state files: the link stays, its target is replaced in its own folder.
TEST_F(AtomicFileTest, ALinkIsFollowedAndItsTargetReplacedInItsFolder)
{
    // The links are made in the data folder, and a relative target counts from there, not from the
    // working directory. With "chain", layout.json leads to middle.json and that to the dotfiles
    // folder, so both links have to be followed.
    struct LinkCase {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // link (in the data folder) -> target
        std::string target; // relative to the temporary folder
        bool targetExists;
    };
    const LinkCase cases[] = {
        { "absolute", { { "layout.json", "ABS:dotfiles/layout.json" } }, "dotfiles/layout.json", true },
        { "relative", { { "layout.json", "../dotfiles/layout.json" } }, "dotfiles/layout.json", true },
        { "chain", { { "layout.json", "middle.json" }, { "middle.json", "../dotfiles/layout.json" } },
            "dotfiles/layout.json", true },
        { "dangling", { { "layout.json", "../dotfiles/layout.json" } }, "dotfiles/layout.json", false },
    };
    for (const auto& c : cases) {
        testing::TempDir root;
        std::filesystem::create_directories(root / "data");
        std::filesystem::create_directories(root / "dotfiles");
        if (c.targetExists) {
            writeText(root / c.target, "old");
            ::chmod((root / c.target).c_str(), 0640);
        }
        for (const auto& [link, to] : c.links) {
            // The temporary root isn't known when the table is written, so "ABS:" marks a target
            // to be put below it: "ABS:dotfiles/layout.json" becomes the full path of that file.
            const std::string target = to.rfind("ABS:", 0) == 0 ? (root / to.substr(4)).string() : to;
            std::filesystem::create_symlink(target, root.path() / "data" / link);
        }
        const auto file = root / "data" / "layout.json";
        ASSERT_TRUE(AtomicFile::write(file, "new")) << c.name;
        EXPECT_TRUE(std::filesystem::is_symlink(file)) << c.name;
        EXPECT_EQ(readText(root / c.target), "new") << c.name;
        // The data folder may hold the links and nothing more: two entries for "chain", one for
        // the others.
        EXPECT_EQ(entryCount(root / "data"), c.links.size()) << c.name << ": no temporary file left";
        struct stat info { };
        ASSERT_EQ(::stat((root / c.target).c_str(), &info), 0);
        // An existing target keeps its 0640; the dangling link gets a new file with 0600.
        EXPECT_EQ(info.st_mode & 0777, c.targetExists ? 0640u : 0600u) << c.name;
    }
}

TEST_F(AtomicFileTest, KeepingALinkAsideKeepsItsTargetsBytes)
{
    writeText(dir / "real.json", "garbage");
    std::filesystem::create_symlink("real.json", dir / "layout.json");
    // The copy is placed beside the link's target and named after it, so callers have to use the
    // returned path instead of adding ".unreadable" to the name they passed in.
    const auto kept = AtomicFile::keepAside(dir / "layout.json");
    EXPECT_EQ(kept, dir / "real.json.unreadable");
    ASSERT_TRUE(AtomicFile::write(dir / "layout.json", "[]"));
    // The write replaces real.json by a new file. Had it overwritten the old one in place, a copy
    // that shares its data by hard link would have changed with it.
    EXPECT_EQ(readText(kept), "garbage");
    EXPECT_EQ(readText(dir / "layout.json"), "[]");
}

TEST_F(AtomicFileTest, StaleTemporariesOfTheFileAreRemoved)
{
    struct NameCase {
        const char* name;
        bool removed;
    };
    // A name goes when it is a dot, the file's name, another dot and exactly six letters or
    // digits. One character fewer or more, a hyphen, or another file's name keeps it.
    const NameCase cases[] = {
        { ".layout.json.a1B2c3", true },
        { ".layout.json.XXXXXX", true },
        { ".layout.json.a1B2c", false }, // not what mkostemp makes
        { ".layout.json.a1B2c3d", false },
        { ".layout.json.a1-2c3", false },
        { ".recents.json.a1B2c3", false }, // another file's
        { "layout.json.a1B2c3", false },
        { "layout.json.unreadable", false },
        { "layout.json", false },
    };
    for (const auto& c : cases)
        writeText(dir / c.name, "x");
    // "folder" has six letters, so this name fits the pattern; it has to stay because it is a
    // directory.
    std::filesystem::create_directory(dir / ".layout.json.folder");
    AtomicFile::removeStaleTemporaries(dir / "layout.json");
    for (const auto& c : cases)
        EXPECT_EQ(!std::filesystem::exists(dir / c.name), c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(dir / ".layout.json.folder"));
}

// keepAside() killed between its link and its rename leaves "<name>.unreadable.new"; a start takes it
// away only while it is a second name of the file or of its copy.
TEST_F(AtomicFileTest, AStagedCopyGoesOnlyWhileItNamesTheFileOrItsCopy)
{
    struct StagingCase {
        const char* name;
        const char* twin; // the file the staged name is a hard link of; none: a file of its own
        bool removed;
    };
    const StagingCase cases[] = {
        { "of the file", "layout.json", true },
        { "of the copy", "layout.json.unreadable", true },
        { "a file of its own", nullptr, false },
        { "of another file", "notes.txt", false },
    };
    const auto staging = dir / "layout.json.unreadable.new";
    for (const auto& c : cases) {
        // Each file holds its own name as text, so the checks below can tell that removing the
        // staged name left the other two files intact.
        for (const char* name : { "layout.json", "layout.json.unreadable", "notes.txt" })
            writeText(dir / name, name);
        // A staged name that survived the previous round has to go first: create_hard_link()
        // throws when the new name exists.
        std::filesystem::remove(staging);
        if (c.twin)
            std::filesystem::create_hard_link(dir / c.twin, staging);
        else
            writeText(staging, "mine");
        AtomicFile::removeStaleTemporaries(dir / "layout.json");
        EXPECT_EQ(!std::filesystem::exists(staging), c.removed) << c.name;
        EXPECT_EQ(readText(dir / "layout.json"), "layout.json") << c.name;
        EXPECT_EQ(readText(dir / "layout.json.unreadable"), "layout.json.unreadable") << c.name;
    }
}

// A real full disk: a 64 KiB tmpfs in a private mount namespace (needs root; skipped otherwise).
TEST_F(AtomicFileTest, FullDiskKeepsThePreviousFile)
{
    // Marking every mount private after unshare() keeps the tmpfs mounted below from spreading to
    // the rest of the system.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "cannot make a private mount namespace here";
    const auto mountPoint = dir / "small";
    std::filesystem::create_directory(mountPoint);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";

    const auto target = mountPoint / "layout.json";
    ASSERT_TRUE(AtomicFile::write(target, std::string(20000, 'a')));
    // The 20,000 bytes fit into 64 KiB, the 200,000 don't, so the kernel itself refuses the write
    // partway, without the hook. The tmpfs is unmounted at the end because the temporary folder
    // can't be deleted while something is mounted in it.
    EXPECT_FALSE(AtomicFile::write(target, std::string(200000, 'b')));
    EXPECT_EQ(readText(target), std::string(20000, 'a'));
    EXPECT_EQ(entryCount(mountPoint), 1u);
    ::umount(mountPoint.c_str());
}

} // namespace
} // namespace veyra
