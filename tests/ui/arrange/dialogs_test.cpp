/*
 * Drives the rename, trash, uninstall, failure and menu dialogs the way a user would and checks
 * their texts, buttons and answers. A test first arms a polling timer with whenShown, then asks
 * its question, which puts the window up and returns; the wait that follows spins the event loop,
 * where the timer finds the window and clicks or types the answer. The arming has to come first,
 * because the waiting call does not come back until the answer has arrived or the time is up. The
 * lambdas write what they saw into locals of the test, which are compared after the wait.
 */
#include "ui/grid/arrange_dialogs.h"

#include "support/wait.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

using namespace veyra;

namespace {

// Runs `answer` on the modal dialog (or popup menu) once it is up, from inside its event loop. A window
// of another kind than `Dialog` fails the test and is closed.
template <class Dialog = QWidget> void whenShown(std::function<void(std::type_identity_t<Dialog>*)> answer)
{
    // Has no parent and outlives this call: it keeps ticking until a window is found and then
    // deletes itself.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        // A QMenu is a popup and not a modal window, so the tile menu is found by the second
        // lookup.
        QWidget* up = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                        : QApplication::activePopupWidget();
        // On early ticks the window may not be up yet; returning leaves the timer running, so the
        // next look comes about 10 ms later.
        if (!up || !up->isVisible())
            return;
        // Stopped before the answer is given, because answering may run the event loop again and a
        // further tick would answer twice. The deletion is deferred, since this code runs inside
        // the timer's own signal.
        poll->stop();
        poll->deleteLater();
        auto* dialog = qobject_cast<Dialog*>(up);
        if (!dialog) {
            ADD_FAILURE() << "not the expected dialog";
            up->close();
            return;
        }
        answer(dialog);
    });
    poll->start(10);
}

// The texts are sorted by code unit, so the expected lists do not depend on where the buttons sit:
// 卸 (U+5378) comes before 取 (U+53D6), which comes before 好 (U+597D) and 移 (U+79FB).
QStringList buttonTexts(QWidget* dialog)
{
    QStringList texts;
    for (auto* button : dialog->findChildren<QPushButton*>())
        texts << button->text();
    texts.sort();
    return texts;
}

// The text must match exactly; the result is null when no button carries it.
QPushButton* buttonNamed(QWidget* dialog, const QString& text)
{
    for (auto* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Asks `question` and runs the event loop until it is answered; the question must return before that
// (it only shows its dialog or menu). Absent answers and timeouts both fail the test.
template <class Answer>
std::optional<Answer> answerOfImpl(
    const std::function<void(std::function<void(const std::optional<Answer>&)>)>& question)
{
    // Kept apart from the answer because a cancelled rename or menu answers with nullopt, which
    // would look the same as no answer yet.
    bool answered = false;
    std::optional<Answer> answer;
    question([&](const std::optional<Answer>& a) {
        answered = true;
        answer = a;
    });
    // Checked before the wait below processes any event, so a question that blocks in an event
    // loop of its own until it is answered fails here.
    EXPECT_FALSE(answered) << "returns while the question is up";
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, ::veyra::testing::waitTimeoutMs));
    return answer;
}

// The overloads bind the question's arguments and leave the callback open, which is the shape
// answerOfImpl takes. Text and yes/no questions both take one string, so the callback type in the
// question's signature decides between them.
std::optional<QString> answerOf(
    const std::function<void(const QString&, ArrangeDialogs::TextAnswer)>& question, const QString& current)
{
    return answerOfImpl<QString>([&](ArrangeDialogs::TextAnswer answer) { question(current, answer); });
}

std::optional<std::size_t> answerOf(
    const std::function<void(const std::vector<TileMenuItem>&, QPoint, ArrangeDialogs::MenuAnswer)>& question,
    const std::vector<TileMenuItem>& items, QPoint global)
{
    return answerOfImpl<std::size_t>(
        [&](ArrangeDialogs::MenuAnswer answer) { question(items, global, answer); });
}

std::optional<bool> answerOf(
    const std::function<void(const QString&, std::function<void(bool)>)>& question, const QString& name)
{
    // A yes/no question always answers with a plain bool; wrapping it in an optional lets it share
    // the wait. A nullopt from this overload therefore means that the time ran out.
    return answerOfImpl<bool>([&](std::function<void(const std::optional<bool>&)> answer) {
        question(name, [answer](bool yes) { answer(yes); });
    });
}

class DialogsTest : public ::testing::Test {
protected:
    // Declared before the dialogs, which are built from its address; members are destroyed in
    // reverse order, so the parent is still there when they go.
    QWidget parent;
    ArrangeDialogs dialogs = ArrangeDialogs::standard(&parent);
};

TEST_F(DialogsTest, TheRenameDialogOffersTheNameAndReturnsTheAnswer)
{
    QString title;
    QStringList buttons;
    QString shown;
    // Everything is read before the click, because the click ends the dialog.
    whenShown<QInputDialog>([&](QInputDialog* input) {
        title = input->windowTitle();
        buttons = buttonTexts(input);
        shown = input->textValue();
        // Replaces the offered name, so the answer "Games" shows that the edited text is returned
        // and not the one passed in.
        input->setTextValue(QStringLiteral("Games"));
        QTest::mouseClick(buttonNamed(input, QStringLiteral("好")), Qt::LeftButton);
    });
    EXPECT_EQ(answerOf(dialogs.askFolderName, QStringLiteral("Work")), QStringLiteral("Games"));
    EXPECT_EQ(title, "重命名文件夹");
    EXPECT_EQ(buttons, (QStringList { "取消", "好" }));
    EXPECT_EQ(shown, "Work");

    // Cancel must give no answer at all, which a caller can tell from accepting the unchanged
    // "Work".
    whenShown(
        [&](QWidget* up) { QTest::mouseClick(buttonNamed(up, QStringLiteral("取消")), Qt::LeftButton); });
    EXPECT_EQ(answerOf(dialogs.askFolderName, QStringLiteral("Work")), std::nullopt);
}

