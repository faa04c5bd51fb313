#include "platform/desktop/instance_lock.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace veyra {
namespace {

using Outcome = InstanceLock::Outcome;

TEST(InstanceLockTest, OneHolderAtATimeAndTheLockGoesWithIt)
{
    testing::TempDir dir;
    const auto folder = dir / "veyra";
    auto first = std::make_unique<InstanceLock>(folder);
    ASSERT_EQ(first->tryTake(), Outcome::owner);
    EXPECT_EQ(first->holder(), static_cast<long>(::getpid()));
    struct stat info { };
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the folder is private";
    EXPECT_TRUE(std::filesystem::exists(folder / InstanceLock::socketName));

    InstanceLock second(folder);
    EXPECT_EQ(second.tryTake(), Outcome::unanswered);
    EXPECT_EQ(second.holder(), static_cast<long>(::getpid()));

    first.reset();
    EXPECT_FALSE(std::filesystem::exists(folder / InstanceLock::socketName));
    EXPECT_EQ(second.tryTake(), Outcome::owner) << "free again once the holder is gone";
}

TEST(InstanceLockTest, ALockThatCannotBeMadeLeavesTheProcessUnguarded)
{
    testing::TempDir dir;
    testing::writeText(dir / "file", "not a folder");
    InstanceLock lock(dir / "file" / "veyra");
    EXPECT_EQ(lock.start("show"), Outcome::unguarded);
}

TEST(InstanceLockTest, TheRuntimeFolderHoldsIt)
{
    ::setenv("XDG_RUNTIME_DIR", "/run/user/1234", 1);
    EXPECT_EQ(InstanceLock::defaultFolder(), std::filesystem::path("/run/user/1234/veyra"));
}

} // namespace
} // namespace veyra
