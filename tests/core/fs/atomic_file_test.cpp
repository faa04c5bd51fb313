#include "core/fs/atomic_file.h"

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

std::size_t entryCount(const std::filesystem::path& folder)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

class AtomicFileTest : public ::testing::Test {
protected:
    void TearDown() override { AtomicFile::setFaultHook({}); }
    testing::TempDir dir;
};

TEST_F(AtomicFileTest, WritesAndReplacesWithPrivateMode)
{
    const auto target = dir / "state.json";
    ASSERT_TRUE(AtomicFile::write(target, "first"));
    ASSERT_TRUE(AtomicFile::write(target, std::string(300000, 'x')));
    EXPECT_EQ(readText(target), std::string(300000, 'x'));
    struct stat info { };
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(entryCount(dir.path()), 1u) << "no temporary file left behind";
}

TEST_F(AtomicFileTest, EachFailingStepKeepsThePreviousFileAndLeavesNoTemporary)
{
    const auto target = dir / "state.json";
    for (Step failing : { Step::createTemp, Step::write, Step::fsyncFile, Step::rename }) {
        writeText(target, "previous");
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
    AtomicFile::setFaultHook([&](Step step) { return step == Step::write ? (++calls, 0) : 0; });
    ASSERT_TRUE(AtomicFile::write(target, big));
    EXPECT_GT(calls, 1);
    EXPECT_EQ(readText(target), big);

    writeText(target, "previous");
    calls = 0;
    AtomicFile::setFaultHook([&](Step step) { return step == Step::write && ++calls == 3 ? EIO : 0; });
    EXPECT_FALSE(AtomicFile::write(target, big));
    EXPECT_EQ(readText(target), "previous");
    EXPECT_EQ(entryCount(dir.path()), 1u);
}

TEST_F(AtomicFileTest, ReadDistinguishesMissingFromUnreadable)
{
    using Status = AtomicFile::ReadResult::Status;
    EXPECT_EQ(AtomicFile::read(dir / "absent").status, Status::missing);
    EXPECT_EQ(AtomicFile::read(dir / "absent" / "deeper").status, Status::missing);
    std::filesystem::create_directory(dir / "folder");
    EXPECT_EQ(AtomicFile::read(dir / "folder").status, Status::unreadable);
    writeText(dir / "big", std::string(100, 'z'));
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

// A real full disk: a 64 KiB tmpfs in a private mount namespace (needs root; skipped otherwise).
TEST_F(AtomicFileTest, FullDiskKeepsThePreviousFile)
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "cannot make a private mount namespace here";
    const auto mountPoint = dir / "small";
    std::filesystem::create_directory(mountPoint);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";

    const auto target = mountPoint / "layout.json";
    ASSERT_TRUE(AtomicFile::write(target, std::string(20000, 'a')));
    EXPECT_FALSE(AtomicFile::write(target, std::string(200000, 'b')));
    EXPECT_EQ(readText(target), std::string(20000, 'a'));
    EXPECT_EQ(entryCount(mountPoint), 1u);
    ::umount(mountPoint.c_str());
}

} // namespace
} // namespace veyra
