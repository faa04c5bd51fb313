#include "ui/launcher/launcher_controller.h"

#include "core/catalog/store.h"

#include "core/discovery/app_paths.h"
#include "core/launcher/screen_choice.h"
#include "core/state/save_failure_text.h"
#include "core/state/user_state.h"
#include "platform/desktop/desktop_appearance.h"
#include "platform/workspace/app_opener.h"
#include "ui/grid/grid_binding.h"
#include "ui/grid/grid_view.h"
#include "ui/launcher/backdrop_view.h"
#include "ui/launcher/launcher_window.h"
#include "ui/launcher/lumora_search_field.h"
#include "ui/launcher/pass_label.h"
#include "ui/launcher/root_view.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QFutureWatcher>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QMessageBox>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_set>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace veyra {

namespace {
// Gives the pages of freed heap back to the system. A scan of tens of thousands of desktop files
// frees most of what its reader threads and the passes after it allocated, but the allocator keeps
// those pages for the process; a launcher that then waits hidden for hours should not sit on them.
// Only after scans: trimmed at every hide, the next show would fault its pages in again.
void releaseFreedMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}
} // namespace

LauncherController::LauncherController(Services s, Options o)
    : services(std::move(s))
    , options(o)
    , launcherWindow(new LauncherWindow(options.preview))
    , gridView(new GridView(services.renderIcon))
    , model(options.readStateLater ? std::make_unique<Arrangement>(services.state, Arrangement::Deferred {})
                                   : std::make_unique<Arrangement>(services.state))
    , files(new QFileSystemWatcher(this))
    , filesSettle(new QTimer(this))
    , saveRetry(new QTimer(this))
    , scanQueue(std::make_unique<QThreadPool>())
{
    // One thread: scans do not compete.
    scanQueue->setMaxThreadCount(1);

    rootView = new RootView(gridView, [grid = gridView](const Theme& theme) { grid->applyTheme(theme); });
    launcherWindow->setRootView(rootView);
    launcherWindow->onCloseRequest = [this] { hide(); };
    fade = new QVariantAnimation(this);
    connect(fade, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& v) { setOpacity(v.toDouble()); });
    connect(fade, &QVariantAnimation::finished, this, [this] { endFade(); });
    fadeGuard = new QTimer(this);
    fadeGuard->setSingleShot(true);
    connect(fadeGuard, &QTimer::timeout, this, [this] { endFade(); });

    if (services.appearance) {
        rootView->setDesktopDark(services.appearance->isDark());
        connect(services.appearance, &DesktopAppearance::changed, this,
            [this](bool dark) { rootView->setDesktopDark(dark); });
    } else {
        rootView->setDesktopDark(DesktopAppearance::paletteIsDark());
    }
    launcherWindow->setShowsInTaskbar(model->launcherSettings().showInDock);
    launcherWindow->setAppearanceMode(model->launcherSettings().appearance);
    model->subscribe([this](const Arrangement::Change& change) { follow(change); });
    // The grid's one subscriber: it shows the arrangement and follows its changes.
    binding = std::make_unique<GridBinding>(*model, *gridView);
    // Another program (or the user with an editor) changing the files: the open launcher follows.
    filesSettle->setSingleShot(true);
    filesSettle->setInterval(filesSettleMs);
    connect(filesSettle, &QTimer::timeout, this, [this] { model->refresh(); });
    connect(files, &QFileSystemWatcher::directoryChanged, filesSettle, qOverload<>(&QTimer::start));
    // Saves that failed are told of and tried again from the main thread; the store reports them from
    // its writer.
    saveRetry->setInterval(options.saveRetry);
    connect(saveRetry, &QTimer::timeout, this, [this] { model->retrySaves(); });
    model->onSaveProblem([this] {
        QMetaObject::invokeMethod(
            this, [this] { followSaves(); }, Qt::QueuedConnection);
    });
    watchFiles();
    wireGrid();
    wireSearch();
}

LauncherController::~LauncherController()
{
    // The store may outlive this controller and still report.
    model->onSaveProblem({});
    fadeDone = {};
    fade->stop();
    fadeGuard->stop();
    scanQueue->waitForDone();
    // The binding holds the grid, which goes with the window.
    binding.reset();
    delete launcherWindow;
    model->flush();
}

