#include "platform/cleanup/bundle_removal_watch.h"

#include "support/temp_dir.h"
#include "support/wait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace veyra {
namespace {

namespace fs = std::filesystem;

// Waits on the event loop; false when the condition did not come true in time.
[[nodiscard]] bool waitFor(const std::function<bool()>& condition, int ms = testing::waitTimeoutMs)
{
    return QTest::qWaitFor(condition, ms);
}

// A second inotify watch on the same folder: once it has seen an event, the watch under test has been
// handed the same event in the same pass of the event loop.
class Probe {
public:
    explicit Probe(const fs::path& path)
        : fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(fd, path.c_str(), IN_DELETE_SELF | IN_MOVE_SELF);
        notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] {
            std::array<char, 4096> buffer {};
            while (::read(fd, buffer.data(), buffer.size()) > 0)
                ++seen;
        });
    }
    ~Probe()
    {
        notifier.reset();
        ::close(fd);
    }
    // Waits until the probe saw something, then lets the loop deliver the same to everyone else.
    [[nodiscard]] bool settle()
    {
        const bool any = waitFor([this] { return seen > 0; });
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return any;
    }
    int seen = 0;

private:
    int fd;
    std::unique_ptr<QSocketNotifier> notifier;
};

class BundleRemovalWatchTest : public ::testing::Test {
protected:
    BundleRemovalWatchTest()
    {
        testing::writeText(bundle / "Contents" / "MacOS" / "veyra", "#!/bin/sh\n");
        fs::create_directories(trash);
    }
    BundleRemovalWatch& watch()
    {
        if (!current) {
            current = std::make_unique<BundleRemovalWatch>(bundle.string(), [this] { ++removals; });
            current->start();
        }
        return *current;
    }

    testing::TempDir dir;
    fs::path bundle = dir / "Applications" / "Veyra.app";
    fs::path trash = dir / "Trash" / "files";
    int removals = 0;
    std::unique_ptr<BundleRemovalWatch> current;
};

TEST_F(BundleRemovalWatchTest, FiresOnceWhenTheBundleIsMovedToTheTrashOrDeleted)
{
    const std::vector<std::pair<const char*, std::function<void(const fs::path&, const fs::path&)>>>
        removals_ {
            { "move to the Trash",
                [](const fs::path& b, const fs::path& t) { fs::rename(b, t / "Veyra.app"); } },
            { "deletion", [](const fs::path& b, const fs::path&) { fs::remove_all(b); } },
        };
    for (const auto& [what, remove] : removals_) {
        SCOPED_TRACE(what);
        current.reset();
        removals = 0;
        fs::remove_all(trash / "Veyra.app");
        testing::writeText(bundle / "Contents" / "MacOS" / "veyra", "#!/bin/sh\n");
        ASSERT_TRUE(watch().isWatching());
        remove(bundle, trash);
        ASSERT_TRUE(waitFor([this] { return removals > 0; })) << "the removal was not noticed";
        EXPECT_FALSE(watch().isWatching());
        // Nothing fires twice, even when the path is used and emptied again.
        testing::writeText(bundle / "x", "");
        fs::remove_all(bundle);
        QCoreApplication::processEvents();
        EXPECT_EQ(removals, 1);
    }
}

TEST_F(BundleRemovalWatchTest, ASwapThatLeavesThePathOccupiedFiresNothingAndWatchesTheNewCopy)
{
    ASSERT_TRUE(watch().isWatching());
    const fs::path fresh = dir / "Applications" / ".Veyra.app.new";
    testing::writeText(fresh / "Contents" / "MacOS" / "veyra", "#!/bin/sh\nnew\n");
    {
        // The old copy moves aside and the new one takes its place, as an update's swap does; then the
        // old copy is removed.
        Probe probe(bundle);
        ASSERT_EQ(::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, bundle.c_str(), RENAME_EXCHANGE), 0);
        fs::remove_all(fresh);
        ASSERT_TRUE(probe.settle());
    }
    EXPECT_EQ(removals, 0);
    EXPECT_TRUE(watch().isWatching());

    // A rename away and back, seen only once the path is occupied again.
    {
        Probe probe(bundle);
        fs::rename(bundle, dir / "Applications" / "Veyra-old.app");
        fs::rename(dir / "Applications" / "Veyra-old.app", bundle);
        ASSERT_TRUE(probe.settle());
    }
    EXPECT_EQ(removals, 0);

    // The copy now at the path is the one watched: trashing it quits.
    fs::rename(bundle, trash / "Veyra.app");
    ASSERT_TRUE(waitFor([this] { return removals == 1; })) << "the new copy was not watched";
}

TEST_F(BundleRemovalWatchTest, NoBundleMeansNoWatch)
{
    for (const std::string& path : { std::string(), (dir / "Missing.app").string() }) {
        BundleRemovalWatch missing(path, [this] { ++removals; });
        missing.start();
        EXPECT_FALSE(missing.isWatching()) << path;
    }
    EXPECT_EQ(removals, 0);
}

} // namespace
} // namespace veyra
