/*
 * Drives Hotkey's portal backend against a fake portal that answers on its own thread and bus
 * connection, so a blocking call from the test thread still gets its reply. Where a test needs the
 * portal, the PortalThread is built before the Hotkey, so the service name is already owned when
 * registerPortal runs and the Hotkey is destroyed first. What the client asked for is read back
 * through record(), a copy taken under the fake's lock.
 */
#include "platform/shell/hotkey.h"

#include "fake_shortcuts_portal.h"
#include "support/wait.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace veyra {
namespace {

TEST(HotkeyPortalTest, TheShortcutIsBoundAndItsActivationsToggle)
{
    testing::PortalThread portal;
    ASSERT_TRUE(portal.isRegistered());
    Hotkey hotkey;
    ASSERT_TRUE(hotkey.registerPortal(QDBusConnection::sessionBus()));
    EXPECT_EQ(hotkey.backend(), Hotkey::Backend::portal);
    // The fake stores the shortcuts only if BindShortcuts names the session it has just handed
    // out, so a filled list also proves that the session handle was used.
    VEYRA_WAIT_UNTIL(!portal.portal().record().shortcuts.isEmpty());
    const auto record = portal.portal().record();
    EXPECT_EQ(record.sessions, 1);
    EXPECT_EQ(hotkey.portalSession(), record.session);
    ASSERT_EQ(record.shortcuts.size(), 1);
    EXPECT_EQ(record.shortcuts[0].id, QString::fromLatin1(Hotkey::shortcutId));
    EXPECT_EQ(record.shortcuts[0].properties.value("preferred_trigger").toString(), "CTRL+ALT+space");
    EXPECT_FALSE(record.shortcuts[0].properties.value("description").toString().isEmpty());

    QSignalSpy presses(&hotkey, &Hotkey::pressed);
    portal.portal().activate(QString::fromLatin1(Hotkey::shortcutId));
    portal.portal().activate(QString::fromLatin1(Hotkey::shortcutId));
    VEYRA_WAIT_UNTIL(presses.count() == 2);
    // Another shortcut, or another session's, is not ours; the last activation marks the end.
    portal.portal().activate(QStringLiteral("something-else"));
    // The id is right here and only the session path differs, so nothing but a session check can
    // reject it.
    portal.portal().activate(
        QString::fromLatin1(Hotkey::shortcutId), QStringLiteral("/org/freedesktop/portal/x"));
    portal.portal().activate(QString::fromLatin1(Hotkey::shortcutId));
    // Waiting for at least 3 lets a wrongly accepted signal end the wait and fail the exact count
    // below.
    VEYRA_WAIT_UNTIL(presses.count() >= 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(presses.count(), 3);
}

TEST(HotkeyPortalTest, ACancelledSessionBindsNothing)
{
    testing::PortalThread portal;
    // Must be set before registerPortal: the fake reads it on its own thread, without the lock,
    // when CreateSession arrives.
    portal.portal().sessionResponse = 1;
    Hotkey hotkey;
    // The portal is there, so the key is registered; the user's refusal stays silent.
    ASSERT_TRUE(hotkey.registerPortal(QDBusConnection::sessionBus()));
    VEYRA_WAIT_UNTIL(portal.portal().record().sessions == 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(hotkey.portalSession().isEmpty());
    EXPECT_TRUE(portal.portal().record().shortcuts.isEmpty());
}

TEST(HotkeyPortalTest, WithoutThePortalTheKeyIsNotRegistered)
{
    Hotkey hotkey;
    EXPECT_FALSE(hotkey.registerPortal(QDBusConnection::sessionBus()));
    EXPECT_EQ(hotkey.backend(), Hotkey::Backend::none);
    // A connection name that was never opened yields a disconnected QDBusConnection, so this
    // covers having no bus, while the call above covers a bus without the portal.
    EXPECT_FALSE(hotkey.registerPortal(QDBusConnection(QStringLiteral("not-connected"))));
}

} // namespace
} // namespace veyra
