#include "core/shell/app_startup.h"

namespace veyra::AppStartup {

StartupOutcome run(const CommandLine& commandLine, StartupSteps& steps)
{
    StartupOutcome outcome;
    // The autostart entry is the only thing that passes the login marker.
    outcome.login = commandLine.login;
    if (steps.askToDragIntoApplications()) {
        outcome.stopped = true;
        return outcome;
    }
    steps.registerDefaults();
    steps.applyTaskbarPolicy();
    steps.startCleanupHelper();
    steps.startReadingState();
    steps.installAppIcon();
    outcome.hotkey = steps.registerHotkey();
    steps.installReopenHandler();
    steps.observeToggle();
    steps.installShortcutHandler();
    steps.startAppWatcher();
    steps.startBundleWatch();

    outcome.quiet = commandLine.quiet || outcome.login;
    // A quiet start on an account that never saw the welcome still shows it; only the launcher
    // after it stays hidden.
    if (!steps.didShowWelcome()) {
        steps.scheduleWelcome(!outcome.quiet);
        outcome.welcomeScheduled = true;
    } else if (!outcome.quiet) {
        steps.showLauncher();
        outcome.launcherShown = true;
    }
    steps.scheduleUpdateCheck(updateCheckDelaySeconds);
    return outcome;
}

void stateRead(StartupSteps& steps)
{
    steps.loadLayoutAndRescan();
    steps.installStatusItem();
    // Last: a show held until now finds the layout in and the tray in place.
    steps.carryOutHeldRequests();
}

} // namespace veyra::AppStartup
