// The launcher's two start-up paths against its goals:
//  - a whole `veyra` process, from the moment it is started to its first painted frame and to its first
//    frame with the icons of the first pages drawn, with 500 desktop applications, their icon files in
//    the page cache and evicted from it;
//  - show() of a launcher that is already running, to its first painted frame;
//  - at 500, 2,000, 10,000 and 30,000 generated apps (bench/desktop_entry_set.h), a running `veyra`
//    toggled through its instance socket as `veyra --toggle` does: each show to its first painted frame,
//    and the process's resident memory after its first frame and after the shows and hides;
//  - a rescan taken into an open launcher of 2,000 apps.
// Uses the offscreen platform unless DISPLAY names a display (then xcb, with the desktop pictured and
// blurred before each show, as on a real desktop).

#include "bench_environment.h"
#include "bench_report.h"
#include "bench_settle.h"
#include "desktop_entry_set.h"

#include "core/catalog/catalog.h"
#include "core/discovery/app_index.h"
#include "platform/desktop/instance_lock.h"
#include "platform/discovery/system_app_sources.h"
#include "platform/workspace/app_opener.h"
#include "support/inert_services.h"
#include "ui/grid/grid_view.h"
#include "ui/icons/system_icons.h"
#include "ui/launcher/launcher_controller.h"
#include "ui/launcher/launcher_window.h"
#include "ui/launcher/root_view.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtWidgets/QApplication>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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

using bench::settle;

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

// A rescan taken into an open launcher of 2,000 apps, on the main thread: from the fitted scan's return to
// the main thread (the index replaced, the arrangement reconciled) to the grid laid out again. Each scan
// adds one app, so every rescan changes the layout. Timed from the call of rescan() to onRescanApplied;
// the collect and the fit run on the scan's worker and are part of it, as they are for the user.
void BM_RescanIntoOpenLauncher(benchmark::State& state)
{
    constexpr int apps = 2000;
    std::vector<IndexedApp> scan;
    for (int i = 0; i < apps; ++i) {
        const std::string path = "/opt/bench/App " + std::to_string(i) + ".app";
        scan.emplace_back(path, "App " + std::to_string(i));
    }
    AppIndex index { std::make_shared<testing::NoSources>() };
    LauncherController::Services services;
    services.opener = std::make_shared<testing::NoOpener>();
    services.renderIcon = [](const std::string&, int edge) {
        QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::darkCyan);
        return image;
    };
    auto shared = std::make_shared<std::vector<IndexedApp>>(scan);
    services.collect = [shared] { return *shared; };
    LauncherController::Options options;
    options.fadeIn = options.fadeOut = 0;
    options.pictureDesktop = false;
    LauncherController launcher(std::move(services), options);
    launcher.show();
    QEventLoop loop;
    launcher.onRescanApplied = [&loop] { loop.quit(); };
    launcher.rescan(index, true);
    loop.exec();
    settle([&] { return !launcher.grid().isLoadingIcons(); });
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = "/opt/bench/New " + std::to_string(++added) + ".app";
        shared->emplace_back(path, "New " + std::to_string(added));
        state.ResumeTiming();
        launcher.rescan(index, true);
        loop.exec();
    }
    state.counters["apps"] = double(launcher.nodes().size());
}
BENCHMARK(BM_RescanIntoOpenLauncher)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

// A `veyra` process kept running on a generated set, reporting its frames, shows and hides
// (VEYRA_STARTUP_TRACE=1 on standard error).
class RunningVeyra {
public:
    explicit RunningVeyra(const fs::path& set)
        : folder(set)
    {
        QProcessEnvironment env = bench::veyraEnvironment(set);
        env.insert("XDG_CACHE_HOME", QString::fromStdString((set / "cache").string()));
        env.insert("XDG_CURRENT_DESKTOP", "GNOME");
        env.insert("VEYRA_STARTUP_TRACE", "1");
        process.setProcessEnvironment(env);
        process.setReadChannel(QProcess::StandardError);
        process.start(veyraPath, {});
        process.waitForStarted(settleTimeoutMs);
    }
    ~RunningVeyra()
    {
        process.terminate();
        if (!process.waitForFinished(settleTimeoutMs)) {
            process.kill();
            process.waitForFinished();
        }
    }

    // Waits for the next report named `event`; its time on the monotonic clock, or -1.
    long long waitFor(const std::string& event)
    {
        for (;;) {
            while (process.canReadLine()) {
                std::istringstream line(process.readLine().toStdString());
                std::string word;
                long long ns = 0;
                if (line >> word >> ns && word == event)
                    return ns;
            }
            if (process.state() != QProcess::Running || !process.waitForReadyRead(settleTimeoutMs))
                return -1;
        }
    }

