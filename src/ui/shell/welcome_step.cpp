#include "ui/shell/welcome_step.h"

#include "core/arrange/arrangement.h"
#include "core/shell/login_item.h"
#include "core/shell/shell_texts.h"
#include "ui/launcher/launcher_controller.h"
#include "ui/shell/alert_runner.h"

#include <QtWidgets/QMessageBox>

#include <utility>

namespace veyra {

WelcomeStep::WelcomeStep(LauncherController& l, AlertRunner& a, LoginItem& item)
    : launcher(l)
    , alerts(a)
    , loginItem(item)
{
}

void WelcomeStep::presentIfNeeded(bool thenShowLauncher)
{
    if (launcher.arrangement().didShowWelcome()) {
        if (thenShowLauncher)
            launcher.show();
        return;
    }
    if (alerts.isPresenting())
        return;
    // The welcome is not shown over the launcher: it goes first, and the welcome follows.
    if (launcher.isShowing()) {
        launcher.hide([this, thenShowLauncher] { present(thenShowLauncher); });
        return;
    }
    present(thenShowLauncher);
}

void WelcomeStep::presentAgain()
{
    if (alerts.isPresenting())
        return;
    launcher.arrangement().setDidShowWelcome(false);
    presentIfNeeded(false);
}

void WelcomeStep::present(bool thenShowLauncher)
{
    if (launcher.arrangement().didShowWelcome() || alerts.isPresenting())
        return;
    // Marked first: a session that ends while the welcome is up does not show it again.
    launcher.arrangement().setDidShowWelcome(true);
    auto box = AlertRunner::alert(QString::fromUtf8(ShellTexts::welcomeMessage),
        QString::fromUtf8(ShellTexts::welcomeText),
        { QString::fromUtf8(ShellTexts::welcomeEnableLogin), QString::fromUtf8(ShellTexts::welcomeLater) });
    // Opened, not run: this is reached from the launcher's fade ending, whose animation (and every
    // other one) would stand still while a loop of the welcome's own ran inside it.
    alerts.open(std::move(box), [this, thenShowLauncher](int answer) {
        if (answer == AlertRunner::firstButton) {
            if (const auto outcome = loginItem.setEnabled(true); !outcome) {
                auto failed = AlertRunner::alert(QString::fromUtf8(ShellTexts::loginEnableFailed),
                    QString::fromStdString(LoginItem::failureText(outcome)),
                    { QString::fromUtf8(ShellTexts::ok) });
                alerts.open(std::move(failed), [this, thenShowLauncher](int) { finish(thenShowLauncher); });
                return;
            }
        }
        finish(thenShowLauncher);
    });
}

void WelcomeStep::finish(bool thenShowLauncher)
{
    if (thenShowLauncher)
        launcher.show();
}

} // namespace veyra