LumoraSearchField& LauncherController::search() const
{
    return *rootView->search();
}

QString LauncherController::launchFailureText(const std::string& path) const
{
    const std::string name
        = lastIndex ? lastIndex->name(path) : AppPaths::withoutAppSuffix(AppPaths::lastComponent(path));
    QString text = QStringLiteral("无法打开“%1”").arg(QString::fromStdString(name));
    if (const std::string why = services.opener->lastError(); !why.empty())
        text += QStringLiteral("：") + QString::fromStdString(why);
    return text;
}

void LauncherController::wireGrid()
{
    gridView->onLaunch = [this](const std::string& path) { launch(path); };
    // The file manager would open under the launcher, which stays above other windows; step aside.
    gridView->onReveal = [this](const std::string& path) {
        services.opener->reveal(path);
        hide();
    };
    gridView->onBackgroundClick = [this] { hide(); };
    gridView->onRequestDismiss = [this] { hide(); };
    gridView->onHint = [this](const QString& text) { rootView->setHint(text); };
    // The first preparation of icons shows as a card; later ones happen inside the full launcher.
    gridView->onIconLoadChange = [this](bool loading) {
        if (loading && !iconsPreparedOnce)
            rootView->setIconLoadPanel(true);
        if (!loading) {
            iconsPreparedOnce = true;
            if (rootView->isIconLoadPanel()) {
                rootView->setIconLoadPanel(false);
                rootView->bringChromeForward();
                if (showing)
                    search().focus();
            }
        }
    };
    gridView->onFolderOpenChange = [this](bool open) {
        if (!open)
            rootView->bringChromeForward();
    };
    gridView->onFocusSearch = [this](const std::optional<QString>& text) {
        if (text)
            search().setText(*text);
        search().focus();
    };
}

QString LauncherController::appGoneMessage(const QString& name)
{
    return QString::fromUtf8(appGoneStart) + name + QString::fromUtf8(appGoneEnd);
}

void LauncherController::launch(const std::string& path)
{
    const auto exists = [this](const std::string& p) {
        std::error_code ec;
        return services.appExists ? services.appExists(p) : std::filesystem::exists(p, ec);
    };
    if (exists(path)) {
        if (services.opener->open(path)) {
            model->recordLaunch(path);
            hide();
            return;
        }
        // Still there but nothing started (a bundle without its executable, a broken entry): say why
        // and stay open; it is no launch, so the recents do not record it. Removed while it was being
        // opened counts as gone, below.
        if (exists(path)) {
            rootView->setHint(launchFailureText(path));
            return;
        }
    }
    // Removed since the last scan (the watcher's rescan is still on its way): say so instead of
    // starting nothing, and bring the list up to date so the tile goes.
    const QString name = lastIndex
        ? QString::fromStdString(lastIndex->name(path))
        : QString::fromStdString(AppPaths::withoutAppSuffix(AppPaths::lastComponent(path)));
    if (services.tellAppGone) {
        services.tellAppGone(name);
    } else {
        // Shown, not run: this is a click's or a key's handler, which a loop of the box's own would hold
        // up. The launcher stays until the box is answered.
        gridView->suspendDismiss = true;
        auto* box = new QMessageBox(launcherWindow);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setObjectName(QStringLiteral("app-gone"));
        box->setIcon(QMessageBox::Information);
        box->setText(appGoneMessage(name));
        box->setInformativeText(QString::fromUtf8(appGoneInformative));
        box->addButton(QString::fromUtf8(appGoneOk), QMessageBox::AcceptRole);
        connect(box, &QDialog::finished, this, [this] { gridView->suspendDismiss = false; });
        box->open();
    }
    if (lastIndex)
        rescan(*lastIndex, true);
}

void LauncherController::wireSearch()
{
    search().onTextChange = [this](const QString& text) { gridView->setQuery(text); };
    search().onCommand = [this](QKeyEvent* event) { return gridView->handleKey(event); };
}

void LauncherController::setNodes(Layout nodes)
{
    model->replaceLayout(std::move(nodes));
}

