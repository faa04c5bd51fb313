#pragma once
// The resident application: owns the app index, the launcher controller, the tray icon and its
// menu, the hot key, the login item, the alerts and the single-instance service for the life of the
// process, and runs the start's steps in their order (core/shell/app_startup.h). Main thread.
//
// Seams for the parts that arrive with their own work, each one call in the start's order:
// - `startCleanupHelper()` (step 5): a bundle install starts the helper that tidies up after the
//   program's removal (DockCleanup); any other copy has it sweep once what an earlier removal left.
// - `startAppWatcher()` (step 13): the install watcher (`startInstallWatcher`), whose settled changes
//   queue a rescan.
// - `startBundleWatch()` (step 14): a bundle install watches its own bundle; on its removal, unless
//   `isReplacingSelf`, the program quits (`bundleRemoved`).
// - The updater (`updater()`, made at construction when the build names its manifest addresses):
//   "检查更新" runs its interactive check and the start its silent one 4.0 s after it began
//   (`scheduleUpdateCheck`, step 17). Without one the item is greyed with a reason. Its dialogs go
//   through `openAlert`.

#include "core/discovery/app_index.h"
#include "core/shell/app_startup.h"
#include "core/shell/command_line.h"

#include <QtCore/QPoint>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace veyra {

class AlertRunner;
class AppOpener;
class AppUpdater;
class AppWatcher;
class BundleRemovalWatch;
struct UpdateAlert;
class DesktopAppearance;
class InstanceLock;
class Hotkey;
class LauncherController;
class LoginItem;
class SettingsWatch;
class ShortcutHandler;
class RenderedIconCache;
class RenewableIconSource;
class SingleInstance;
class StatusActions;
class StatusItem;
class SystemAppSources;
class WelcomeStep;

class AppMain final : private StartupSteps {
public:
    // The build's feedback address and support group (CMake cache variables VEYRA_FEEDBACK_EMAIL and
    // VEYRA_QQ_GROUP); empty leaves their menu items out.
    static const char* const feedbackAddress;
    static const char* const qqGroup;

    // The one delegate of the process, set by `run` once the application object exists.
    static std::unique_ptr<AppMain>& shared();

    // The desktop mode of `veyra` (everything but --check): returns the exit status.
    static int run(int argc, char** argv);

    // `alongside`: another Veyra runs (a preview beside it): the user's files are only read. `lock`
    // (when given) is given up with the bus name before an updated copy is started.
    AppMain(const CommandLine& commandLine, SingleInstance& instance, InstanceLock* lock = nullptr,
        bool alongside = false);
    ~AppMain() override;

    // Runs the start's steps; the event loop runs the scheduled ones (welcome, update check).
    StartupOutcome didFinishLaunching();
    // Watches the application folders; each settled change queues a rescan (step 13).
    void startInstallWatcher();

    AppIndex& index() { return appIndex; }
    LauncherController& launcher() { return *controller; }
    AppWatcher& watcher() { return *installWatcher; }

    void toggleLauncher();
    // The welcome step: see ui/shell/welcome_step.h.
    void presentWelcomeIfNeeded(bool thenShowLauncher);
    // Shows one of the program's alerts (centred, above the launcher, `isPresentingAlert` while up)
    // and returns at once; `answered` (which may be empty) hears 1000 for the first button, 1001 for
    // the second...
    void openAlert(const UpdateAlert& alert, std::function<void(int)> answered);
    bool isPresentingAlert() const;
    // Set by the updater while it replaces the running bundle, so that the bundle's disappearance is not
    // taken for an uninstall; it stays set until the process quits after a successful update.
    bool isReplacingSelf = false;

    // The updater, when this build has one (manifest addresses set); null otherwise.
    AppUpdater* updater() const { return appUpdater.get(); }
    // An interactive check, as "检查更新" runs it; nothing without an updater.
    void checkForUpdates();
    // Quits, unless the updater is swapping in a new copy of the bundle.
    void bundleRemoved();
    // The bundle this process runs from, when it is the one that looks after it.
    std::optional<std::string> ownBundle() const;

private:
    bool askToDragIntoApplications() override;
    void registerDefaults() override;
    void applyTaskbarPolicy() override;
    void startCleanupHelper() override;
    void startReadingState() override;
    void loadLayoutAndRescan() override;
    void installAppIcon() override;
    void installStatusItem() override;
    bool registerHotkey() override;
    void installReopenHandler() override;
    void observeToggle() override;
    void installShortcutHandler() override;
    void startAppWatcher() override;
    void startBundleWatch() override;
    bool didShowWelcome() override;
    void scheduleWelcome(bool thenShowLauncher) override;
    void showLauncher() override;
    void scheduleUpdateCheck(double seconds) override;
    void carryOutHeldRequests() override;

    // The status menu inside the launcher, at a global point.
    void showLauncherMenu(QPoint global);

    CommandLine commandLine;
    SingleInstance& instance;
    std::shared_ptr<SystemAppSources> sources;
    AppIndex appIndex;
    std::shared_ptr<AppOpener> opener;
    std::unique_ptr<DesktopAppearance> appearance;
    // A preview beside a running Veyra: reads the user's files, writes nothing, installs nothing.
    bool alongside;
    // Renders of earlier runs at the display's size, shared by every icon source made.
    std::shared_ptr<RenderedIconCache> renderedIcons;
    // The desktop's file icons, made anew when the icon folders change.
    std::shared_ptr<RenewableIconSource> icons;
    std::unique_ptr<LauncherController> controller;
    std::unique_ptr<AlertRunner> alerts;
    std::unique_ptr<LoginItem> loginItem;
    std::unique_ptr<StatusActions> actions;
    std::unique_ptr<WelcomeStep> welcome;
    std::unique_ptr<StatusItem> statusItem;
    std::unique_ptr<Hotkey> hotkey;
    std::unique_ptr<ShortcutHandler> shortcuts;
    std::unique_ptr<SettingsWatch> settingsWatch;
    std::unique_ptr<AppUpdater> appUpdater;
    // Watches the program's own bundle; only a bundle install has one.
    std::unique_ptr<BundleRemovalWatch> removalWatch;
    // Last, so it goes first: its callback reaches the controller.
    std::unique_ptr<AppWatcher> installWatcher;
};

} // namespace veyra
