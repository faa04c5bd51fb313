// The arranging hot paths: one pointer move of a drag through the pure session (resolve, preview
// order) and through the real grid offscreen at 1920 × 1080 (session, preview layout, one painted
// frame), and recording a step of a large layout in the undo history, with the history's memory.
// A saved layout naming 100,000 apps of which a scan finds 300: the reconcile's halves (the main
// thread's copy and hand-over against the worker's fit), and a whole start of the launcher over it
// (shown, scanned, reconciled), timed by the main thread's CPU clock, with the process's peak memory.
// The restore submenu's list at 30,000 installed apps with all ten arrangements kept on disk, each of
// about 30,000 apps: the first listing, one with nothing changed, and one after an edit and a scan.

#include "grid_bench_main.h"

#include "core/arrange/arrangement.h"
#include "core/arrange/drag_session.h"
#include "core/arrange/layout_history.h"
#include "core/catalog/store.h"
#include "core/discovery/app_index.h"
#include "core/discovery/app_sources.h"
#include "core/state/file_state_store.h"
#include "core/state/preferences.h"
#include "core/state/state_store.h"
#include "desktop_entry_set.h"
#include "platform/workspace/app_opener.h"
#include "support/inert_services.h"
#include "ui/grid/grid_view.h"
#include "ui/grid/tile_arranger.h"
#include "ui/launcher/launcher_controller.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace veyra;

