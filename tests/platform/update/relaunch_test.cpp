/*
 * Shows that the running process has to give up its name on the session bus and its lock before
 * the updated copy starts, and which executable a bundle path leads to. The old side lives on the
 * test's thread, and a thread with its own bus connection plays the new one. One test releases
 * first and sees the new side become primary; another keeps both and sees it hand over. A session
 * bus must be reachable.
 */
#include "platform/update/update_relaunch.h"

#include "platform/desktop/instance_lock.h"
#include "platform/desktop/single_instance.h"
#include "support/temp_dir.h"
#include "update_fixtures.h"

#include <QtDBus/QDBusConnection>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace veyra {
namespace {

using namespace veyra::testing;

// The new copy, as far as the bus can tell: its own connection, on its own thread.
SingleInstance::Role startNewCopy()
{
    // -1 means no answer yet; the wait below ends once the other thread has stored a role.
    std::atomic<int> role { -1 };
    std::thread other([&] {
        const QString name = QStringLiteral("new-copy");
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        {
            // The inner scope destroys the instance before its connection is dropped by name.
            SingleInstance second(nullptr, name);
            role = int(second.start(SingleInstance::Request::show));
        }
        QDBusConnection::disconnectFromBus(name);
    });
    // This process answers a hand-over meanwhile, if the name were still its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return role.load() >= 0; }, 10000));
    other.join();
    return SingleInstance::Role(role.load());
}

TEST(UpdateRelaunchTest, TheNewCopyBecomesTheRunningVeyra)
{
    TempDir dir;
    makeBundle(dir / "Veyra.app", "2.0");
    SingleInstance running;
    InstanceLock runningLock(dir / "run");
    int shows = 0;
    running.onShow = [&] { ++shows; };
    ASSERT_EQ(running.start(SingleInstance::Request::show), SingleInstance::Role::primary);
    ASSERT_EQ(runningLock.tryTake(), InstanceLock::Outcome::owner);

    std::vector<std::string> steps;
    // Both start at values the checks below reject, so a starter that is never called fails the
    // test.
    SingleInstance::Role newRole = SingleInstance::Role::alone;
    InstanceLock::Outcome newLock = InstanceLock::Outcome::unsafe;
    const auto giveUp = [&] {
        steps.push_back("give up");
        running.release();
        runningLock.release();
    };
    EXPECT_TRUE(UpdateRelaunch::relaunch(giveUp, (dir / "Veyra.app").string(), [&](const std::string& exe) {
        steps.push_back("start " + exe);
        newRole = startNewCopy();
        // Tried while relaunch is still running, so getting the lock proves it was already free
        // when the new program started.
        InstanceLock theirs(dir / "run");
        newLock = theirs.tryTake();
        return true;
    }));
    EXPECT_EQ(steps,
        (std::vector<std::string> {
            "give up", "start " + (dir / "Veyra.app/Contents/MacOS/veyra").string() }));
    EXPECT_EQ(newRole, SingleInstance::Role::primary);
    EXPECT_EQ(newLock, InstanceLock::Outcome::owner);
    EXPECT_EQ(shows, 0); // nothing was handed back to the old process
    EXPECT_EQ(running.role(), SingleInstance::Role::alone);
}

TEST(UpdateRelaunchTest, WithoutGivingUpTheNewCopyWouldHandOver)
{
    // The fault this guards against: the name and the lock still held, the new copy hands over and exits.
    TempDir dir;
    SingleInstance running;
    InstanceLock runningLock(dir / "run");
    ASSERT_EQ(running.start(SingleInstance::Request::show), SingleInstance::Role::primary);
    ASSERT_EQ(runningLock.tryTake(), InstanceLock::Outcome::owner);
    EXPECT_EQ(startNewCopy(), SingleInstance::Role::handedOver);
    InstanceLock theirs(dir / "run");
    EXPECT_NE(theirs.tryTake(), InstanceLock::Outcome::owner);
}

TEST(UpdateRelaunchTest, ExecutableFromTheInfoPlist)
{
    TempDir dir;
    writeText(dir / "A.app/Contents/Info.plist",
        "<plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>run</string></dict></plist>");
    // Joined to Contents/MacOS, this name would lead to B.app/x, outside that folder, so the
    // expected path falls back to veyra.
    writeText(dir / "B.app/Contents/Info.plist",
        "<plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>../../x</string></dict></plist>");
    EXPECT_EQ(
        UpdateRelaunch::executableOf((dir / "A.app").string()), (dir / "A.app/Contents/MacOS/run").string());
    EXPECT_EQ(UpdateRelaunch::executableOf((dir / "B.app").string()),
        (dir / "B.app/Contents/MacOS/veyra").string());
    // There is no C.app at all: the default name also covers a missing Info.plist.
    EXPECT_EQ(UpdateRelaunch::executableOf((dir / "C.app").string()),
        (dir / "C.app/Contents/MacOS/veyra").string());
}

} // namespace
} // namespace veyra
