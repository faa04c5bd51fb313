#include "platform/desktop/single_instance.h"

#include <QtDBus/QDBusConnection>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace veyra {
namespace {

// A second process, as far as the bus can tell: its own connection, on its own thread.
SingleInstance::Role startElsewhere(SingleInstance::Request request)
{
    std::atomic<int> role { -1 };
    std::thread other([&] {
        const QString name = QStringLiteral("second-process");
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        {
            SingleInstance second(nullptr, name);
            role = int(second.start(request));
        }
        QDBusConnection::disconnectFromBus(name);
    });
    // The first process serves the request on this thread meanwhile.
    EXPECT_TRUE(QTest::qWaitFor([&] { return role.load() >= 0; }, 10000));
    other.join();
    return SingleInstance::Role(role.load());
}

TEST(SingleInstanceTest, SecondProcessHandsItsRequestToTheFirst)
{
    SingleInstance first;
    int shows = 0, toggles = 0;
    first.onShow = [&] { ++shows; };
    first.onToggle = [&] { ++toggles; };
    ASSERT_EQ(first.start(SingleInstance::Request::show), SingleInstance::Role::primary);

    EXPECT_EQ(startElsewhere(SingleInstance::Request::show), SingleInstance::Role::handedOver);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(startElsewhere(SingleInstance::Request::toggle), SingleInstance::Role::handedOver);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(shows, 1);
}

TEST(SingleInstanceTest, NameIsFreeAgainWhenTheFirstEnds)
{
    {
        SingleInstance first;
        ASSERT_EQ(first.start(SingleInstance::Request::show), SingleInstance::Role::primary);
    }
    EXPECT_EQ(startElsewhere(SingleInstance::Request::show), SingleInstance::Role::primary);
}

TEST(SingleInstanceTest, WithoutABusTheProgramRunsAlone)
{
    SingleInstance lone(nullptr, QStringLiteral("never-connected"));
    EXPECT_EQ(lone.start(SingleInstance::Request::show), SingleInstance::Role::alone);
}

} // namespace
} // namespace veyra
