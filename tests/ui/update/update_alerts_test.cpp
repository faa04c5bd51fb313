/*
 * Checks the update alerts in their two forms: run() blocks in a modal loop until it is answered,
 * while inform() and show() return with the box still up. For run() the answer has to be arranged
 * beforehand with whenShown(); for the others the test finds the box itself and clicks it. An
 * answer is 1000 plus the button's position from the left.
 */
#include "ui/update/update_alerts.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "support/wait.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace veyra {
namespace {

// Runs `answer` on the message box once it is up, from inside its modal loop.
void whenShown(std::function<void(QMessageBox*)> answer)
{
    // On the heap because it has to outlive this function; it deletes itself once it has found the
    // box.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The box may not be up yet, so this tick does nothing and the next one, 10 ms later,
        // looks again.
        if (!box || !box->isVisible())
            return;
        // Stopped before the answer runs, so no later tick can answer twice. deleteLater() keeps
        // the timer and the captured `answer` alive until this call is over.
        poll->stop();
        poll->deleteLater();
        answer(box);
    });
    poll->start(10);
}

// The message box on screen that says `text`, shown without a modal loop; null when there is none.
QMessageBox* shownBox(const QString& text)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && b->text() == text)
            return b;
    return nullptr;
}

// The box's push buttons, left to right as they are laid out.
std::vector<QPushButton*> buttonsInOrder(QMessageBox* box)
{
    // findChildren() doesn't promise the order on screen, so the buttons are sorted by their
    // global x, which compares well even across different parents.
    auto list = box->findChildren<QPushButton*>();
    std::vector<QPushButton*> buttons(list.begin(), list.end());
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    return buttons;
}

TEST(UpdateAlertsTest, ButtonsInOrderAnswerTheirPosition)
{
    const UpdateAlert alert { "发现新版本 2.0", "当前版本 1.0。", { "下载并安装", "打开产品页", "稍后" } };
    for (int pressed = 0; pressed < 3; ++pressed) {
        QStringList seen;
        QString message, informative;
        // Capturing locals by reference works because run() doesn't return until the box is
        // answered.
        whenShown([&](QMessageBox* box) {
            message = box->text();
            informative = box->informativeText();
            const auto buttons = buttonsInOrder(box);
            for (auto* b : buttons)
                seen << b->text();
            buttons.at(std::size_t(pressed))->click();
        });
        // Pressing the third button, position 2, must give 1002.
        EXPECT_EQ(UpdateAlerts::run(alert), 1000 + pressed);
        EXPECT_EQ(seen, (QStringList { "下载并安装", "打开产品页", "稍后" }));
        EXPECT_EQ(message, "发现新版本 2.0");
        EXPECT_EQ(informative, "当前版本 1.0。");
    }
}

TEST(UpdateAlertsTest, EscapeAnswersTheLastButtonAndReturnTheFirst)
{
    const UpdateAlert alert { "发现新版本 2.0", "", { "打开产品页", "稍后" } };
    whenShown([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(UpdateAlerts::run(alert), 1001);
    whenShown([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    EXPECT_EQ(UpdateAlerts::run(alert), 1000);
}

// "正在下载…" and the like: up without waiting, named for assistive tools, closed by Enter, and given way
// to by the next one.
TEST(UpdateAlertsTest, AnInformingAlertDoesNotWait)
{
    // A QPointer turns null when the box is deleted, which is how the waits below notice that it
    // has gone.
    QPointer<QMessageBox> first
        = UpdateAlerts::inform({ "正在下载 2.0…", "下载完成后会替换应用程序并重新打开。", { "后台进行" } });
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(first->accessibleName(), "正在下载 2.0…");
    EXPECT_EQ(first->accessibleDescription(), "下载完成后会替换应用程序并重新打开。");
    ASSERT_TRUE(first->defaultButton());
    EXPECT_EQ(first->defaultButton()->text(), "后台进行");

    // Given no buttons, the alert must still offer "好". Showing it also makes the first box go
    // away, which may take a moment, hence the wait.
    QPointer<QMessageBox> second = UpdateAlerts::inform({ "更新", "下载失败：下载超时", {} });
    VEYRA_WAIT_UNTIL(!first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->defaultButton()->text(), "好");
    second->activateWindow();
    QTest::keyClick(second.data(), Qt::Key_Return);
    VEYRA_WAIT_UNTIL(!second);
}

TEST(UpdateAlertsTest, ShownAlertsReturnWhileUpAndAnswerLater)
{
    const UpdateAlert alert { "发现新版本 2.0", "", { "下载并安装", "稍后" } };
    // Empty until the callback runs, so "not answered yet" can't be mistaken for an answer.
    std::optional<int> heard;
    UpdateAlerts::show(alert, [&](int response) { heard = response; });
    EXPECT_FALSE(heard);
    QMessageBox* box = shownBox("发现新版本 2.0");
    ASSERT_NE(box, nullptr);
    buttonsInOrder(box).at(1)->click();
    // Checked without a wait, so the callback must run within the click.
    EXPECT_EQ(heard, std::optional<int>(1001));
}

TEST(UpdateAlertsTest, DragIntoApplicationsThenReveal)
{
    std::vector<std::string> steps;
    // show() is handed in as the way to present the alert, so the call returns at once and neither
    // callback has run yet.
    UpdateAlerts::askToDragIntoApplications(
        "/home/u/Downloads/Veyra.app", UpdateAlerts::show,
        [&](const std::string& path) { steps.push_back("reveal " + path); },
        [&] { steps.push_back("then"); });
    EXPECT_TRUE(steps.empty()) << "returns while the alert is up";
    QMessageBox* box = shownBox("先拖到“应用程序”");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->informativeText(),
        "把 Veyra 移到主文件夹里的“Applications”文件夹（~/Applications，没有就新建一个），再从那里打开。");
    const auto buttons = buttonsInOrder(box);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->text(), "好");
    buttons[0]->click();
    // The click must reveal the given path first and continue after that, once each.
    EXPECT_EQ(steps, (std::vector<std::string> { "reveal /home/u/Downloads/Veyra.app", "then" }));
}

} // namespace
} // namespace veyra
