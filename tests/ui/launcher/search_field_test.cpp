/*
 * Drives a LumoraSearchField with key and mouse events and checks what its owner hears through
 * onTextChange and onCommand. The fixture records both and lets a test choose whether the owner
 * uses a key. Other tests check focus, the theme's colours and the painted shape.
 */
#include "ui/launcher/lumora_search_field.h"
#include "ui/launcher/theme_colors.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

namespace veyra {
namespace {

struct SearchFieldTest : ::testing::Test {
    LumoraSearchField field;
    std::vector<QString> changes;
    std::vector<int> commands;
    bool useCommands = true;

    SearchFieldTest()
    {
        field.resize(240, 38);
        field.onTextChange = [this](const QString& t) { changes.push_back(t); };
        // The return value tells the field whether the owner used the key. On false the line edit
        // handles it as usual.
        field.onCommand = [this](QKeyEvent* e) {
            commands.push_back(e->key());
            return useCommands;
        };
        field.show();
        field.activateWindow();
        // A widget has keyboard focus only in an active window, so focus() comes after this wait.
        // EXPECT is used because ASSERT returns from the function, which a constructor does not
        // allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&field));
        field.focus();
    }
};

TEST_F(SearchFieldTest, PlaceholderAndClearButton)
{
    EXPECT_EQ(field.lineEdit()->placeholderText(), QString::fromUtf8("搜索应用"));
    EXPECT_EQ(field.clearButton()->accessibleName(), QString::fromUtf8("清除"));
    EXPECT_FALSE(field.clearButton()->isVisible());
    QTest::keyClicks(field.lineEdit(), "wei");
    EXPECT_TRUE(field.clearButton()->isVisible());
    QTest::mouseClick(field.clearButton(), Qt::LeftButton);
    EXPECT_EQ(field.text(), QString());
    EXPECT_FALSE(field.clearButton()->isVisible());
    // Clearing by the button is reported like any other edit, so the owner learns that the query
    // is gone.
    EXPECT_EQ(changes.back(), QString());
}

TEST_F(SearchFieldTest, EveryChangeReachesTheOwner)
{
    QTest::keyClicks(field.lineEdit(), "ab");
    field.setText(QString::fromUtf8("微信"));
    // setText() reports once, with the final text and no empty step between the old and the new.
    const std::vector<QString> expected { "a", "ab", QString::fromUtf8("微信") };
    EXPECT_EQ(changes, expected);
}

TEST_F(SearchFieldTest, SteeringKeysGoToTheOwner)
{
    const std::vector<int> expected { Qt::Key_Down, Qt::Key_Up, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Right,
        Qt::Key_PageDown, Qt::Key_PageUp };
    for (int key : expected)
        QTest::keyClick(field.lineEdit(), Qt::Key(key));
    EXPECT_EQ(commands, expected);
    // A letter reaches the owner as a text change and must not be offered as a command too.
    QTest::keyClick(field.lineEdit(), Qt::Key_A);
    EXPECT_EQ(commands.size(), expected.size()) << "typing is not a command";
}

TEST_F(SearchFieldTest, UndoKeysUndoTheArrangementOnlyWhileTheFieldIsEmpty)
{
    QTest::keyClick(field.lineEdit(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(field.lineEdit(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // key() leaves out the modifiers, so both presses are recorded as Z. An owner has to read the
    // event's modifiers to tell them apart.
    EXPECT_EQ(commands, (std::vector<int> { Qt::Key_Z, Qt::Key_Z }));

    commands.clear();
    QTest::keyClicks(field.lineEdit(), "wx");
    QTest::keyClick(field.lineEdit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(commands.empty()) << "typed text is undone in the field";
    // One undo takes back both typed letters, as the line edit joins them into one step.
    EXPECT_EQ(field.text(), QString());
}

TEST_F(SearchFieldTest, UnusedArrowsMoveTheInsertionPoint)
{
    field.setText("abc");
    field.focus();
    useCommands = false;
    QTest::keyClick(field.lineEdit(), Qt::Key_Left);
    // setText() leaves the cursor at the end, 3, so an arrow the owner does not use moves it to 2.
    // Once the owner uses the key, it stays at 2.
    EXPECT_EQ(field.lineEdit()->cursorPosition(), 2);
    useCommands = true;
    QTest::keyClick(field.lineEdit(), Qt::Key_Left);
    EXPECT_EQ(field.lineEdit()->cursorPosition(), 2);
}

TEST_F(SearchFieldTest, FocusInsertingAppendsTheFirstCharacter)
{
    field.setText("we");
    // The cursor is put at the start on purpose: inserting there would give "iwe", so focus() has
    // to go to the end first.
    field.lineEdit()->setCursorPosition(0);
    field.focus(QString("i"));
    EXPECT_EQ(field.text(), QString("wei"));
    EXPECT_TRUE(field.lineEdit()->hasFocus());
    EXPECT_EQ(field.lineEdit()->cursorPosition(), 3);
    field.focus(std::nullopt);
    EXPECT_EQ(field.text(), QString("wei"));
}

TEST_F(SearchFieldTest, TakesTheThemesColours)
{
    // The second round shows that a new theme replaces the colours of the one before.
    for (bool dark : { true, false }) {
        const Theme theme { dark };
        field.applyTheme(theme);
        const QPalette p = field.lineEdit()->palette();
        EXPECT_EQ(p.color(QPalette::Text), toQColor(theme.searchText()));
        EXPECT_EQ(p.color(QPalette::PlaceholderText), toQColor(theme.secondaryLabel()));
    }
    EXPECT_TRUE(field.lineEdit()->testAttribute(Qt::WA_InputMethodEnabled));
}

TEST_F(SearchFieldTest, DrawsAPillWithRoundEnds)
{
    field.applyTheme(Theme { false });
    QImage image(field.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    field.render(&image);
    // With ends of radius 19, half the height, (1, 1) is about 25 from the centre of the round end
    // at (19, 19), so nothing may be painted there.
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << "corner outside the round end";
    EXPECT_GT(qAlpha(image.pixel(120, 19)), 0) << "the pill's fill";
}

} // namespace
} // namespace veyra