namespace {

constexpr int viewWidth = 1920;
constexpr int viewHeight = 1080;
constexpr int gridApps = 500;
constexpr int historyApps = 1000;
constexpr int namedApps = 100000;
constexpr int foundApps = 300;

std::string appPath(int i)
{
    return "/Applications/Application number " + std::to_string(i) + ".app";
}

Layout apps(int count)
{
    Layout nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(Node::app(appPath(i)));
    return nodes;
}

void BM_SessionMove(benchmark::State& state)
{
    DragScene scene;
    for (int i = 0; i < gridApps; ++i)
        scene.items.push_back({ appKey(appPath(i)), false, appPath(i), std::nullopt });
    scene.metrics = GridMetrics::make({ viewWidth, viewHeight }, GridDensity::automatic);
    scene.pageCount = scene.metrics.pageCount(gridApps);
    double now = 0;
    DragSession session([&] { return now; });
    const Rect first = scene.metrics.cellFrame(0);
    session.press(scene, 0, first.center());
    session.move({ first.midX() + 20, first.midY() });
    // Between the margins of cells far apart on the page: every move changes the intent.
    const Rect a = scene.metrics.cellFrame(3), b = scene.metrics.cellFrame(scene.metrics.slotsPerPage() - 2);
    bool flip = false;
    for (auto _ : state) {
        const Rect& r = (flip = !flip) ? a : b;
        auto update = session.move({ r.midX() + 8, r.maxY() - 4 });
        benchmark::DoNotOptimize(update);
        benchmark::DoNotOptimize(session.previewKeys());
    }
}
BENCHMARK(BM_SessionMove)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void sendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target->mapToGlobal(at),
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void BM_GridDragFrame(benchmark::State& state)
{
    auto view = std::make_unique<GridView>([](const std::string& path, int edge) {
        QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor::fromHsv(static_cast<int>(std::hash<std::string> {}(path) % 360), 160, 220));
        return image;
    });
    view->setGridSettings({ false, 0, GridDensity::automatic });
    view->resize(viewWidth, viewHeight);
    view->setNodes(apps(gridApps));
    view->show();
    QCoreApplication::processEvents();
    QImage frame(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const GridMetrics& m = view->metrics();
    const Rect first = m.cellFrame(0);
    QWidget* surface = view->viewport();
    sendMouse(surface, QEvent::MouseButtonPress, { first.midX(), first.midY() }, Qt::LeftButton);
    sendMouse(surface, QEvent::MouseMove, { first.midX() + 20, first.midY() }, Qt::LeftButton);
    const Rect a = m.cellFrame(3), b = m.cellFrame(m.slotsPerPage() - 2);
    bool flip = false;
    for (auto _ : state) {
        const Rect& r = (flip = !flip) ? a : b;
        sendMouse(surface, QEvent::MouseMove, { r.midX() + 8, r.maxY() - 4 }, Qt::LeftButton);
        frame.fill(Qt::black);
        QPainter painter(&frame);
        view->render(&painter);
        painter.end();
        // The replaced tile animations are deleted later; let that happen as the event loop would.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    sendMouse(surface, QEvent::MouseButtonRelease, { first.midX(), first.midY() }, Qt::NoButton);
}
BENCHMARK(BM_GridDragFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

void BM_HistoryRecord(benchmark::State& state)
{
    const Layout a = apps(historyApps);
    Layout b = a;
    std::swap(b.front(), b.back());
    LayoutHistory history;
    history.reset(a);
    bool flip = false;
    for (auto _ : state)
        history.record((flip = !flip) ? b : a);

    // A full history of this layout: the default number of steps, each a whole copy.
    const std::size_t before = heapInUse();
    {
        LayoutHistory full;
        full.reset(a);
        for (std::size_t i = 0; i < LayoutHistory::defaultCapacity; ++i)
            full.record(i % 2 ? a : b);
        state.counters["full_history_kib"] = static_cast<double>(heapInUse() - before) / 1024.0;
    }
}
BENCHMARK(BM_HistoryRecord)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

double mainThreadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double peakMiB()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Every tenth of the first 3,000 named apps is still installed.
std::vector<std::string> found()
{
    std::vector<std::string> paths;
    for (int i = 0; i < foundApps; ++i)
        paths.push_back(appPath(i * 10));
    return paths;
}

void BM_ReconcileMainThread(benchmark::State& state)
{
    UserState start;
    start.layout = apps(namedApps);
    const std::vector<std::string> scan = found();
    double mainSeconds = 0, workerSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Arrangement model(std::make_shared<MemoryStateStore>(start));
        state.ResumeTiming();
        double t0 = mainThreadSeconds();
        const Arrangement::ScanBasis basis = model.scanBasis();
        double t1 = mainThreadSeconds();
        Arrangement::ScanFit fit = Arrangement::fitScan(basis, scan);
        double t2 = mainThreadSeconds();
        model.applyScan(std::move(fit));
        double t3 = mainThreadSeconds();
        mainSeconds += (t1 - t0) + (t3 - t2);
        workerSeconds += t2 - t1;
        benchmark::DoNotOptimize(model.layout().size());
    }
    state.counters["main_ms"] = mainSeconds * 1e3 / double(state.iterations());
    state.counters["worker_ms"] = workerSeconds * 1e3 / double(state.iterations());
}
BENCHMARK(BM_ReconcileMainThread)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

using testing::NoOpener;
using testing::NoSources;

void BM_StartOverAHundredThousandNamedApps(benchmark::State& state)
{
    UserState start;
    start.layout = apps(namedApps);
    std::vector<IndexedApp> scan;
    for (const auto& path : found())
        scan.emplace_back(path, path.substr(14));
    for (auto _ : state) {
        AppIndex index { std::make_shared<NoSources>() };
        const double t0 = mainThreadSeconds();
        LauncherController::Services services;
        services.opener = std::make_shared<NoOpener>();
        services.renderIcon = [](const std::string&, int edge) {
            QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::darkCyan);
            return image;
        };
        services.collect = [scan] { return scan; };
        services.state = std::make_shared<MemoryStateStore>(start);
        LauncherController::Options options;
        options.fadeIn = options.fadeOut = 0;
        options.pictureDesktop = false;
        auto launcher = std::make_unique<LauncherController>(std::move(services), options);
        launcher->show();
        QEventLoop loop;
        launcher->onRescanApplied = [&loop] { loop.quit(); };
        launcher->rescan(index, true);
        loop.exec();
        QCoreApplication::processEvents();
        state.SetIterationTime(mainThreadSeconds() - t0);
        if (launcher->nodes().size() != std::size_t(foundApps))
            state.SkipWithError("the reconcile did not apply");
        launcher.reset();
    }
    state.counters["peak_mib"] = peakMiB();
}
BENCHMARK(BM_StartOverAHundredThousandNamedApps)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The kept arrangements as a long-used installation of 30,000 desktop entries has them: the current
// layout has 60 folders of 8 apps at the front; the arrangement kept k saves ago had 60 - 2k of those
// folders, 15k apps since uninstalled and lacked the 15k newest ones (a restore adds them at the end).
constexpr int installedApps = 30000;
constexpr int keptFolders = 60;
constexpr int folderSize = 8;
constexpr int changedPerSave = 15;

std::string entryPath(int i)
{
    const std::string n = bench::entryNumber(i);
    return i % bench::vendorFolderEvery == 0 ? "/usr/share/applications/vendor/app" + n + ".desktop"
                                             : "/usr/share/applications/org.example.app" + n + ".desktop";
}

Layout arrangedAgo(int saves)
{
    Layout nodes;
    const int folders = keptFolders - 2 * saves;
    for (int f = 0; f < folders; ++f) {
        std::vector<std::string> members;
        for (int m = 0; m < folderSize; ++m)
            members.push_back(entryPath(f * folderSize + m));
        nodes.push_back(Node::folder("folder-" + std::to_string(f), "文件夹 " + std::to_string(f), members));
    }
    for (int i = folders * folderSize; i < installedApps - changedPerSave * saves; ++i)
        nodes.push_back(Node::app(entryPath(i)));
    for (int i = 0; i < changedPerSave * saves; ++i)
        nodes.push_back(
            Node::app("/usr/share/applications/org.example.gone" + std::to_string(i) + ".desktop"));
    return nodes;
}

std::vector<std::string> installedScan(int count = installedApps)
{
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i)
        paths.push_back(entryPath(i));
    return paths;
}

