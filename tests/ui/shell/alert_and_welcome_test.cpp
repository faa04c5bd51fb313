/*
 * Exercises the alerts and the welcome around a launcher, on the fixture's in-memory settings and
 * temporary folders. A test that needs a certain button fills answers, starts an alert and lets
 * the event loop deliver the queued press; seen, finished and the launcher's visibility then tell
 * what happened. The fixture's onShown hook answers alerts by itself, so a test that replaces the
 * hook has to see to the answer on its own. make() creates the launcher and installs the alert
 * hooks, so it comes first and replacements are set after it.
 */
#include "core/shell/shell_texts.h"
#include "core/state/preferences.h"
#include "shell_fixture.h"
#include "ui/launcher/root_view.h"
#include "ui/shell/welcome_step.h"

#include <QtCore/QPointer>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>

namespace veyra {
namespace {

class AlertTest : public testing::ShellFixture { };

TEST_F(AlertTest, AnAlertIsCentredAboveTheLauncherAndAnswersItsButton)
{
    make();
    showAndWait();
    QRect frame;
    bool presenting = false;
    // The geometry and the presenting flag are taken while the dialog is up, because run() returns
    // only after the answer.
    alerts.onShown = [&](QDialog& dialog) {
        frame = dialog.frameGeometry();
        presenting = alerts.isPresenting();
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(dialog.isVisible());
        // answer() picks by the number of alerts seen: this is the first, so it takes answers[0].
        // The press it queues is delivered once the alert's event loop runs.
        answers = { "第二" };
        answer(dialog);
    };
    auto box = AlertRunner::alert("标题", "说明", { "第一", "第二", "第三" });
    // Answers count from firstButton in the order the titles were given, so the second of three is
    // firstButton + 1.
    EXPECT_EQ(alerts.run(*box), AlertRunner::firstButton + 1);
    EXPECT_TRUE(presenting);
    EXPECT_FALSE(alerts.isPresenting());
    EXPECT_EQ(finished, 1) << "the taskbar state is applied again";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Within the rounding of a frame's centre.
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 3);
    EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 3);
    EXPECT_TRUE(launcher->isShowing()) << "a click on the alert leaves the launcher";
}

TEST_F(AlertTest, AClickOutsideTheAlertHidesTheLauncherAndGoesNoFurther)
{
    make();
    showAndWait();
    int backgroundClicks = 0;
    launcher->grid().onBackgroundClick = [&] { ++backgroundClicks; };
    alerts.onShown = [&](QDialog& dialog) {
        // Queued, so that the click comes from the loop running under the alert and not from
        // inside onShown. With the dialog as context, the call is dropped if the dialog goes
        // first.
        QMetaObject::invokeMethod(
            &dialog,
            [&] {
                // The fixture's onClickOutside hides the launcher. The click itself must not reach
                // the grid, which the count of background clicks checks after the run.
                QTest::mouseClick(launcher->grid().viewport(), Qt::LeftButton, {}, QPoint(5, 5));
                EXPECT_FALSE(launcher->isShowing());
                EXPECT_TRUE(dialog.isVisible()) << "the alert stays";
                dialog.reject();
            },
            Qt::QueuedConnection);
    };
    auto box = AlertRunner::alert("标题", "说明", { "好" });
    alerts.run(*box);
    EXPECT_EQ(backgroundClicks, 0);
    EXPECT_FALSE(launcher->window().isVisible());
    // After the alert clicks reach the launcher again.
    showAndWait();
    // The same point as before, now with no alert up: the click that was held back then is counted
    // this time.
    QTest::mouseClick(launcher->grid().viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(backgroundClicks, 1);
}

TEST_F(AlertTest, EscapeAnswersTheLastButton)
{
    make();
    // This hook takes the place of answer(), so no button is pressed and the result comes from
    // Escape alone.
    alerts.onShown = [](QDialog& dialog) {
        QMetaObject::invokeMethod(
            &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); }, Qt::QueuedConnection);
    };
    auto box = AlertRunner::alert("标题", "说明", { "开启", "以后" });
    // With two buttons the last has index 1, hence firstButton + 1.
    EXPECT_EQ(alerts.run(*box), AlertRunner::firstButton + 1);
}

