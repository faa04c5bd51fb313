#pragma once
// The desktop application: owns the app index, the launcher controller, the single-instance service
// and the desktop appearance for the life of the process. Main thread.

#include "core/discovery/app_index.h"
#include "core/shell/command_line.h"

#include <memory>

namespace veyra {

class AppOpener;
class AppUpdater;
class AppWatcher;
class BundleRemovalWatch;
class DesktopAppearance;
class InstanceLock;
class LauncherController;
class RenewableIconSource;
class SingleInstance;
class SystemAppSources;

class AppMain {
public:
    // The one delegate of the process, set by `run` once the application object exists.
    static std::unique_ptr<AppMain>& shared();

    // The desktop mode of `veyra` (everything but --check): returns the exit status.
    static int run(int argc, char** argv);

    // `alongside`: another Veyra runs (a preview beside it): the user's files are only read.
    explicit AppMain(const CommandLine& commandLine, bool alongside = false);
    ~AppMain();

    // Loads the saved layout, starts the first rescan and the install watcher, and shows the launcher
    // unless started quietly.
    // `lock` (when given) is given up with the bus name before an updated copy is started.
    void didFinishLaunching(SingleInstance& instance, InstanceLock* lock = nullptr);
    // Watches the application folders; each settled change queues a rescan.
    void startInstallWatcher();

    // Quits, unless the updater is swapping in a new copy of the bundle.
    void bundleRemoved();

    AppIndex& index() { return appIndex; }
    LauncherController& launcher() { return *controller; }
    AppWatcher& watcher() { return *installWatcher; }

    // Set by the updater while it replaces the running bundle, so that the bundle's disappearance is not
    // taken for an uninstall; it stays set until the process quits after a successful update.
    bool isReplacingSelf = false;

    // The updater, when this build has one (manifest addresses set); null otherwise. "检查更新" is
    // shown only when it is there and runs `checkForUpdates()`, an interactive check.
    AppUpdater* updater() const { return appUpdater.get(); }
    void checkForUpdates();

private:
    CommandLine commandLine;
    std::shared_ptr<SystemAppSources> sources;
    AppIndex appIndex;
    std::unique_ptr<DesktopAppearance> appearance;
    // The desktop's file icons, made anew when the icon folders change.
    std::shared_ptr<RenewableIconSource> icons;
    std::unique_ptr<LauncherController> controller;
    std::unique_ptr<AppOpener> updateOpener;
    std::unique_ptr<AppUpdater> appUpdater;
    // Watches the program's own bundle; only a bundle install has one.
    std::unique_ptr<BundleRemovalWatch> removalWatch;
    // Last, so it goes first: its callback reaches the controller.
    std::unique_ptr<AppWatcher> installWatcher;
};

} // namespace veyra
