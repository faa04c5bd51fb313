#include "shell/app_main.h"

#include "core/catalog/store.h"
#include "core/discovery/index_cache.h"
#include "core/fs/atomic_file.h"
#include "core/search/search_rank.h"
#include "core/shell/layout_transfer.h"
#include "core/shell/login_item.h"
#include "core/shell/shell_texts.h"
#include "core/state/data_folder.h"
#include "core/state/defaults_store.h"
#include "core/state/file_state_store.h"
#include "core/state/preferences.h"
#include "platform/application_info.h"
#include "platform/cleanup/bundle_removal_watch.h"
#include "platform/cleanup/dock_cleanup.h"
#include "platform/desktop/desktop_appearance.h"
#include "platform/desktop/instance_lock.h"
#include "platform/desktop/quit_signals.h"
#include "platform/desktop/settings_watch.h"
#include "platform/desktop/single_instance.h"
#include "platform/discovery/app_watcher.h"
#include "platform/discovery/system_app_sources.h"
#include "platform/icons/rendered_icon_cache.h"
#include "platform/icons/renewable_icon_source.h"
#include "platform/shell/hotkey.h"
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
#include "ui/shell/alert_runner.h"
#include "ui/shell/shortcut_handler.h"
#include "ui/shell/status_actions.h"
#include "ui/shell/status_item.h"
#include "ui/shell/welcome_step.h"
#include "ui/ui_resources.h"
#include "ui/update/update_alerts.h"

#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusReply>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <unistd.h>
#include <xcb/xcb.h>

#ifndef VEYRA_FEEDBACK_EMAIL
#define VEYRA_FEEDBACK_EMAIL ""
#endif
#ifndef VEYRA_QQ_GROUP
#define VEYRA_QQ_GROUP ""
#endif

