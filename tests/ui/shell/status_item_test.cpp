/*
 * Checks that the tray icon toggles the launcher on a plain click, that its menu is refreshed just
 * before it opens, and that the icon can be told apart from the panel behind it. The tray signals
 * are emitted by hand, since no tray host is there to send them. The icon test needs no launcher:
 * it paints the resource and reads pixels back.
 */
#include "shell_fixture.h"
#include "ui/shell/status_item.h"

#include <QtGui/QPainter>
#include <QtWidgets/QSystemTrayIcon>

namespace veyra {
namespace {

class StatusItemTest : public testing::ShellFixture { };

TEST_F(StatusItemTest, ALeftClickTogglesAndTheMenuIsBuiltWhenItOpens)
{
    make();
    StatusItem item(*actions);
    int toggles = 0;
    item.onToggle = [&] { ++toggles; };
    EXPECT_EQ(item.icon().toolTip(), "Veyra（Ctrl+Alt+空格）");
    EXPECT_FALSE(item.icon().icon().isNull());
    EXPECT_EQ(item.icon().contextMenu(), &item.menu());
    Q_EMIT item.icon().activated(QSystemTrayIcon::Trigger);
    // Context is the request for the menu and must not toggle, so two activations give one toggle.
    Q_EMIT item.icon().activated(QSystemTrayIcon::Context);
    EXPECT_EQ(toggles, 1);
    // No tray host offscreen: installing answers so, and nothing else changes.
    EXPECT_FALSE(item.install());

    EXPECT_FALSE(find(item.menu(), { "系统", "开机时启动" })->isChecked());
    // Changed behind the menu's back; the tick must follow once aboutToShow fires.
    ASSERT_TRUE(loginItem.setEnabled(true));
    Q_EMIT item.menu().aboutToShow();
    EXPECT_TRUE(find(item.menu(), { "系统", "开机时启动" })->isChecked());
}

// Luminance of a colour, 0 to 1.
double luminance(QColor c)
{
    // The weights add up to 1, so white gives 1 and black 0.
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

TEST_F(StatusItemTest, TheTrayIconReadsOnLightAndDarkPanels)
{
    const QIcon icon(QStringLiteral(":/veyra/tray-icon.svg"));
    ASSERT_FALSE(icon.isNull());
    for (const int size : { 16, 22, 32 }) {
        for (const QColor panel :
            { QColor(Qt::white), QColor(0xee, 0xee, 0xee), QColor(0x20, 0x20, 0x20), QColor(Qt::black) }) {
            // Filled with the panel colour first, so transparent parts of the icon show the panel.
            QImage image(size, size, QImage::Format_ARGB32);
            image.fill(panel);
            QPainter p(&image);
            icon.paint(&p, QRect(0, 0, size, size));
            p.end();
            // The plate stands apart from the panel, and the mark on it stands apart from the plate.
            const QColor plate = image.pixelColor(size * 4 / 32, size / 2);
            const QColor mark = image.pixelColor(size * 10 / 32, size * 10 / 32);
            EXPECT_GT(std::abs(luminance(plate) - luminance(panel)), 0.2)
                << size << " " << panel.name().toStdString();
            EXPECT_GT(std::abs(luminance(mark) - luminance(plate)), 0.3)
                << size << " " << panel.name().toStdString();
        }
    }
    EXPECT_FALSE(QIcon(QStringLiteral(":/veyra/veyra.svg")).isNull());
}

} // namespace
} // namespace veyra
