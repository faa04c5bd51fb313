// The launcher's two start-up paths against its goals:
//  - a whole `veyra` process, from the moment it is started to its first painted frame and to its first
//    frame with the icons of the first pages drawn, with 500 desktop applications, their icon files in
//    the page cache and evicted from it;
//  - show() of a launcher that is already running, to its first painted frame.
// Uses the offscreen platform unless DISPLAY names a display (then xcb, with the desktop pictured and
// blurred before each show, as on a real desktop).

#include "bench_environment.h"
#include "bench_report.h"

#include "core/catalog/catalog.h"
#include "core/discovery/app_index.h"
#include "platform/discovery/system_app_sources.h"
#include "platform/workspace/app_opener.h"
#include "ui/grid/grid_view.h"
#include "ui/icons/system_icons.h"
#include "ui/launcher/launcher_controller.h"
#include "ui/launcher/launcher_window.h"
#include "ui/launcher/root_view.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtWidgets/QApplication>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace veyra;

namespace {

constexpr int appCount = 500;
constexpr int settleTimeoutMs = 30000;

fs::path benchRoot;
QString veyraPath;
double peakChildMiB = 0;

long long monotonicNs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// 500 desktop entries with an SVG icon each, under <root>/share, like a well-stocked desktop.
void makeApps(const fs::path& root)
{
    const fs::path apps = root / "share/applications", icons = root / "share/icons/hicolor/scalable/apps";
    fs::create_directories(apps);
    fs::create_directories(icons);
    std::ofstream(root / "share/icons/hicolor/index.theme")
        << "[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps\n\n[scalable/apps]\nSize=128\nMinSize=16\n"
           "MaxSize=512\nType=Scalable\n";
    for (int i = 0; i < appCount; ++i) {
        const std::string id = "bench-app-" + std::to_string(i);
        std::ofstream(apps / (id + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=Bench App " << i << "\nName[zh_CN]=测试应用 " << i
            << "\nExec=true\nIcon=" << id << "\n";
        const int hue = (i * 37) % 360;
        std::ofstream(icons / (id + ".svg"))
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\"><defs><linearGradient "
               "id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" stop-color=\"hsl("
            << hue << ",70%,62%)\"/><stop offset=\"1\" stop-color=\"hsl(" << hue
            << ",80%,40%)\"/></linearGradient></defs><rect x=\"8\" y=\"8\" width=\"112\" height=\"112\" "
               "rx=\"26\" fill=\"url(#g)\"/><circle cx=\"64\" cy=\"64\" r=\""
            << 16 + i % 24 << "\" fill=\"#fff\" fill-opacity=\"0.8\"/></svg>\n";
    }
}

// Drops the icon and entry files from the page cache, so the next start reads them from the disk.
void evict(const fs::path& root)
{
    ::sync();
    for (const auto& e : fs::recursive_directory_iterator(root / "share")) {
        if (!e.is_regular_file())
            continue;
        const int fd = ::open(e.path().c_str(), O_RDONLY);
        if (fd >= 0) {
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
}

QProcessEnvironment processEnvironment()
{
    QProcessEnvironment env = bench::veyraEnvironment(benchRoot);
    env.insert("VEYRA_STARTUP_TRACE", "exit");
    return env;
}

// One start of the program; seconds to the first frame and to the first frame with icons.
std::pair<double, double> startOnce()
{
    QProcess p;
    p.setProcessEnvironment(processEnvironment());
    const long long start = monotonicNs();
    p.start(veyraPath, {});
    if (!p.waitForFinished(settleTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        return { -1, -1 };
    }
    long long frame = 0, icons = 0;
    std::istringstream err(p.readAllStandardError().toStdString());
    for (std::string word; err >> word;) {
        if (word == "first-frame")
            err >> frame;
        else if (word == "icons-ready")
            err >> icons;
    }
    rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    peakChildMiB = std::max(peakChildMiB, usage.ru_maxrss / 1024.0);
    if (!frame || !icons)
        return { -1, -1 };
    return { (frame - start) / 1e9, (icons - start) / 1e9 };
}

void processStart(benchmark::State& state, bool evictFirst)
{
    double iconsTotal = 0;
    for (auto _ : state) {
        if (evictFirst)
            evict(benchRoot);
        const auto [frame, icons] = startOnce();
        if (frame < 0) {
            state.SkipWithError("veyra did not report its frames");
            return;
        }
        state.SetIterationTime(frame);
        iconsTotal += icons;
    }
    state.counters["icons_ready_ms"] = benchmark::Counter(iconsTotal * 1000 / state.iterations());
}

void BM_ColdStartIconsCached(benchmark::State& state)
{
    processStart(state, false);
}
void BM_ColdStartIconsNotCached(benchmark::State& state)
{
    processStart(state, true);
}
BENCHMARK(BM_ColdStartIconsCached)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdStartIconsNotCached)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Notes the first paint of the launcher after each show.
class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

template <class Condition> bool settle(Condition done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > settleTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

void BM_ShowRunningToFirstFrame(benchmark::State& state)
{
    auto sources = std::make_shared<SystemAppSources>(SystemAppSources::systemRoots(), true);
    AppIndex index(sources);
    index.scan();
    LauncherController::Services services;
    services.opener = makeDesktopAppOpener();
    services.renderIcon = SystemIcons::renderFunction(SystemIcons::fileIconSource());
    services.collect = [] { return std::vector<IndexedApp> {}; };
    LauncherController::Options options;
    LauncherController launcher(std::move(services), options);
    launcher.grid().setIndex(&index);
    launcher.setNodes(Catalog::reconcile({}, index.sortedPaths()));
    FirstPaint paint;
    launcher.root().installEventFilter(&paint);
    launcher.grid().viewport()->installEventFilter(&paint);

    // A first show prepares the icons; the measured shows find them ready, as a running launcher does.
    launcher.show();
    settle([&] { return !launcher.grid().isLoadingIcons() && launcher.grid().rasters().queuedCount() == 0; });
    for (auto _ : state) {
        bool hidden = false;
        launcher.hide([&] { hidden = true; });
        settle([&] { return hidden; });
        paint.painted = false;
        QElapsedTimer clock;
        clock.start();
        launcher.show();
        if (!settle([&] { return paint.painted; })) {
            state.SkipWithError("no frame");
            return;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
    state.counters["apps"] = double(index.apps().size());
}
BENCHMARK(BM_ShowRunningToFirstFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/veyra-bench-launcher-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    benchRoot = pattern;
    fs::create_directories(benchRoot / "home");
    makeApps(benchRoot);
    veyraPath = QString::fromStdString((fs::read_symlink("/proc/self/exe").parent_path() / "veyra").string());

    // The in-process benchmark sees the same 500 apps.
    ::setenv("HOME", (benchRoot / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (benchRoot / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (benchRoot / "data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (benchRoot / "share").c_str(), 1);
    if (!std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    bench::RecordingReporter reporter;
    const int status = bench::runBenchmarks(argc, argv, reporter);
    const double warm = reporter.seconds("BM_ColdStartIconsCached/iterations:5/manual_time");
    const double cold = reporter.seconds("BM_ColdStartIconsNotCached/iterations:5/manual_time");
    const double show = reporter.seconds("BM_ShowRunningToFirstFrame/iterations:20/manual_time");
    if (show >= 0)
        bench::printGoal("show() of a running launcher to its first frame / 100 ms", show / 0.1, 1);
    if (warm >= 0)
        bench::printGoal("process start to first frame, 500 apps, icons cached / 600 ms", warm / 0.6, 1);
    if (cold >= 0)
        bench::printGoal("process start to first frame, 500 apps, icons not cached / 600 ms", cold / 0.6, 1);
    std::printf("peak resident memory of a veyra process with 500 apps: %.1f MiB\n", peakChildMiB);
    std::error_code ec;
    fs::remove_all(benchRoot, ec);
    return status;
}