namespace veyra {

const char* const AppMain::feedbackAddress = VEYRA_FEEDBACK_EMAIL;
const char* const AppMain::qqGroup = VEYRA_QQ_GROUP;

namespace {
constexpr const char* noDisplayMessage
    = "veyra needs a graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set); "
      "run `veyra --check` to list the apps it finds, or `veyra --snapshot FILE.png` to render the "
      "launcher offscreen";
constexpr int menuIconPixels = 32;

// The status of a command line that cannot be followed, as getopt's users give it.
constexpr int usageStatus = 2;

// A file named on the command line, relative to where Veyra was started: a bare name ("backup.json")
// has no folder part of its own for a write beside it to stage in.
std::filesystem::path commandLineFile(const std::string& named)
{
    std::error_code ec;
    auto absolute = std::filesystem::absolute(named, ec);
    return ec ? std::filesystem::path(named) : absolute;
}

// `--export-layout FILE` and `--import-layout FILE`: no display, no window; one line on failure.
int transferLayout(const CommandLine& line)
{
    CommandLine named = line;
    for (auto* file : { &named.exportLayout, &named.importLayout })
        if (*file)
            **file = commandLineFile(**file).string();
    const LayoutTransfer::Outcome outcome = LayoutTransfer::run(named);
    std::fputs(outcome.out.c_str(), stdout);
    std::fputs(outcome.err.c_str(), stderr);
    return outcome.status;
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

// The X server DISPLAY names, when Qt would use it (no other platform chosen, no Wayland), and it
// does not answer: Qt would abort on it, so the start says so in one line instead.
std::optional<std::string> unreachableX11Display()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* display = std::getenv("DISPLAY");
    if ((platform && *platform && std::string_view(platform) != "xcb") || (wayland && *wayland) || !display
        || !*display)
        return std::nullopt;
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    return failed ? std::optional<std::string>(display) : std::nullopt;
}

void warmSearch(const std::vector<IndexedApp>& apps)
{
    SearchRank::warm(SearchRank::allNames(apps));
}

// One scan of the installed applications; safe on a worker thread (scans run one at a time). Saves
// the index for the next start when it changed, and warms the search's cache with the names, so the
// first keystroke does not pay for it.
std::function<AppScan()> collector(std::shared_ptr<SystemAppSources> sources, bool saves)
{
    // A digest of the bytes last saved, not the bytes: at 30,000 apps they are 19 MB kept for a compare.
    auto lastSaved = std::make_shared<std::size_t>(0);
    return [sources, lastSaved, saves] {
        // The setting changes only together with a new rescan, which supersedes this one.
        const bool leftOut = !sources->includesDesktopEntries();
        IndexSnapshot snapshot;
        snapshot.context = SystemAppSources::desktopContext();
        auto apps = AppIndex::collect(sources->ownBundlePath(), *sources);
        snapshot.apps = apps;
        snapshot.desktopEntries = sources->desktopEntries();
        std::string bytes = IndexCache::encode(snapshot);
        const std::size_t digest = std::hash<std::string> {}(bytes);
        bytes = std::string();
        if (saves && digest != *lastSaved && IndexCache::save(snapshot))
            *lastSaved = digest;
        warmSearch(apps);
        return AppScan(std::move(apps), leftOut);
    };
}
} // namespace

std::unique_ptr<AppMain>& AppMain::shared()
{
    static std::unique_ptr<AppMain> instance;
    return instance;
}

AppMain::AppMain(const CommandLine& line, SingleInstance& single, InstanceLock* lock, bool alongside)
    : commandLine(line)
    , instance(single)
    , sources(std::make_shared<SystemAppSources>(
          SystemAppSources::systemRoots(), Preferences::includeDesktopEntries()))
    , appIndex(sources)
    , opener(makeDesktopAppOpener())
    , appearance(std::make_unique<DesktopAppearance>())
    , alongside(alongside)
{
    // The index of the last run names the saved layout from the first frame on (no file names, no
    // file-system lookups on this thread), and tells the first rescan which desktop files it may skip.
    // It is decoded on a worker while the controller reads the layout here: the first frame waits for
    // both.
    auto savedIndex = std::async(std::launch::async,
        [context = SystemAppSources::desktopContext()] { return IndexCache::load(context); });
    // Icons rendered in earlier runs are read back at the display's size; beside a running Veyra they
    // are only read.
    renderedIcons = std::make_shared<RenderedIconCache>(
        RenderedIconCache::defaultFolder(), RenderedIconCache::defaultCapBytes, !alongside);
    icons = std::make_shared<RenewableIconSource>([rendered = renderedIcons] {
        return SystemIcons::fileIconSource(SystemIcons::infoPlistValue, rendered);
    });
    LauncherController::Services services;
    services.opener = opener;
    services.renderIcon = SystemIcons::renderFunction(icons);
    services.collect = collector(sources, !alongside);
    services.appearance = appearance.get();
    // Beside a running Veyra (a preview) the files are read once and never written.
    if (alongside)
        services.state = std::make_shared<MemoryStateStore>(FileStateStore::read());
    else
        services.state = std::make_shared<FileStateStore>();
    LauncherController::Options options;
    options.preview = commandLine.preview;
    // The files are read on a worker once the start gets to them (startReadingState), so the bus name
    // and the socket this process owns already are answered while a large one is read.
    options.readStateLater = true;
    controller = std::make_unique<LauncherController>(std::move(services), options);
    // The preview is an ordinary window: closing it ends the trial.
    if (commandLine.preview)
        controller->window().onCloseRequest = [] { QCoreApplication::quit(); };
    if (auto saved = savedIndex.get()) {
        appIndex.replace(std::move(saved->apps));
        sources->seedDesktopEntries(std::move(saved->desktopEntries));
    }
    controller->grid().setIndex(&appIndex);
    // Every rescan, 刷新应用's included, follows the desktop-entry setting as it is now.
    controller->onWillRescan
        = [this] { sources->setIncludeDesktopEntries(Preferences::includeDesktopEntries()); };
    // Until the install watcher follows such changes, a removal from edit mode asks for the rescan
    // that takes the app out of the hidden list and the index.
    controller->grid().onAppRemoved = [this](const std::string&) { controller->rescan(appIndex, true); };

    alerts = std::make_unique<AlertRunner>();
    alerts->onClickOutside = [this] { controller->hide(); };
    alerts->onFinished = [this] { controller->applyTaskbarSetting(); };
    // Taken now, while the program the kernel names is the installed one; an upgrade may replace it.
    loginItem = std::make_unique<LoginItem>(LoginItem::defaultFile(), LoginItem::runningProgram());
    // An entry of an earlier version goes under the desktop ID now, before any menu reads it; a
    // preview beside a running Veyra leaves the files to that one.
    if (!commandLine.preview)
        loginItem->moveOlderFile();
    welcome = std::make_unique<WelcomeStep>(*controller, *alerts, *loginItem);

    StatusActions::Services menu;
    menu.launcher = controller.get();
    menu.index = &appIndex;
    menu.loginItem = loginItem.get();
    menu.alerts = alerts.get();
    menu.feedbackAddress = feedbackAddress;
    menu.qqGroup = qqGroup;
    menu.showWelcomeAgain = [this] { welcome->presentAgain(); };
    menu.quit = [] { QCoreApplication::quit(); };
    auto render = SystemIcons::renderFunction(icons);
    menu.appIcon = [render](const std::string& path) {
        return QIcon(QPixmap::fromImage(render(path, menuIconPixels)));
    };
    actions = std::make_unique<StatusActions>(std::move(menu));

    // The updated copy becomes the only writer: what this one still has to write is on disk first.
    const auto giveUp = [this, lock] {
        controller->flushSaves();
        instance.release();
        if (lock)
            lock->release();
    };
    // A preview beside a running Veyra leaves updating to the running one.
    SelfInstall::UpdaterHooks hooks;
    hooks.ask = [this](const UpdateAlert& alert, std::function<void(int)> done) {
        QStringList buttons;
        for (const auto& b : alert.buttons)
            buttons << QString::fromStdString(b);
        alerts->open(AlertRunner::alert(QString::fromStdString(alert.message),
                         QString::fromStdString(alert.informative), buttons),
            std::move(done));
    };
    hooks.inform = [](const UpdateAlert& alert) { UpdateAlerts::inform(alert); };
    // The new copy has taken over once another live process holds the instance lock, or another
    // connection owns the bus name, whichever of the two guarded this one. When neither did (no bus,
    // no writable runtime folder) there is nothing to tell by: it is taken to have.
    const bool lockGuarded = lock && lock->holder() == long(::getpid());
    const bool busGuarded = instance.role() == SingleInstance::Role::primary;
    hooks.tookOver = [lock, lockGuarded, busGuarded] {
        if (!lockGuarded && !busGuarded)
            return true;
        if (lockGuarded) {
            const long holder = lock->holder();
            if (holder > 0 && holder != long(::getpid()) && ::kill(pid_t(holder), 0) == 0)
                return true;
        }
        if (busGuarded) {
            QDBusConnection bus = QDBusConnection::sessionBus();
            if (bus.isConnected() && bus.interface()) {
                const QDBusReply<QString> owner
                    = bus.interface()->serviceOwner(QString::fromLatin1(ApplicationInfo::busName));
                if (owner.isValid() && !owner.value().isEmpty() && owner.value() != bus.baseService())
                    return true;
            }
        }
        return false;
    };
    hooks.reclaim = [this, lock] {
        instance.start(SingleInstance::Request::show);
        if (lock)
            lock->tryTake();
    };
    auto made = alongside ? nullptr
                          : SelfInstall::makeUpdater(
                              giveUp, *opener, [this](bool on) { isReplacingSelf = on; }, std::move(hooks));
    if (made && made->isEnabled()) {
        appUpdater = std::move(made);
        AppUpdater::shared() = appUpdater.get();
        actions->checkForUpdates = [this] { checkForUpdates(); };
    }
}

AppMain::~AppMain() = default;

StartupOutcome AppMain::didFinishLaunching()
{
    return AppStartup::run(commandLine, *this);
}

void AppMain::toggleLauncher()
{
    controller->toggle();
}

void AppMain::presentWelcomeIfNeeded(bool thenShowLauncher)
{
    welcome->presentIfNeeded(thenShowLauncher);
}

bool AppMain::isPresentingAlert() const
{
    return alerts->isPresenting();
}

namespace {
std::unique_ptr<QMessageBox> boxOf(const UpdateAlert& alert)
{
    QStringList buttons;
    for (const auto& b : alert.buttons)
        buttons << QString::fromStdString(b);
    if (buttons.isEmpty())
        buttons << QString::fromUtf8(ShellTexts::ok);
    return AlertRunner::alert(
        QString::fromStdString(alert.message), QString::fromStdString(alert.informative), buttons);
}
} // namespace

void AppMain::openAlert(const UpdateAlert& alert, std::function<void(int)> answered)
{
    alerts->open(boxOf(alert), std::move(answered));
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

bool AppMain::askToDragIntoApplications()
{
    if (!SelfInstall::mustMoveFirst())
        return false;
    // The taskbar entry of the alert is the only trace of this start; it quits after the alert, once the
    // file manager shows the bundle (or, without one on the bus, the folder was opened).
    QTimer::singleShot(0, qApp, [this] {
        UpdateAlerts::askToDragIntoApplications(
            *SelfInstall::runningBundle(),
            [this](const UpdateAlert& alert, std::function<void(int)> answered) {
                openAlert(alert, std::move(answered));
            },
            [this](const std::string& path) { opener->revealThen(path, [] { QCoreApplication::quit(); }); },
            {});
    });
    return true;
}

void AppMain::registerDefaults()
{
    Preferences::registerDefaults();
    // From here on a settings file edited by hand reaches the running launcher.
    settingsWatch = std::make_unique<SettingsWatch>(JsonDefaultsStore::defaultFile());
    QObject::connect(settingsWatch.get(), &SettingsWatch::changed, qApp, [this] {
        actions->applySettings();
        // Desktop entries let in or left out by hand: the apps come or go at once.
        if (Preferences::includeDesktopEntries() != sources->includesDesktopEntries())
            controller->rescan(appIndex, true);
    });
}

void AppMain::applyTaskbarPolicy()
{
    controller->applyTaskbarSetting();
}

void AppMain::startCleanupHelper()
{
    // A bundle install looks after its own removal: the helper outlives the program and clears what
    // points at the bundle once it is gone. Any copy has it clear, in its own process, what a bundle
    // removed while Veyra was not running left behind.
    if (const auto bundle = ownBundle())
        DockCleanup::watchUntilExit(*bundle);
    else if (!alongside)
        DockCleanup::sweepLeftovers();
}

void AppMain::startReadingState()
{
    controller->readState([this] { AppStartup::stateRead(*this); });
}

void AppMain::carryOutHeldRequests()
{
    controller->serveHeldRequests();
}

void AppMain::loadLayoutAndRescan()
{
    // A layout.json that could not be read starts the arrangement afresh; the user is told once where
    // the original is.
    controller->tellOfUnreadableLayout();
    // So is a settings file that could not be read.
    actions->tellOfUnreadableSettings();

    // The saved layout is on screen at once (the controller's arrangement loaded it, named from the
    // index of the last run); the first rescan brings both up to date in the background.
    controller->rescan(appIndex, true);
}

void AppMain::installAppIcon()
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/veyra/veyra.svg")));
    // A bundle in an applications folder makes itself known to the desktop's menus and panels.
    if (const auto bundle = ownBundle())
        BundleDesktopEntry::write(*bundle, SystemAppSources::executablePath());
}

void AppMain::installStatusItem()
{
    // The preview is a trial window: it gets no tray icon of its own.
    if (commandLine.preview)
        return;
    statusItem = std::make_unique<StatusItem>(*actions);
    statusItem->onToggle = [this] { toggleLauncher(); };
    statusItem->install();
}

bool AppMain::registerHotkey()
{
    // The preview is a trial window: the key stays with the desktop (or the Veyra already running).
    if (commandLine.preview)
        return false;
    hotkey = std::make_unique<Hotkey>();
    return hotkey->registerHotkey();
}

void AppMain::installReopenHandler()
{
    instance.onShow = [this] { controller->show(); };
    instance.isShowing = [this] { return controller->isShowing(); };
}

void AppMain::observeToggle()
{
    instance.onToggle = [this] { toggleLauncher(); };
    if (hotkey)
        QObject::connect(hotkey.get(), &Hotkey::pressed, qApp, [this] { toggleLauncher(); });
}

void AppMain::installShortcutHandler()
{
    shortcuts = std::make_unique<ShortcutHandler>(*controller);
    shortcuts->onQuit = [] { QCoreApplication::quit(); };
    // Opened from the event loop, not from inside the event that asked for it.
    shortcuts->onMenu = [this](QPoint global) {
        QTimer::singleShot(0, qApp, [this, global] { showLauncherMenu(global); });
    };
}

void AppMain::startAppWatcher()
{
    startInstallWatcher();
}

void AppMain::startBundleWatch()
{
    // The watch quits the program the moment its bundle goes; only a bundle install has one.
    if (const auto bundle = ownBundle()) {
        removalWatch = std::make_unique<BundleRemovalWatch>(*bundle, [this] { bundleRemoved(); });
        removalWatch->start();
    }
}

std::optional<std::string> AppMain::ownBundle() const
{
    // A preview beside a running Veyra leaves the bundle's care (its entry, its helper, its watch) to
    // the running one.
    return alongside ? std::nullopt : SelfInstall::runningBundle();
}

void AppMain::bundleRemoved()
{
    if (isReplacingSelf)
        return;
    QCoreApplication::quit();
}

bool AppMain::didShowWelcome()
{
    return Preferences::didShowWelcome();
}

void AppMain::scheduleWelcome(bool thenShowLauncher)
{
    QTimer::singleShot(0, qApp, [this, thenShowLauncher] { welcome->presentIfNeeded(thenShowLauncher); });
}

void AppMain::showLauncher()
{
    controller->show();
}

void AppMain::scheduleUpdateCheck(double seconds)
{
    if (!appUpdater)
        return;
    QTimer::singleShot(int(seconds * 1000), appUpdater.get(),
        [updater = appUpdater.get()] { updater->checkForUpdates(false); });
}

void AppMain::showLauncherMenu(QPoint global)
{
    if (alerts->isPresenting())
        return;
    QMenu menu;
    actions->populate(menu);
    // The launcher stays while its menu is up.
    GridView& grid = controller->grid();
    const bool suspended = grid.suspendDismiss;
    grid.suspendDismiss = true;
    menu.exec(global);
    grid.suspendDismiss = suspended;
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
    if (const auto display = unreachableX11Display()) {
        std::fprintf(stderr,
            "veyra: cannot open the display %s (no X server answers there); run `veyra --check` or "
            "`veyra --snapshot FILE.png` without one\n",
            display->c_str());
        return 1;
    }

    QApplication app(argc, argv);
    ApplicationInfo::applyToApplication();
    initUiResources();
    // The launcher hides rather than closes; the program ends only when asked to.
    QApplication::setQuitOnLastWindowClosed(false);
    // A logout's SIGTERM (or a kill, or the cleanup helper stopping a copy whose bundle was trashed)
    // ends Veyra as its menu's quit does, with what it still has to write saved.
    QuitSignals quitSignals([](int) { QCoreApplication::quit(); });

    // A running Veyra takes this request over; this process then has nothing left to do. The bus name
    // is the usual road; the lock in the runtime folder also stands when there is no bus, and keeps a
    // second process from writing the user's files beside a first one that does not answer. A bundle
    // that must be moved first neither hands over nor takes either: its start only asks to be moved.
    const bool mustMove = SelfInstall::mustMoveFirst();
    SingleInstance instance;
    InstanceLock lock;
    // A preview asked for while Veyra runs opens beside it, and writes nothing.
    const bool alongside = !mustMove && line.preview && lock.tryTake() == InstanceLock::Outcome::unanswered;
    if (!alongside && !mustMove) {
        // One wait for the whole exchange, the bus's part and the socket's: a first one that is stopped
        // is given up on in time, and drops the request when it is woken.
        const auto request = line.toggle ? HandOverRequest::Action::toggle : HandOverRequest::Action::show;
        const auto deadline
            = HandOverDeadline::after(HandOverRequest::Clock::now(), HandOverDeadline::defaultWait);
        if (instance.start(request, deadline) == SingleInstance::Role::handedOver)
            return 0;
        switch (lock.start(request, deadline)) {
        case InstanceLock::Outcome::handedOver:
            return 0;
        case InstanceLock::Outcome::unanswered:
            std::fprintf(stderr,
                "veyra: another Veyra (process %ld) is running but does not answer; not starting a second "
                "one (lock %s)\n",
                lock.holder(), lock.lockFile().c_str());
            return 1;
        case InstanceLock::Outcome::unsafe:
            // Without a lock of our own two could write the user's files at once.
            std::fprintf(stderr, "veyra: cannot keep Veyra to one process: %s; not starting\n",
                lock.problem().c_str());
            return 1;
        case InstanceLock::Outcome::owner:
            break;
        }
        // The only writer now: what killed saves left behind can go, the caches' included.
        removeStaleTemporaries();
        AtomicFile::removeStaleTemporaries(IndexCache::filePath());
        RenderedIconCache::removeStaleTemporaries(RenderedIconCache::defaultFolder());
        SelfInstall::removeUpdateLeftovers();
        Store::finishInterruptedReplace(Store::fileURL());
    }

    Preferences::registerDefaults();
    shared() = std::make_unique<AppMain>(line, instance, &lock, alongside);
    StartupTrace::install(shared()->launcher());
    shared()->didFinishLaunching();
    lock.onRequest = [&instance](HandOverRequest::Action request) {
        if (request == HandOverRequest::Action::toggle)
            instance.toggle();
        else
            instance.show();
    };
    const int status = app.exec();
    shared().reset();
    return status;
}

} // namespace veyra