// The first round presses Return without choosing a button, so an answer of false shows that
// Cancel is the default; the second clicks the confirming button and expects true.
TEST_F(DialogsTest, TheTrashQuestionHasTheTextsAndDefaultsToCancel)
{
    QString text, informative;
    QStringList buttons;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        informative = box->informativeText();
        buttons = buttonTexts(box);
        QTest::keyClick(box, Qt::Key_Return); // the default button
    });
    EXPECT_EQ(answerOf(dialogs.confirmTrash, QStringLiteral("Mail")), std::optional<bool>(false));
    EXPECT_EQ(text, "“Mail”移到废纸篓吗？");
    EXPECT_EQ(informative, "应用会从这台电脑上移到废纸篓。");
    EXPECT_EQ(buttons, (QStringList { "取消", "移到废纸篓" }));

    whenShown([&](QWidget* up) {
        QTest::mouseClick(buttonNamed(up, QStringLiteral("移到废纸篓")), Qt::LeftButton);
    });
    EXPECT_EQ(answerOf(dialogs.confirmTrash, QStringLiteral("Mail")), std::optional<bool>(true));
}

TEST_F(DialogsTest, TheFailureAlertsNameTheAppAndTheReasonAndReturnWhileUp)
{
    // `fail` puts up one alert and takes the callback to run when it is closed; the two texts are
    // what that alert must show.
    struct Case {
        std::function<void(std::function<void()>)> fail;
        const char* text;
        const char* informative;
    };
    const Case cases[] = {
        { [&](auto closed) {
             dialogs.trashFailed(QStringLiteral("Mail"), QStringLiteral("permission denied"), closed);
         },
            "无法将“Mail”移到废纸篓。", "permission denied" },
        { [&](auto closed) {
             dialogs.uninstallFailed(QStringLiteral("Maps"), QStringLiteral("error: Not authorized"), closed);
         },
            "无法卸载“Maps”。", "error: Not authorized" },
    };
    for (const auto& c : cases) {
        QString text, informative;
        bool closed = false;
        // Armed again for each case, as one timer answers just one window.
        whenShown<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            informative = box->informativeText();
            QTest::mouseClick(buttonNamed(box, QStringLiteral("好")), Qt::LeftButton);
        });
        // An alert has nothing to answer, so a flag set by its closing callback takes the place of
        // answerOf.
        c.fail([&] { closed = true; });
        EXPECT_FALSE(closed) << "returns while the alert is up";
        VEYRA_WAIT_UNTIL(closed);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(informative, c.informative);
    }
}

TEST_F(DialogsTest, TheUninstallQuestionNamesTheAppAndDefaultsToCancel)
{
    QString text, informative;
    QStringList buttons;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        informative = box->informativeText();
        buttons = buttonTexts(box);
        QTest::keyClick(box, Qt::Key_Return); // the default button
    });
    EXPECT_EQ(answerOf(dialogs.confirmUninstall, QStringLiteral("Maps")), std::optional<bool>(false));
    EXPECT_EQ(text, "卸载“Maps”吗？");
    EXPECT_EQ(informative, "应用会从这台电脑上卸载。");
    EXPECT_EQ(buttons, (QStringList { "卸载", "取消" })); // sorted

    whenShown(
        [&](QWidget* up) { QTest::mouseClick(buttonNamed(up, QStringLiteral("卸载")), Qt::LeftButton); });
    EXPECT_EQ(answerOf(dialogs.confirmUninstall, QStringLiteral("Maps")), std::optional<bool>(true));
}

TEST_F(DialogsTest, TheMenuShowsTheItemsAndReportsTheChoice)
{
    // The separator counts as an entry, so choosing the last item must report 2 and not 1.
    const std::vector<TileMenuItem> items {
        { "打开", TileMenuAction::open, "app:/A.app" },
        { "", TileMenuAction::separator, "" },
        { "不在 Veyra 里显示", TileMenuAction::hide, "/A.app" },
    };
    QStringList titles;
    int separators = 0;
    whenShown<QMenu>([&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            separators += action->isSeparator();
            if (!action->isSeparator())
                titles << action->text();
        }
        // Down to the first item, over the separator to the last, and choose it.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    parent.show();
    EXPECT_EQ(answerOf(dialogs.popUpMenu, items, parent.mapToGlobal(QPoint(10, 10))),
        std::optional<std::size_t>(2));
    EXPECT_EQ(titles, (QStringList { "打开", "不在 Veyra 里显示" }));
    EXPECT_EQ(separators, 1);

    // Escape closes the menu without a choice, which is reported as nullopt and so differs from
    // choosing index 0.
    whenShown([](QWidget* up) { QTest::keyClick(up, Qt::Key_Escape); });
    EXPECT_EQ(answerOf(dialogs.popUpMenu, items, parent.mapToGlobal(QPoint(10, 10))), std::nullopt);
}

} // namespace
