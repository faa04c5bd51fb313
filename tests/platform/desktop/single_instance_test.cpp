#include "platform/desktop/single_instance.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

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

// A call of `method` from another process's connection, while the first process serves it here.
QDBusMessage callElsewhere(const QString& method, const QVariantList& arguments)
{
    QDBusMessage reply;
    std::atomic<bool> done { false };
    std::thread other([&] {
        const QString name = QStringLiteral("calling-process");
        {
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
            QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("local.qol.vorela"),
                QString::fromLatin1(SingleInstance::objectPath),
                QString::fromLatin1(SingleInstance::interfaceName), method);
            call.setArguments(arguments);
            reply = bus.call(call);
        }
        QDBusConnection::disconnectFromBus(name);
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
    other.join();
    return reply;
}

// A stopped first process, woken after the second had given up, carried out what the second had
// reported as not done. A request read after its deadline is dropped (and answered false); the methods
// without a deadline, an older Veyra's, are carried out whenever they are read.
TEST(SingleInstanceTest, ARequestReadAfterItsDeadlineIsDropped)
{
    using Action = HandOverRequest::Action;
    const std::int64_t readAt = 5'000'000'000;
    SingleInstance first;
    first.now = [&] { return HandOverRequest::fromWire(readAt); };
    std::vector<Action> carried;
    first.onShow = [&] { carried.push_back(Action::show); };
    first.onToggle = [&] { carried.push_back(Action::toggle); };
    ASSERT_EQ(first.start(SingleInstance::Request::show), SingleInstance::Role::primary);

    struct CallCase {
        const char* method;
        std::optional<std::int64_t> deadline;
        std::optional<Action> carriedOut;
    };
    const CallCase cases[] = {
        { "ToggleBefore", readAt - 1, std::nullopt },
        { "ShowBefore", 1000, std::nullopt },
        { "ToggleBefore", readAt, Action::toggle },
        { "ShowBefore", readAt + 1, Action::show },
        { "Toggle", std::nullopt, Action::toggle },
        { "Show", std::nullopt, Action::show },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + (c.deadline ? " " + std::to_string(*c.deadline) : ""));
        carried.clear();
        QVariantList arguments;
        if (c.deadline)
            arguments << QVariant::fromValue(qlonglong(*c.deadline));
        const QDBusMessage reply = callElsewhere(QString::fromLatin1(c.method), arguments);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        if (c.deadline) {
            EXPECT_EQ(reply.arguments().value(0).toBool(), c.carriedOut.has_value())
                << "answers whether it did";
        }
        EXPECT_EQ(carried, c.carriedOut ? std::vector<Action> { *c.carriedOut } : std::vector<Action> {});
    }

    // A second process hears that its request came too late, and does not count it as handed over.
    first.now = [] { return HandOverRequest::Clock::now() + std::chrono::hours(1); };
    carried.clear();
    EXPECT_EQ(startElsewhere(SingleInstance::Request::toggle), SingleInstance::Role::alone);
    EXPECT_TRUE(carried.empty());
}

} // namespace
} // namespace veyra