    // Asks the running process to toggle its launcher, as `veyra --toggle` would.
    bool toggle()
    {
        InstanceLock client(folder / "veyra");
        return client.start(HandOverRequest::Action::toggle) == InstanceLock::Outcome::handedOver;
    }

    // The resident set of the process now, from /proc.
    double residentMiB() const
    {
        std::ifstream status("/proc/" + std::to_string(process.processId()) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmRSS:", 0) == 0)
                return std::stod(line.substr(6)) / 1024.0;
        }
        return -1;
    }

private:
    fs::path folder;
    QProcess process;
};

// Resident memory of the running launchers, by size: after the first frame with icons, once the
// start's rescan was taken in, and after the measured shows and hides (with the launcher shown).
struct RunningMemory {
    double firstFrame = -1;
    double settled = -1;
    double afterShows = -1;
};
std::map<int, RunningMemory> runningMiB;

// Writes a set of `count` apps once, with an account that has seen the welcome, and starts it once so
// the layout and the index cache are saved: the measured process starts warm.
fs::path sizedSet(int count)
{
    const fs::path set = benchRoot / ("set-" + std::to_string(count));
    if (fs::exists(set / "share"))
        return set;
    bench::makeDesktopEntrySet(set, count);
    fs::create_directories(set / "config/Vorela");
    std::ofstream(set / "config/Vorela/settings.json") << R"({"vorela.didShowWelcome": true})";
    QProcessEnvironment env = bench::veyraEnvironment(set);
    env.insert("XDG_CACHE_HOME", QString::fromStdString((set / "cache").string()));
    env.insert("XDG_CURRENT_DESKTOP", "GNOME");
    env.insert("VEYRA_STARTUP_TRACE", "exit");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(veyraPath, {});
    if (!first.waitForFinished(120000))
        first.kill();
    first.waitForFinished();
    return set;
}

// One iteration: hide the launcher, then show it; timed from the request to the first painted frame.
void BM_ToggleShownAtSize(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const fs::path set = sizedSet(count);
    RunningVeyra veyra(set);
    if (veyra.waitFor("icons-ready") < 0) {
        state.SkipWithError("veyra did not show its icons");
        return;
    }
    RunningMemory& memory = runningMiB[count];
    memory.firstFrame = veyra.residentMiB();
    // The start's rescan confirms the index cache in the background; memory settles once it is in.
    if (veyra.waitFor("rescanned") < 0) {
        state.SkipWithError("the start's rescan was not taken in");
        return;
    }
    memory.settled = veyra.residentMiB();
    for (auto _ : state) {
        if (!veyra.toggle() || veyra.waitFor("hidden") < 0) {
            state.SkipWithError("the launcher did not hide");
            return;
        }
        const long long asked = monotonicNs();
        if (!veyra.toggle()) {
            state.SkipWithError("the toggle was not answered");
            return;
        }
        const long long shown = veyra.waitFor("shown");
        if (shown < 0) {
            state.SkipWithError("no frame after the show");
            return;
        }
        state.SetIterationTime((shown - asked) / 1e9);
    }
    memory.afterShows = veyra.residentMiB();
    state.counters["rss_first_frame_mib"] = memory.firstFrame;
    state.counters["rss_settled_mib"] = memory.settled;
    state.counters["rss_after_shows_mib"] = memory.afterShows;
}
BENCHMARK(BM_ToggleShownAtSize)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(30000)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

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
    for (const int count : { 500, 2000, 10000, 30000 }) {
        const double shown = reporter.seconds(
            "BM_ToggleShownAtSize/" + std::to_string(count) + "/iterations:10/manual_time");
        if (shown > 0)
            bench::printGoal("veyra --toggle to the shown frame, " + std::to_string(count) + " apps / 100 ms",
                shown / 0.1, 1);
    }
    for (const auto& [count, mib] : runningMiB)
        std::printf(
            "resident memory of a running launcher, %d apps: %.0f MiB after the first frame, %.0f MiB "
            "once the start's rescan is in, %.0f MiB after the shows\n",
            count, mib.firstFrame, mib.settled, mib.afterShows);
    if (runningMiB.count(30000) && runningMiB[30000].afterShows > 0) {
        const RunningMemory& m = runningMiB[30000];
        bench::printGoal("resident memory of a running launcher at 30,000 / 250 MiB",
            std::max({ m.firstFrame, m.settled, m.afterShows }) / 250, 1);
    }
    std::error_code ec;
    fs::remove_all(benchRoot, ec);
    return status;
}