const Layout& LauncherController::nodes() const
{
    return model->layout();
}

void LauncherController::follow(const Arrangement::Change& change)
{
    // A look or taskbar setting changed (the tray menu, another program): the open launcher follows.
    if (!change.has(Arrangement::Change::launcher))
        return;
    launcherWindow->setAppearanceMode(model->launcherSettings().appearance);
    launcherWindow->setShowsInTaskbar(model->launcherSettings().showInDock);
}

void LauncherController::watchFiles()
{
    // A folder that does not exist yet (a first start) is watched once it does: this is called again
    // after each scan and before each show.
    const QStringList watched = files->directories();
    for (const auto& folder : model->watchedFolders()) {
        const QString path = QString::fromStdString(folder);
        if (!watched.contains(path) && QFileInfo(path).isDir())
            files->addPath(path);
    }
}

void LauncherController::applyAppearance()
{
    model->refresh();
    launcherWindow->setAppearanceMode(model->launcherSettings().appearance);
}

void LauncherController::applyTaskbarSetting()
{
    model->refresh();
    launcherWindow->setShowsInTaskbar(model->launcherSettings().showInDock);
}

QScreen* LauncherController::chooseScreen() const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return nullptr;
    std::vector<std::uint32_t> numbers;
    for (QScreen* s : screens)
        numbers.push_back(ScreenChoice::screenNumber({ s->name().toStdString(),
            s->manufacturer().toStdString(), s->model().toStdString(), s->serialNumber().toStdString() }));
    std::optional<std::size_t> underMouse;
    if (QScreen* mouse = QGuiApplication::screenAt(QCursor::pos()))
        underMouse = std::size_t(screens.indexOf(mouse));
    const auto primary
        = std::size_t(std::max<qsizetype>(0, screens.indexOf(QGuiApplication::primaryScreen())));
    const LauncherSettings& settings = model->launcherSettings();
    const auto chosen
        = ScreenChoice::choose(settings.placement, numbers, underMouse, primary, settings.lastScreen);
    if (!chosen)
        return nullptr;
    // Written only when it changes: a settings write on every show would cost a file write each time.
    model->rememberScreen(numbers[*chosen]);
    return screens[qsizetype(*chosen)];
}

namespace {
struct ReadState {
    UserState state;
    std::filesystem::path unreadableLayout;
};
} // namespace

void LauncherController::readState(std::function<void()> arrived)
{
    auto* watcher = new QFutureWatcher<ReadState>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, arrived = std::move(arrived)] {
        watcher->deleteLater();
        ReadState read = watcher->future().takeResult();
        unreadableLayoutCopy = std::move(read.unreadableLayout);
        model->adopt(std::move(read.state));
        if (arrived)
            arrived();
    });
    // On the scan's thread: no scan starts before the files are in.
    watcher->setFuture(QtConcurrent::run(scanQueue.get(), [read = model->fileReader()] {
        ReadState result { read(), {} };
        // An empty layout may come of a file that could not be read; looking again costs the worker.
        if (result.state.layout.empty())
            result.unreadableLayout = Store::unreadableCopy();
        return result;
    }));
}

bool LauncherController::isReady() const
{
    return model->isLoaded();
}

void LauncherController::serveHeldRequests()
{
    if (!isReady())
        return;
    if (AppIndex* index = std::exchange(heldRescan, nullptr))
        rescan(*index, std::exchange(heldRescanSoft, true));
    if (held.takeShown())
        show();
}

