#pragma once
// The welcome: shown once per account (until the status menu asks for it again), after hiding an
// open launcher, with the choice to start at login. Main thread; the services must outlive it.

namespace veyra {

class AlertRunner;
class LauncherController;
class LoginItem;

class WelcomeStep {
public:
    WelcomeStep(LauncherController& launcher, AlertRunner& alerts, LoginItem& loginItem);

    // Shows the welcome unless it was shown already; then shows the launcher when asked. "开启开机启动"
    // enables the login item, and a refusal is reported in a second alert. Returns while the welcome
    // is up: what follows it happens when it is answered.
    void presentIfNeeded(bool thenShowLauncher);
    // Clears the shown mark and presents it (the status menu's entry); no launcher after it.
    void presentAgain();

private:
    void present(bool thenShowLauncher);
    void finish(bool thenShowLauncher);

    LauncherController& launcher;
    AlertRunner& alerts;
    LoginItem& loginItem;
};

} // namespace veyra
