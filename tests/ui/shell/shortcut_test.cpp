/*
 * Sends keys and right clicks to a launcher's widgets and checks which of them ShortcutHandler
 * takes and which pass on. Its onQuit and onMenu callbacks only record here, in quits and menus,
 * while KeyCounter counts what still arrives at a widget. makeHandler() comes first, then showing
 * the launcher; several tests hide it again, because the same key may then have to behave
 * differently.
 */
#include "shell_fixture.h"
#include "ui/grid/tile_arranger.h"
#include "ui/launcher/lumora_search_field.h"
#include "ui/shell/shortcut_handler.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSystemTrayIcon>

namespace veyra {
namespace {

class ShortcutTest : public testing::ShellFixture {
protected:
    // Destroyed before the fixture's launcher, on which it is built.
    std::unique_ptr<ShortcutHandler> shortcuts;
    std::vector<QPoint> menus;

    void makeHandler()
    {
        make();
        // Fills the grid with the fixture's seven apps; the right-click test needs a tile to aim
        // at.
        rescanAndWait();
        shortcuts = std::make_unique<ShortcutHandler>(*launcher);
        shortcuts->onQuit = [this] { ++quits; };
        shortcuts->onMenu = [this](QPoint at) { menus.push_back(at); };
    }
    QLineEdit* field() { return launcher->search().findChild<QLineEdit*>(); }

    void showActive()
    {
        showAndWait();
        launcher->window().activateWindow();
        // Focus checks mean something only in an active window, so activation is awaited and not
        // assumed.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&launcher->window()));
        VEYRA_WAIT_UNTIL(!launcher->grid().isLoadingIcons());
    }
};

// Counts the presses of one key that reach a widget.
struct KeyCounter : QObject {
    Qt::Key key;
    int count = 0;
    explicit KeyCounter(Qt::Key k)
        : key(k)
    {
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // A press that is swallowed before it gets to the watched widget is not counted, which is
        // how the tests tell taken keys from passed ones.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == key)
            ++count;
        // False lets the event go on, so counting does not change what the widget receives.
        return false;
    }
};

TEST_F(ShortcutTest, CtrlQQuitsAndCtrlAltQPassesThrough)
{
    makeHandler();
    showActive();
    KeyCounter reached(Qt::Key_Q);
    field()->installEventFilter(&reached);
    // Ctrl+Alt+Q, Ctrl+Shift+Q and a plain q reach the field; only Ctrl+Q quits, and goes no further.
    QTest::keyClick(field(), Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(field(), Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(field(), Qt::Key_Q);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(reached.count, 3);
    QTest::keyClick(field(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
    // Still the three presses from before: the one that quit did not arrive at the field.
    EXPECT_EQ(reached.count, 3);
    // Also with the launcher hidden, wherever the program has the keyboard.
    launcher->hide();
    QWidget other;
    other.show();
    QTest::keyClick(&other, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 2);
}

TEST_F(ShortcutTest, CtrlFFocusesTheSearchOfAShowingLauncher)
{
    makeHandler();
    showActive();
    launcher->grid().setFocus();
    // Without this check the test could pass with the focus having been in the field all along.
    ASSERT_FALSE(field()->hasFocus());
    QTest::keyClick(&launcher->grid(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_TRUE(launcher->search().text().isEmpty()) << "the key is swallowed, not typed";

    // Hidden: the key passes on to whoever has it.
    launcher->hide();
    QLineEdit other;
    other.show();
    KeyCounter reached(Qt::Key_F);
    other.installEventFilter(&reached);
    QTest::keyClick(&other, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(reached.count, 1);
}

TEST_F(ShortcutTest, TheMenuKeyAndARightClickOnEmptySpaceOpenTheStatusMenu)
{
    makeHandler();
    showActive();
    QTest::keyClick(field(), Qt::Key_Menu);
    ASSERT_EQ(menus.size(), 1u);
    // A key press has no pointer position, so the point is only required to lie within the window.
    EXPECT_TRUE(launcher->window().geometry().contains(menus[0]));

    GridView& grid = launcher->grid();
    const QPoint empty(grid.viewport()->width() - 5, grid.viewport()->height() - 5);
    // Five pixels in from the lower right corner is expected to be empty; the assertion stops the
    // test if the layout puts a tile there.
    ASSERT_FALSE(grid.tileKeyAt(QPointF(empty)));
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, empty);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[1], grid.viewport()->mapToGlobal(empty));

    // A tile keeps its own menu; the search field keeps its editing menu.
    std::optional<std::string> tileMenu;
    // Stands in for the tile's menu, so none opens and waits for a choice. The null answer means
    // that nothing was chosen.
    grid.arranger().dialogs.popUpMenu
        = [&](const std::vector<TileMenuItem>& items, QPoint, ArrangeDialogs::MenuAnswer answer) {
              tileMenu = items.empty() ? "" : items.front().title;
              answer(std::nullopt);
          };
    const auto key = grid.currentTiles().front().key;
    std::optional<QPoint> onTile;
    // The tile's place depends on the layout, so the viewport is searched in steps of 4 pixels
    // until a point belongs to the first tile; both loops stop at the first hit.
    for (int y = 0; y < grid.viewport()->height() && !onTile; y += 4)
        for (int x = 0; x < grid.viewport()->width() && !onTile; x += 4)
            if (grid.tileKeyAt(QPointF(x, y)) == key)
                onTile = QPoint(x, y);
    ASSERT_TRUE(onTile);
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, *onTile);
    EXPECT_EQ(menus.size(), 2u);
    EXPECT_TRUE(tileMenu);
    QTest::mousePress(field(), Qt::RightButton);
    EXPECT_EQ(menus.size(), 2u);

    // A hidden launcher opens nothing.
    launcher->hide();
    // The key is sent straight to the field even though its window is hidden, so the handler has
    // to check for that itself.
    QTest::keyClick(field(), Qt::Key_Menu);
    EXPECT_EQ(menus.size(), 2u);
}

TEST_F(ShortcutTest, WithoutATrayTheLauncherMenuHasEverySetting)
{
    makeHandler();
    // Offscreen there is no tray host at all: the launcher's own menu is the way in.
    EXPECT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    std::optional<QStringList> titles;
    shortcuts->onMenu = [&](QPoint at) {
        // Queued, so the menu opens after the key press has been handled. The point is captured by
        // value because the parameter is gone by then.
        QMetaObject::invokeMethod(
            qApp,
            [&, at] {
                QMenu menu;
                actions->populate(menu);
                // Set up before exec(), which blocks: the timer fires in the menu's own loop,
                // reads the titles and closes the menu so that exec() returns.
                QTimer::singleShot(0, &menu, [&] {
                    QStringList t;
                    for (QAction* a : menu.actions())
                        if (!a->isSeparator())
                            t << a->text();
                    titles = t;
                    QAction* display = find(menu, { "显示" });
                    ASSERT_NE(display, nullptr);
                    menu.close();
                });
                menu.exec(at);
            },
            Qt::QueuedConnection);
    };
    showAndWait();
    QTest::keyClick(field(), Qt::Key_Menu);
    VEYRA_WAIT_UNTIL(titles.has_value());
    // The top level in its order, without separators; the titles inside submenus are not part of
    // this list.
    EXPECT_EQ(*titles,
        (QStringList { "打开 Veyra（Ctrl+Alt+空格）", "刷新应用", "恢复上一次的排列", "显示", "系统",
            "已隐藏的应用", "帮助", "退出" }));
}

} // namespace
} // namespace veyra