// The updater's question: shown without an event loop of its own, answered through the callback.
TEST_F(AlertTest, AnOpenedAlertReturnsAtOnceAndAnswersLater)
{
    make();
    // A QPointer turns null when its dialog is deleted, which lets the test wait for the deletion
    // without touching a dead object.
    QPointer<QDialog> shown;
    alerts.onShown = [&](QDialog& dialog) { shown = &dialog; };
    std::vector<int> responses;
    alerts.open(AlertRunner::alert("发现新版本 2.0", "说明", { "下载并安装", "打开产品页", "稍后" }),
        [&](int r) { responses.push_back(r); });
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(alerts.isPresenting());
    EXPECT_TRUE(responses.empty()) << "open() does not wait for the answer";
    // Alerts do not nest: a second one waits for its turn.
    std::vector<int> second;
    alerts.open(AlertRunner::alert("又一个", "", { "好" }), [&](int r) { second.push_back(r); });
    // Its second button answers 1001, as run() would.
    auto* box = qobject_cast<QMessageBox*>(shown.data());
    ASSERT_TRUE(box);
    // Kept apart from shown, because onShown points shown at the second alert as soon as that one
    // appears.
    const QPointer<QDialog> first = shown;
    // The button is looked up by its text, so the test does not depend on the order in which
    // buttons() lists them.
    for (auto* button : box->buttons()) {
        if (button->text() == "打开产品页")
            button->click();
    }
    // No event loop runs between the click and this check, so the callback has to be called within
    // the click itself.
    EXPECT_EQ(responses, std::vector<int> { AlertRunner::firstButton + 1 });
    EXPECT_EQ(finished, 1);
    VEYRA_WAIT_UNTIL(!first);

    // Then the waiting one is up; Enter answers its default button.
    VEYRA_WAIT_UNTIL(alerts.isPresenting() && shown);
    EXPECT_EQ(qobject_cast<QMessageBox*>(shown.data())->text(), "又一个");
    EXPECT_TRUE(second.empty());
    QTest::keyClick(shown.data(), Qt::Key_Return);
    EXPECT_EQ(second, std::vector<int> { AlertRunner::firstButton });
    EXPECT_FALSE(alerts.isPresenting());
}

TEST_F(AlertTest, AnAlertOpenedWhileAnotherIsUpWaitsForIt)
{
    make();
    // One answer for each alert in the order they appear: the first takes answers[0], the one that
    // waited takes answers[1].
    answers = { "第二", "好" };
    std::vector<int> heard;
    alerts.open(AlertRunner::alert("一", "", { "第一", "第二" }), [&](int a) { heard.push_back(a); });
    alerts.open(AlertRunner::alert("二", "", { "好" }), [&](int a) { heard.push_back(a); });
    EXPECT_EQ(seen.size(), 1u) << "one alert at a time";
    // The wait ends when it finds no alert presenting. Two alerts are expected right after it, so
    // it must not find a gap between the first and the one in the queue.
    waitForAlerts();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, "二");
    EXPECT_EQ(heard, (std::vector<int> { AlertRunner::firstButton + 1, AlertRunner::firstButton }));
    EXPECT_EQ(finished, 2);
}

class WelcomeTest : public testing::ShellFixture {
protected:
    // As a member of the derived class it is destroyed before the fixture's launcher, alerts and
    // login item, from which it is built.
    std::unique_ptr<WelcomeStep> welcome;
    void makeWelcome()
    {
        // The launcher pointer is null until make() has run, and the next line dereferences it.
        make();
        welcome = std::make_unique<WelcomeStep>(*launcher, alerts, loginItem);
    }

    // The hot key, three times, while the welcome is up: the launcher shows, hides and shows again,
    // each time all the way.
    void toggleUnderTheWelcome()
    {
        // A failed ASSERT leaves only this helper. The calling lambda goes on and still answers
        // the welcome, so the alert does not stay up.
        ASSERT_TRUE(alerts.isPresenting());
        ASSERT_FALSE(launcher->window().isVisible()) << "the launcher stepped aside for the welcome";
        launcher->toggle();
        ASSERT_TRUE(launcher->isShowing());
        // isShowing() is already true when the fade begins; full opacity marks its end. Waiting
        // for it makes the next toggle start from a settled launcher.
        VEYRA_WAIT_EQ(launcher->currentOpacity(), 1.0);
        launcher->toggle();
        VEYRA_WAIT_UNTIL(!launcher->window().isVisible());
        launcher->toggle();
        VEYRA_WAIT_EQ(launcher->currentOpacity(), 1.0);
        EXPECT_TRUE(launcher->window().isVisible());
    }
};

