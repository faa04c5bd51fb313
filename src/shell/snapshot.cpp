#include "shell/snapshot.h"

#include "core/state/file_state_store.h"
#include "core/state/preferences.h"
#include "platform/application_info.h"
#include "platform/discovery/system_app_sources.h"
#include "platform/workspace/app_opener.h"
#include "ui/grid/grid_view.h"
#include "ui/icons/system_icons.h"
#include "ui/launcher/backdrop_view.h"
#include "ui/launcher/launcher_controller.h"
#include "ui/launcher/launcher_window.h"
#include "ui/launcher/lumora_search_field.h"
#include "ui/launcher/root_view.h"
#include "ui/ui_resources.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtGui/QImageWriter>
#include <QtWidgets/QApplication>

#include <cstdio>

namespace veyra {

namespace {
// The user's settings as they are, with any write kept in memory: a snapshot changes nothing.
class ReadOnlySettings final : public DefaultsStore {
public:
    std::optional<Value> userValue(const std::string& key) const override
    {
        if (auto it = overlay.find(key); it != overlay.end())
            return it->second;
        return user.userValue(key);
    }
    void setUserValue(const std::string& key, const Value& value) override { overlay[key] = value; }

private:
    JsonDefaultsStore user { JsonDefaultsStore::defaultFile() };
    std::map<std::string, Value> overlay;
};

// Opens nothing: a snapshot is never clicked.
class NoOpener final : public AppOpener {
public:
    bool open(const std::string&) override { return false; }
    void reveal(const std::string&) override { }
};

// Runs the event loop until `done` holds or the time is up; answers whether it holds.
template <class Condition> bool settle(Condition done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

bool gridIsStill(GridView& grid)
{
    return !grid.isLoadingIcons() && grid.rasters().queuedCount() == 0 && grid.rasters().runningCount() == 0
        && grid.runningMoves() == 0 && !grid.isTurningPage();
}
} // namespace

int Snapshot::run(int argc, char** argv, const CommandLine& line)
{
    // Offscreen unless the caller chose a platform: the picture needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ApplicationInfo::applyToApplication();
    initUiResources();

    Preferences::useStore(std::make_shared<ReadOnlySettings>());
    Preferences::registerDefaults();
    if (line.appearance)
        Preferences::setAppearanceMode(*line.appearance);

    auto sources = std::make_shared<SystemAppSources>(
        SystemAppSources::systemRoots(), Preferences::includeDesktopEntries());
    AppIndex index(sources);
    index.scan();

    LauncherController::Services services;
    services.opener = std::make_shared<NoOpener>();
    services.renderIcon = SystemIcons::renderFunction(SystemIcons::fileIconSource());
    services.collect = [] { return std::vector<IndexedApp> {}; };
    // The user's arrangement as it is, in memory: a snapshot writes nothing back.
    services.state = std::make_shared<MemoryStateStore>(FileStateStore::read());
    LauncherController::Options options;
    options.fadeIn = options.fadeOut = 0;
    options.pictureDesktop = false;
    LauncherController launcher(std::move(services), options);
    launcher.root().backdrop()->setOpaqueFill(true);
    GridView& grid = launcher.grid();
    grid.setIndex(&index);

    // The saved layout brought up to date in memory, as a rescan would.
    std::vector<std::string> found;
    for (const auto& app : index.apps())
        found.push_back(app.path);
    launcher.arrangement().reconcile(found);

    launcher.show();
    // The picture has the size asked for, whatever the offscreen screen measures.
    launcher.window().setWindowState(Qt::WindowNoState);
    launcher.window().setGeometry(0, 0, line.snapshotWidth, line.snapshotHeight);
    if (line.search)
        launcher.search().setText(QString::fromStdString(*line.search));
    // Let the first layout pass and the icon preparation start, then wait for everything to come to rest.
    QCoreApplication::processEvents();
    settle([&] { return gridIsStill(grid); }, settleTimeoutMs);

    const QImage picture = launcher.window().grab().toImage();
    QImageWriter writer(QString::fromStdString(*line.snapshot), "png");
    if (!writer.write(picture)) {
        std::fprintf(stderr, "veyra: cannot write %s: %s\n", line.snapshot->c_str(),
            writer.errorString().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

} // namespace veyra
