/*
 * Checks how the dark or light setting is worked out, first from the number a settings portal
 * reports and otherwise from the application's palette. A fake portal on the session bus supplies
 * the number, and the tests run the event loop until each value or change has arrived.
 */
#include "fake_portal.h"
#include "platform/desktop/desktop_appearance.h"
#include "support/wait.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace veyra {
namespace {

TEST(DesktopAppearanceTest, ColorSchemeValues)
{
    EXPECT_EQ(DesktopAppearance::fromColorScheme(1), true);
    EXPECT_EQ(DesktopAppearance::fromColorScheme(2), false);
    EXPECT_EQ(DesktopAppearance::fromColorScheme(0), std::nullopt);
    EXPECT_EQ(DesktopAppearance::fromColorScheme(7), std::nullopt);
}

TEST(DesktopAppearanceTest, ReadsThePortalAndFollowsItsChanges)
{
    testing::FakePortal portal(1);
    DesktopAppearance appearance;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return appearance.portalPrefersDark().has_value(); }, ::veyra::testing::waitTimeoutMs));
    EXPECT_TRUE(appearance.isDark());

    // Attached only after the first value has arrived, so the first recorded signal belongs to the
    // change to 2 and carries false.
    QSignalSpy changed(&appearance, &DesktopAppearance::changed);
    portal.change(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty(); }, ::veyra::testing::waitTimeoutMs));
    EXPECT_FALSE(changed.first().first().toBool());
    EXPECT_FALSE(appearance.isDark());

    // No preference: the palette decides, which is light offscreen.
    portal.change(0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !appearance.portalPrefersDark().has_value(); }, ::veyra::testing::waitTimeoutMs));
    EXPECT_EQ(appearance.isDark(), DesktopAppearance::paletteIsDark());
}

TEST(DesktopAppearanceTest, WithoutAPortalThePaletteDecides)
{
    DesktopAppearance appearance;
    // The portal call fails at once when nobody owns the name; give it the event loop to do so.
    QTest::qWait(0);
    // An empty portal value, rather than false, is what lets the palette decide.
    EXPECT_FALSE(appearance.portalPrefersDark().has_value());
    EXPECT_EQ(appearance.isDark(), DesktopAppearance::paletteIsDark());

    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QSignalSpy changed(&appearance, &DesktopAppearance::changed);
    QGuiApplication::setPalette(dark);
    EXPECT_TRUE(DesktopAppearance::paletteIsDark());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty(); }, ::veyra::testing::waitTimeoutMs));
    EXPECT_TRUE(appearance.isDark());
    // The palette belongs to the whole application, so the dark one must not stay behind for tests
    // that run later in this process.
    QGuiApplication::setPalette(QPalette());
}

} // namespace
} // namespace veyra