TEST_F(WelcomeTest, TheWelcomeFromTheMenuOfAnOpenLauncherLeavesTheHotKeyWorking)
{
    // Set before makeWelcome(), because make() copies the length into the launcher's options. With
    // the default of 0 there would be no fade for the hot key to run through.
    fadeMs = 40;
    makeWelcome();
    // May be set after make(): the fixture looks the function up when the menu item is chosen, not
    // when the menu's services are built.
    onWelcomeAgain = [this] { welcome->presentAgain(); };
    showAndWait();
    VEYRA_WAIT_EQ(launcher->currentOpacity(), 1.0);
    bool toggled = false;
    alerts.onShown = [&](QDialog& dialog) {
        // From the loop that is running while the welcome is up, as the hot key would come.
        QMetaObject::invokeMethod(
            &dialog,
            [&] {
                toggleUnderTheWelcome();
                toggled = true;
                // answers is empty here, so answer() presses the last button.
                answer(dialog);
            },
            Qt::QueuedConnection);
    };
    choose({ "帮助", "显示欢迎信息" });
    EXPECT_EQ(welcomes, 1);
    VEYRA_WAIT_UNTIL(toggled);
    waitForAlerts();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, "Veyra 已就绪");
    EXPECT_TRUE(launcher->isShowing()) << "the welcome, answered, leaves the launcher as the hot key left it";
    launcher->toggle();
    VEYRA_WAIT_UNTIL(!launcher->window().isVisible());
}

TEST_F(WelcomeTest, TheWelcomeReturnsWhileItIsUp)
{
    makeWelcome();
    bool returned = false;
    bool upAfterReturn = false;
    alerts.onShown = [&](QDialog& dialog) {
        QMetaObject::invokeMethod(
            &dialog,
            [&] {
                // True only if this runs after presentIfNeeded() has returned. Had the welcome run
                // a loop of its own, the lambda would have been called with returned still false.
                upAfterReturn = returned && dialog.isVisible();
                QTest::keyClick(&dialog, Qt::Key_Escape);
            },
            Qt::QueuedConnection);
    };
    welcome->presentIfNeeded(true);
    returned = true;
    EXPECT_TRUE(alerts.isPresenting()) << "nothing waits for the answer";
    EXPECT_FALSE(launcher->isShowing()) << "the launcher comes after the welcome";
    waitForAlerts();
    EXPECT_TRUE(upAfterReturn);
    EXPECT_TRUE(launcher->isShowing());
}

TEST_F(WelcomeTest, TheWelcomeTextsAsThisDesktopReadsThem)
{
    makeWelcome();
    // With no scripted answer the last button, 「先用用看」, is pressed, which is why the login item is
    // still off below.
    welcome->presentIfNeeded(false);
    waitForAlerts();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, "Veyra 已就绪");
    EXPECT_EQ(seen[0].informative,
        "托盘图标：左键打开。右键里，「显示」改外观和任务栏，「系统」改开机启动与更新，「帮助」里可以反馈。\n"
        "快捷键：Ctrl+Alt+空格\n"
        "两指轻滑翻页，也可点底部圆点跳页。\n"
        "长按图标可整理；可固定常用应用到「最近使用」。\n"
        "安装或删除应用后列表会自动刷新。");
    EXPECT_EQ(seen[0].buttons, (QStringList { "开启开机启动", "先用用看" }));
    // The text has to speak of this desktop: words for another system's menu bar, dock or key
    // symbols must not appear in it.
    for (const char* other : { "macOS", "菜单栏", "程序坞", "⌃⌥" })
        EXPECT_FALSE(seen[0].informative.contains(QString::fromUtf8(other))) << other;
    EXPECT_TRUE(seen[0].presenting);
    EXPECT_TRUE(Preferences::didShowWelcome());
    EXPECT_FALSE(loginItem.isEnabled());
    EXPECT_FALSE(launcher->isShowing()) << "not asked to show the launcher";
    // Shown once: a second start only shows the launcher when asked.
    welcome->presentIfNeeded(true);
    // Still the one alert from the first call: the stored flag suppresses the welcome but not the
    // showing of the launcher.
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(launcher->isShowing());
}