// The layout and all ten kept arrangements, written once for the process.
const std::filesystem::path& keptTemplate()
{
    // Never destroyed: the removal registered while it is made would run after its destructor.
    static const std::filesystem::path* const folder = [] {
        char pattern[] = "/tmp/veyra-bench-kept-XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        const auto* made = new std::filesystem::path(pattern);
        const std::filesystem::path file = *made / "layout.json";
        Store::writeFile(file, arrangedAgo(0));
        for (int slot = Store::keptCount - 1; slot >= 0; --slot)
            Store::writeFile(Store::keptPath(file, slot), arrangedAgo(slot + 1));
        std::atexit([] { std::filesystem::remove_all(keptTemplate()); });
        return made;
    }();
    return *folder;
}

// A data folder of its own, copied from the template: a save that drops an app keeps the layout it
// replaces, which would move the kept files of every scene after it.
struct KeptFolder {
    std::filesystem::path path;
    KeptFolder()
    {
        char pattern[] = "/tmp/veyra-bench-kept-scene-XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        path = pattern;
        for (const auto& file : std::filesystem::directory_iterator(keptTemplate()))
            std::filesystem::copy_file(file.path(), path / file.path().filename());
    }
    ~KeptFolder() { std::filesystem::remove_all(path); }
};

struct KeptScene {
    KeptFolder folder;
    std::shared_ptr<FileStateStore> store = std::make_shared<FileStateStore>(folder.path);
    Arrangement model { store };
    KeptScene() { model.reconcile(installedScan()); }
};

bool listsAllKept(benchmark::State& state, const std::vector<Arrangement::KeptLayout>& kept)
{
    if (kept.size() == std::size_t(Store::keptCount) && kept.back().apps == installedApps
        && kept.back().folders == keptFolders - 2 * Store::keptCount)
        return true;
    state.SkipWithError("the kept arrangements are not listed as made");
    return false;
}

// A new store and arrangement each time: every kept file read and fitted.
void BM_KeptLayoutsFirst(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<KeptScene>();
        state.ResumeTiming();
        const auto kept = scene->model.keptLayouts();
        state.PauseTiming();
        if (!listsAllKept(state, kept))
            break;
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KeptLayoutsFirst)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The menu opened again with nothing changed.
void BM_KeptLayoutsAgain(benchmark::State& state)
{
    KeptScene scene;
    listsAllKept(state, scene.model.keptLayouts());
    for (auto _ : state) {
        const auto kept = scene.model.keptLayouts();
        benchmark::DoNotOptimize(kept.data());
    }
}
BENCHMARK(BM_KeptLayoutsAgain)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Opened again after one app was dragged elsewhere (the layout changed, its write landed).
void BM_KeptLayoutsAfterAnEdit(benchmark::State& state)
{
    KeptScene scene;
    listsAllKept(state, scene.model.keptLayouts());
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        scene.model.reorder(appKey(entryPath(1000)), (flip = !flip) ? 2000 : 1000);
        scene.model.restartHistory(); // fifty whole copies of this layout would be 240 MB
        scene.model.flush();
        state.ResumeTiming();
        const auto kept = scene.model.keptLayouts();
        benchmark::DoNotOptimize(kept.data());
    }
}
// The step before each timed call writes the whole layout: a fixed count keeps the run short.
BENCHMARK(BM_KeptLayoutsAfterAnEdit)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Opened again after a scan that found one app more than the one before (a new app installed).
void BM_KeptLayoutsAfterAScan(benchmark::State& state)
{
    KeptScene scene;
    listsAllKept(state, scene.model.keptLayouts());
    std::vector<std::string> scan = installedScan();
    for (auto _ : state) {
        state.PauseTiming();
        scan.push_back("/usr/share/applications/org.example.new" + std::to_string(scan.size()) + ".desktop");
        scene.model.reconcile(scan);
        scene.model.flush();
        state.ResumeTiming();
        const auto kept = scene.model.keptLayouts();
        benchmark::DoNotOptimize(kept.data());
    }
}
// The step before each timed call writes the whole layout: a fixed count keeps the run short.
BENCHMARK(BM_KeptLayoutsAfterAScan)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return veyra::bench::runGridBenchmarks(argc, argv, [](const veyra::bench::RecordingReporter& reporter) {
        veyra::bench::printGoal(
            "session move (500 tiles) / 0.1 ms", reporter.ratio("BM_SessionMove/repeats:5", 0.0001), 1);
        veyra::bench::printGoal("drag move with preview and frame / 8 ms",
            reporter.ratio("BM_GridDragFrame/repeats:5", 0.008), 1);
        veyra::bench::printGoal(
            "history step (1,000 apps) / 1 ms", reporter.ratio("BM_HistoryRecord/repeats:5", 0.001), 1);
        veyra::bench::printGoal("kept arrangements listed again (30,000 apps) / 5 ms",
            reporter.ratio("BM_KeptLayoutsAgain/repeats:5", 0.005), 1);
    });
}
