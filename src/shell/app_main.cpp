#include "shell/app_main.h"

#include "core/catalog/store.h"
#include "core/discovery/index_cache.h"
#include "core/fs/atomic_file.h"
#include "core/search/search_rank.h"
#include "core/state/data_folder.h"
#include "core/state/file_state_store.h"
#include "core/state/preferences.h"
#include "platform/application_info.h"
#include "platform/cleanup/bundle_removal_watch.h"
#include "platform/cleanup/dock_cleanup.h"
#include "platform/desktop/desktop_appearance.h"
#include "platform/desktop/instance_lock.h"
#include "platform/desktop/single_instance.h"
#include "platform/discovery/app_watcher.h"
#include "platform/discovery/system_app_sources.h"
#include "platform/icons/renewable_icon_source.h"
#include "platform/update/app_updater.h"
#include "platform/update/bundle_desktop_entry.h"
#include "platform/workspace/app_opener.h"
#include "shell/self_install.h"
#include "shell/snapshot.h"
#include "shell/startup_trace.h"
#include "ui/grid/grid_view.h"
#include "ui/icons/system_icons.h"
#include "ui/launcher/launcher_controller.h"
#include "ui/launcher/launcher_window.h"
#include "ui/launcher/root_view.h"
#include "ui/ui_resources.h"
#include "ui/update/update_alerts.h"

#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>

