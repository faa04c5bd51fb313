#pragma once
// The order of a desktop start, from the moment the application object exists to the first idle
// moment. Each step is one call on a `StartupSteps`, which the application implements with the real
// services and tests replace with a recorder. Pure; main thread.
//
// The start comes in two halves: `run` starts reading the user's files on a worker and installs what
// does not need them, so the event loop answers the bus and the socket at once; `stateRead` follows
// once the files are in. Shows and toggles asked for in between (the start's own included) are held
// by the launcher and carried out at its end.

#include "core/shell/command_line.h"

namespace veyra {

// One call per step, in the order `AppStartup::run` makes them.
class StartupSteps {
public:
    virtual ~StartupSteps() = default;

    // True when the program runs from a bundle outside an applications folder: it has scheduled the
    // alert that asks to move it and will quit after it, so nothing else may start.
    virtual bool askToDragIntoApplications() = 0;
    virtual void registerDefaults() = 0;
    // Whether the launcher shows in the taskbar, from the setting.
    virtual void applyTaskbarPolicy() = 0;
    // Watches, in a helper process, for this program's removal, to tidy what it leaves behind.
    virtual void startCleanupHelper() = 0;
    // Reads the user's files (layout, recents, pins, counts, hidden apps, aliases) on a worker; the
    // launcher holds its shows until they are in. `stateRead` runs when they are.
    virtual void startReadingState() = 0;
    // The saved layout is in the launcher: tells of a file that could not be read, and starts a soft
    // rescan in the background.
    virtual void loadLayoutAndRescan() = 0;
    virtual void installAppIcon() = 0;
    // The tray icon with its menu (nothing when the desktop has no tray); its menu acts on the user's
    // files, so it comes once they are in.
    virtual void installStatusItem() = 0;
    // The global Ctrl+Alt+Space; the answer is only reported, a start goes on without the key.
    virtual bool registerHotkey() = 0;
    // A second `veyra` shows the running launcher.
    virtual void installReopenHandler() = 0;
    // `veyra --toggle` and the hot key toggle the launcher.
    virtual void observeToggle() = 0;
    // Ctrl+Q and Ctrl+F while the program has the keyboard.
    virtual void installShortcutHandler() = 0;
    // Rescans when applications are installed or removed.
    virtual void startAppWatcher() = 0;
    // Quits when the program's own bundle is removed.
    virtual void startBundleWatch() = 0;
    virtual bool didShowWelcome() = 0;
    // Runs the welcome step on the event loop, after this start has returned.
    virtual void scheduleWelcome(bool thenShowLauncher) = 0;
    virtual void showLauncher() = 0;
    // Runs the silent update check on the event loop, `seconds` from now.
    virtual void scheduleUpdateCheck(double seconds) = 0;
    // What was asked of the launcher while the files were read: a show, a toggle, a rescan.
    virtual void carryOutHeldRequests() = 0;
};

struct StartupOutcome {
    bool stopped = false; // the drag-into-Applications step ended the start
    bool login = false; // started by the session's autostart
    bool quiet = false; // the launcher is not shown by this start
    bool hotkey = false; // what registering the hot key answered
    bool welcomeScheduled = false;
    bool launcherShown = false;
};

namespace AppStartup {

inline constexpr double updateCheckDelaySeconds = 4.0;

StartupOutcome run(const CommandLine& commandLine, StartupSteps& steps);
// The second half, once the files `startReadingState` read are in.
void stateRead(StartupSteps& steps);

} // namespace AppStartup
} // namespace veyra