TEST_F(WelcomeTest, StartingAtLoginFromTheWelcome)
{
    makeWelcome();
    answers = { "开启开机启动" };
    welcome->presentIfNeeded(true);
    waitForAlerts();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(loginItem.isEnabled());
    // The entry has to name the fixture's executable and carry --login.
    EXPECT_NE(testing::readText(autostart).find("Exec=" + program + " --login"), std::string::npos);
    EXPECT_TRUE(launcher->isShowing());
}

TEST_F(WelcomeTest, AnotherProgramsAutostartFilesAreLeftAlone)
{
    // Another program's entry under the name earlier versions used: ours goes beside it.
    const auto tracker = autostart.parent_path() / "veyra.desktop";
    const std::string trackerText = "[Desktop Entry]\nName=Veyra Tracker\nExec=/opt/tracker/veyra --daemon\n";
    testing::writeText(tracker, trackerText);
    makeWelcome();
    answers = { "开启开机启动" };
    welcome->presentIfNeeded(false);
    waitForAlerts();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(testing::readText(tracker), trackerText);
    EXPECT_TRUE(loginItem.isEnabled());

    // A file of our own name that runs something else: left, and the refusal says why.
    const std::string other = "[Desktop Entry]\nExec=/usr/bin/other\n";
    testing::writeText(autostart, other);
    // The first round set this flag. Unless it is cleared, the second presentIfNeeded() would show
    // no welcome.
    Preferences::setDidShowWelcome(false);
    // answer() indexes this list by all alerts seen in the test, not by those of this round. One
    // was seen already, so the second welcome takes answers[1] and the refusal answers[2]; the
    // first element only keeps the place.
    answers = { "开启开机启动", "开启开机启动", "好" };
    welcome->presentIfNeeded(false);
    waitForAlerts();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].message, "无法开启开机启动");
    EXPECT_EQ(seen[2].informative,
        QString::fromStdString(autostart.string())
            + QString::fromUtf8(" 已被其他程序使用。\n也可以在桌面的「自动启动」设置里手动添加 Veyra。"));
    // Neither refusing nor reporting may have touched the file that was there.
    EXPECT_EQ(testing::readText(autostart), other);
    EXPECT_EQ(testing::readText(tracker), trackerText);
}

TEST_F(WelcomeTest, ARefusedLoginItemIsReported)
{
    make();
    // The autostart folder's place is taken by a file.
    testing::writeText(autostart.parent_path(), "x");
    // With a plain file where the folder should be, no entry can be created beneath it, so
    // switching the login item on has to fail.
    welcome = std::make_unique<WelcomeStep>(*launcher, alerts, loginItem);
    answers = { "开启开机启动", "好" };
    welcome->presentIfNeeded(false);
    // The refusal is a second alert that follows the answer to the first. Its count is awaited
    // before waiting for the alerts to end.
    VEYRA_WAIT_EQ(seen.size(), 2u);
    waitForAlerts();
    EXPECT_EQ(seen[1].message, "无法开启开机启动");
    // No path is named here, unlike the case where another program's entry occupies the file.
    EXPECT_EQ(seen[1].informative, "也可以在桌面的「自动启动」设置里手动添加 Veyra。");
    EXPECT_EQ(seen[1].buttons, QStringList { "好" });
    EXPECT_EQ(finished, 2);
}

TEST_F(WelcomeTest, AnOpenLauncherStepsAsideAndTheMenuShowsTheWelcomeAgain)
{
    makeWelcome();
    showAndWait();
    bool launcherUp = true;
    alerts.onShown = [&](QDialog& dialog) {
        // Both are asked, since a launcher that is fading out could still have a visible window
        // after it stops counting as showing.
        launcherUp = launcher->isShowing() || launcher->window().isVisible();
        answer(dialog);
    };
    welcome->presentIfNeeded(true);
    waitForAlerts();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(launcherUp) << "hidden before the welcome";
    EXPECT_TRUE(launcher->isShowing()) << "and shown after it";

    // The welcome comes up although the flag says it was shown. The launcher is open at this
    // point, steps aside again and, unlike after presentIfNeeded(true), is not brought back.
    welcome->presentAgain();
    waitForAlerts();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(Preferences::didShowWelcome());
    EXPECT_FALSE(launcher->isShowing());
}

} // namespace
} // namespace veyra