void LauncherController::show()
{
    if (!isReady()) {
        held.hold(HeldRequests::Request::show);
        return;
    }
    if (showing) {
        raiseWindow();
        search().focus();
        return;
    }
    // A hide still fading out turns back from where it is: the window stays on screen with its picture
    // of the desktop (a new one would include the launcher) and its search.
    if (launcherWindow->isVisible()) {
        showing = true;
        gridView->prepareForShow();
        rootView->bringChromeForward();
        raiseWindow();
        search().focus();
        fadeTo(1.0, options.fadeIn, {});
        return;
    }
    if (onWillShow)
        onWillShow();
    // What another program changed in the files is taken in before the window appears, so nothing is
    // read while it is shown and typed into.
    model->refresh();
    watchFiles();
    QScreen* screen = chooseScreen();
    if (screen) {
        if (options.pictureDesktop && !options.preview)
            rootView->backdrop()->setDesktopPicture(screen->grabWindow(0).toImage());
        launcherWindow->placeOn(screen);
        gridView->rasters().setScale(screen->devicePixelRatio());
    }
    showing = true;
    gridView->prepareForShow();
    rootView->bringChromeForward();
    setOpacity(options.fadeIn > 0 ? 0.0 : 1.0);
    // Full screen as the desktop understands it, so panels and docks stay behind and Wayland, where a
    // window cannot place itself, still covers the screen.
    if (options.preview)
        launcherWindow->show();
    else
        launcherWindow->showFullScreen();
    raiseWindow();
    search().focus();
    fadeTo(1.0, options.fadeIn, {});
    if (model->saveProblem())
        followSaves();
}

void LauncherController::hide(std::function<void()> completion)
{
    // Not shown before the files are in; a show held until then is taken back.
    if (!isReady())
        held.hold(HeldRequests::Request::hide);
    if (completion)
        hideCompletions.push_back(std::move(completion));
    if (!showing) {
        // Either hidden already or fading out: then the completions run when the fade ends.
        if (!launcherWindow->isVisible() || fade->state() != QAbstractAnimation::Running)
            finishHide();
        return;
    }
    showing = false;
    gridView->prepareForHide();
    fadeTo(0.0, options.fadeOut, [this] { finishHide(); });
}

void LauncherController::toggle()
{
    if (!isReady()) {
        held.hold(HeldRequests::Request::toggle);
        return;
    }
    if (showing)
        hide();
    else
        show();
}

void LauncherController::tellOfUnreadableLayout()
{
    // A layout that came up with apps was read from a readable file; only an empty one needs the file
    // looked at again (parsing thousands of apps a second time would delay the first frame).
    if (!model->layout().empty())
        return;
    const auto copy = unreadableLayoutCopy ? *unreadableLayoutCopy : Store::unreadableCopy();
    if (!copy.empty())
        rootView->setHint(QString::fromUtf8(unreadableLayoutHint).arg(QString::fromStdString(copy.string())));
}

void LauncherController::tellOfUnreadableSettings(const std::filesystem::path& copy, bool keptPrevious)
{
    const char* text = keptPrevious ? unreadableSettingsKeptHint : unreadableSettingsDefaultsHint;
    rootView->setHint(QString::fromUtf8(text).arg(QString::fromStdString(copy.string())));
}

void LauncherController::followSaves()
{
    const auto problem = model->saveProblem();
    if (problem) {
        if (!saveRetry->isActive())
            saveRetry->start();
        // Told where it can be read: one that fails as the launcher hides (the recents of a launch)
        // would be wiped by the hide, so it waits for the next show.
        if (toldSaveProblem || !showing)
            return;
        toldSaveProblem = true;
        saveProblemHint = QString::fromStdString(SaveFailureText::hint(problem->error));
        rootView->setHint(saveProblemHint);
        return;
    }
    saveRetry->stop();
    if (!toldSaveProblem)
        return;
    toldSaveProblem = false;
    // Everything landed after all: the message is no longer true.
    if (rootView->hint()->text() == saveProblemHint)
        rootView->setHint(gridView->hintText());
}

void LauncherController::finishHide()
{
    launcherWindow->hide();
    setOpacity(1.0);
    // A moment the user is done with the launcher: what could not be saved is tried again.
    model->retrySaves();
    // A message of this show (a launch that failed, the unreadable layout) is not repeated at the next.
    rootView->setHint(gridView->hintText());
    // The next show starts with an empty search.
    if (!search().text().isEmpty())
        search().setText(QString());
    auto completions = std::move(hideCompletions);
    hideCompletions.clear();
    for (auto& c : completions)
        c();
}

namespace {
// Platforms without windows of their own (offscreen) neither stack nor fade windows.
bool hasRealWindows()
{
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}
} // namespace