namespace veyra {

namespace {
constexpr const char* noDisplayMessage
    = "veyra needs a graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set); "
      "run `veyra --check` to list the apps it finds, or `veyra --snapshot FILE.png` to render the "
      "launcher offscreen";

constexpr const char* brokenLayoutHint = "布局文件无法读取，已重新开始；原文件保留为 %1";

// The status of a command line that cannot be followed, as getopt's users give it.
constexpr int usageStatus = 2;

// `--export-layout FILE` and `--import-layout FILE`: no display, no window; one line on failure.
int transferLayout(const CommandLine& line)
{
    if (line.exportLayout) {
        if (!Store::exportTo(*line.exportLayout)) {
            std::fprintf(stderr, "veyra: cannot export the layout to %s\n", line.exportLayout->c_str());
            return 1;
        }
        return 0;
    }
    if (!Store::importFrom(*line.importLayout)) {
        std::fprintf(stderr, "veyra: %s is no layout file that can be imported; nothing changed\n",
            line.importLayout->c_str());
        return 1;
    }
    std::printf("veyra: layout imported; the one before is kept as %s\n", Store::previousURL().c_str());
    return 0;
}

bool hasDisplay()
{
    // An explicit Qt platform (offscreen, say) is the user's own choice of display.
    for (const char* name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY" }) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

void warmSearch(const std::vector<IndexedApp>& apps)
{
    std::vector<std::string> names;
    names.reserve(apps.size());
    for (const auto& app : apps)
        names.push_back(app.name);
    SearchRank::warm(names);
}

// One scan of the installed applications; safe on a worker thread (scans run one at a time). Saves
// the index for the next start when it changed, and warms the search's cache with the names, so the
// first keystroke does not pay for it.
std::function<std::vector<IndexedApp>()> collector(std::shared_ptr<SystemAppSources> sources)
{
    auto lastSaved = std::make_shared<std::string>();
    return [sources, lastSaved] {
        IndexSnapshot snapshot;
        snapshot.context = SystemAppSources::desktopContext();
        auto apps = AppIndex::collect(sources->ownBundlePath(), *sources);
        snapshot.apps = apps;
        snapshot.desktopEntries = sources->desktopEntries();
        std::string bytes = IndexCache::encode(snapshot);
        if (bytes != *lastSaved && IndexCache::save(snapshot))
            *lastSaved = std::move(bytes);
        warmSearch(apps);
        return apps;
    };
}
} // namespace

std::unique_ptr<AppMain>& AppMain::shared()
{
    static std::unique_ptr<AppMain> instance;
    return instance;
}

AppMain::AppMain(const CommandLine& line, bool alongside)
    : commandLine(line)
    , sources(std::make_shared<SystemAppSources>(
          SystemAppSources::systemRoots(), Preferences::includeDesktopEntries()))
    , appIndex(sources)
    , appearance(std::make_unique<DesktopAppearance>())
{
    // The index of the last run names the saved layout from the first frame on (no file names, no
    // file-system lookups on this thread), and tells the first rescan which desktop files it may skip.
    if (auto saved = IndexCache::load(SystemAppSources::desktopContext())) {
        appIndex.replace(std::move(saved->apps));
        sources->seedDesktopEntries(std::move(saved->desktopEntries));
    }
    icons = std::make_shared<RenewableIconSource>([] { return SystemIcons::fileIconSource(); });
    LauncherController::Services services;
    services.opener = makeDesktopAppOpener();
    services.renderIcon = SystemIcons::renderFunction(icons);
    services.collect = collector(sources);
    services.appearance = appearance.get();
    // Beside a running Veyra (a preview) the files are read once and never written.
    if (alongside)
        services.state = std::make_shared<MemoryStateStore>(FileStateStore::read());
    else
        services.state = std::make_shared<FileStateStore>();
    LauncherController::Options options;
    options.preview = commandLine.preview;
    controller = std::make_unique<LauncherController>(std::move(services), options);
    // The preview is an ordinary window: closing it ends the trial.
    if (commandLine.preview)
        controller->window().onCloseRequest = [] { QCoreApplication::quit(); };
    controller->grid().setIndex(&appIndex);
    // Until the install watcher follows such changes, a removal from edit mode asks for the rescan
    // that takes the app out of the hidden list and the index.
    controller->grid().onAppRemoved = [this](const std::string&) { controller->rescan(appIndex, true); };
}

AppMain::~AppMain() = default;

void AppMain::didFinishLaunching(SingleInstance& instance, InstanceLock* lock)
{
    instance.onShow = [this] { controller->show(); };
    instance.onToggle = [this] { controller->toggle(); };
    instance.isShowing = [this] { return controller->isShowing(); };

    // A bundle install looks after its own removal: the helper outlives the program and clears what
    // points at the bundle once it is gone; the watch quits the program the moment it goes.
    const auto bundle = SelfInstall::runningBundle();
    if (bundle)
        DockCleanup::watchUntilExit(*bundle);

    // A bundle in an applications folder makes itself known to the desktop's menus and panels.
    if (bundle)
        BundleDesktopEntry::write(*bundle, SystemAppSources::executablePath());

    // A layout.json that could not be read starts the arrangement afresh; the user is told once where
    // the original is (kept aside at the first save, so the next start finds a readable file).
    if (const auto copy = Store::unreadableCopy(); !copy.empty())
        controller->root().setHint(
            QString::fromUtf8(brokenLayoutHint).arg(QString::fromStdString(copy.string())));

    // The saved layout is on screen at once (the controller's arrangement loaded it, named from the
    // index of the last run); the first rescan brings both up to date in the background.
    controller->rescan(appIndex, true);
    startInstallWatcher();

    if (bundle) {
        removalWatch = std::make_unique<BundleRemovalWatch>(*bundle, [this] { bundleRemoved(); });
        removalWatch->start();
    }
    if (!commandLine.quiet)
        controller->show();

    updateOpener = makeDesktopAppOpener();
    const auto giveUp = [&instance, lock] {
        instance.release();
        if (lock)
            lock->release();
    };
    auto made = SelfInstall::makeUpdater(giveUp, *updateOpener, [this](bool on) { isReplacingSelf = on; });
    if (made->isEnabled()) {
        appUpdater = std::move(made);
        AppUpdater::shared() = appUpdater.get();
        QTimer::singleShot(SelfInstall::silentCheckDelayMs, appUpdater.get(),
            [updater = appUpdater.get()] { updater->checkForUpdates(false); });
    }
}

void AppMain::startInstallWatcher()
{
    installWatcher = std::make_unique<AppWatcher>();
    // New icons are drawn anew for every app; otherwise the cached icons of the apps still there stay.
    installWatcher->onChange = [this] {
        const bool iconsChanged = installWatcher->lastChangeTouchedIcons();
        // Icon folders that appeared since the themes were read are searched from now on.
        if (iconsChanged)
            icons->renew();
        controller->rescan(appIndex, !iconsChanged);
    };
    // Where not every folder could be watched, each show looks for apps again.
    controller->onWillShow = [this] {
        if (installWatcher->isIncomplete())
            controller->rescan(appIndex, true);
    };
    installWatcher->start();
}

void AppMain::checkForUpdates()
{
    if (appUpdater)
        appUpdater->checkForUpdates(true);
}

void AppMain::bundleRemoved()
{
    if (isReplacingSelf)
        return;
    QCoreApplication::quit();
}

int AppMain::run(int argc, char** argv)
{
    const CommandLine line = CommandLine::parse(argc, argv);
    if (!line.error.empty()) {
        std::fprintf(stderr, "veyra: %s\n", line.error.c_str());
        if (line.usageError)
            std::fputs(CommandLine::usage(), stderr);
        return line.usageError ? usageStatus : 1;
    }
    if (line.help) {
        std::fputs(CommandLine::usage(), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("veyra %s\n", ApplicationInfo::version);
        return 0;
    }
    if (line.exportLayout || line.importLayout)
        return transferLayout(line);
    if (line.snapshot)
        return Snapshot::run(argc, argv, line);
    if (!hasDisplay()) {
        std::fprintf(stderr, "%s\n", noDisplayMessage);
        return 1;
    }

    QApplication app(argc, argv);
    ApplicationInfo::applyToApplication();
    initUiResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/veyra/app-icon.svg")));
    // The launcher hides rather than closes; the program ends only when asked to.
    QApplication::setQuitOnLastWindowClosed(false);

    // A bundle started from Downloads or an unpacked archive asks to be moved first, and quits.
    if (SelfInstall::mustMoveFirst()) {
        const auto opener = makeDesktopAppOpener();
        UpdateAlerts::askToDragIntoApplications(*SelfInstall::runningBundle(), UpdateAlerts::run,
            [&opener](const std::string& path) { opener->reveal(path); });
        return 0;
    }

    // A running Veyra takes this request over; this process then has nothing left to do. The bus name
    // is the usual road; the lock in the runtime folder also stands when there is no bus, and keeps a
    // second process from writing the user's files beside a first one that does not answer.
    SingleInstance instance;
    InstanceLock lock;
    // A preview asked for while Veyra runs opens beside it, and writes nothing.
    const bool alongside = line.preview && lock.tryTake() == InstanceLock::Outcome::unanswered;
    if (!alongside) {
        if (instance.start(line.toggle ? SingleInstance::Request::toggle : SingleInstance::Request::show)
            == SingleInstance::Role::handedOver)
            return 0;
        switch (lock.start(line.toggle ? "toggle" : "show")) {
        case InstanceLock::Outcome::handedOver:
            return 0;
        case InstanceLock::Outcome::unanswered:
            std::fprintf(stderr,
                "veyra: another Veyra (process %ld) is running but does not answer; not starting a second "
                "one (lock %s)\n",
                lock.holder(), lock.lockFile().c_str());
            return 1;
        case InstanceLock::Outcome::owner:
        case InstanceLock::Outcome::unguarded:
            break;
        }
        // The only writer now: what killed saves left behind can go, the index cache's included.
        removeStaleTemporaries();
        AtomicFile::removeStaleTemporaries(IndexCache::filePath());
    }

    Preferences::registerDefaults();
    shared() = std::make_unique<AppMain>(line, alongside);
    StartupTrace::install(shared()->launcher());
    shared()->didFinishLaunching(instance, &lock);
    lock.onRequest = [&instance](const std::string& request) {
        if (request == "toggle")
            instance.toggle();
        else
            instance.show();
    };
    const int status = app.exec();
    shared().reset();
    return status;
}

} // namespace veyra