void LauncherController::setOpacity(double value)
{
    opacity = value;
    if (hasRealWindows())
        launcherWindow->setWindowOpacity(value);
}

void LauncherController::raiseWindow()
{
    if (hasRealWindows())
        launcherWindow->raise();
    launcherWindow->activateWindow();
}

void LauncherController::fadeTo(double target, int duration, std::function<void()> done)
{
    // The fade this one replaces is abandoned, its end with it (a hide turned back never unmaps).
    fadeDone = {};
    fade->stop();
    fadeGuard->stop();
    fadeTarget = target;
    fadeDone = std::move(done);
    // A fade turned back halfway takes half the time.
    const int share = int(duration * std::min(1.0, std::abs(target - opacity)));
    if (share <= 0) {
        endFade();
        return;
    }
    fade->setDuration(share);
    fade->setStartValue(opacity);
    fade->setEndValue(target);
    fade->start();
    fadeGuard->start(share + fadeGraceMs);
}

void LauncherController::endFade()
{
    fadeGuard->stop();
    fade->stop();
    setOpacity(fadeTarget);
    if (auto done = std::exchange(fadeDone, {}))
        done();
}

void LauncherController::flushSaves()
{
    model->flush();
}

void LauncherController::rescan(AppIndex& index, bool soft)
{
    // A scan fitted to an arrangement without its files would save a layout made of the scan alone.
    if (!isReady()) {
        heldRescan = &index;
        heldRescanSoft = heldRescanSoft && soft;
        return;
    }
    // A held one is this one: the newest scan covers it, drawing every icon anew if it was to.
    if (std::exchange(heldRescan, nullptr))
        soft = std::exchange(heldRescanSoft, true) && soft;
    if (onWillRescan)
        onWillRescan();
    const long long generation = ++latestScan;
    lastIndex = &index;
    auto* watcher = new QFutureWatcher<AppScan>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, &index, soft] {
        watcher->deleteLater();
        // Only the newest scan is applied: an older one finishing late would bring back stale apps.
        if (generation == latestScan)
            fitScan(index, soft, generation, std::make_shared<AppScan>(watcher->future().takeResult()));
    });
    watcher->setFuture(QtConcurrent::run(scanQueue.get(), services.collect));
}

void LauncherController::fitScan(
    AppIndex& index, bool soft, long long generation, std::shared_ptr<AppScan> scan)
{
    // The reconcile is worked out on the scan's worker from a copy of the arrangement (a layout of
    // 100,000 apps costs the main thread the copy only); the index, the icons and the arrangement
    // then change together, in one pass of the grid.
    std::vector<std::string> found;
    found.reserve(scan->apps.size());
    for (const auto& app : scan->apps)
        found.push_back(app.path);
    auto* watcher = new QFutureWatcher<Arrangement::ScanFit>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, &index, soft, scan] {
        watcher->deleteLater();
        if (generation != latestScan)
            return;
        Arrangement::ScanFit fit = watcher->future().takeResult();
        // The user arranged (or another program changed the files) while the worker fitted: fit the
        // scan again to what is there now.
        if (!model->isCurrent(fit)) {
            fitScan(index, soft, generation, scan);
            return;
        }
        appliedScan = generation;
        index.replace(std::move(scan->apps));
        std::unordered_set<std::string> installed;
        for (const auto& app : index.apps())
            installed.insert(app.path);
        // Icons first, so the layout pass the reconcile causes asks for the missing ones; tiles keep
        // the image they show until the new one is ready.
        if (soft)
            gridView->rasters().retain(installed);
        else
            gridView->rasters().clear();
        // The new names and the reconciled layout land in one pass of the grid.
        binding->applyScan(index, std::move(fit));
        watchFiles();
        releaseFreedMemory();
        if (onRescanApplied)
            onRescanApplied();
    });
    watcher->setFuture(QtConcurrent::run(scanQueue.get(),
        [basis = model->scanBasis(), found = std::move(found),
            leftOut = scan->desktopEntriesLeftOut]() mutable {
            return Arrangement::fitScan(basis, std::move(found), leftOut);
        }));
    if (onFitting)
        onFitting();
}

} // namespace veyra
