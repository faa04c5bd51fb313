// The install watcher against its goals:
//  - a package install of 300 desktop entries, each written the way package managers do (a temporary
//    name, then a rename into place), while the launcher is open: the time from the last file event to
//    the grid holding all 300 (goal: the 1.5 s debounce plus under 100 ms), with the real scan;
//  - idle cost: the main thread's wake-ups over a quiet minute with the watcher running, against the
//    same event loop without it (goal: none for the watcher). VEYRA_BENCH_IDLE_SECONDS shortens it.
// Uses the offscreen platform.

#include "bench_report.h"
#include "bench_settle.h"

#include "core/catalog/catalog.h"
#include "core/discovery/app_index.h"
#include "core/search/search_rank.h"
#include "platform/discovery/app_watcher.h"
#include "platform/discovery/system_app_sources.h"
#include "platform/workspace/app_opener.h"
#include "ui/grid/grid_view.h"
#include "ui/launcher/launcher_controller.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;
using namespace veyra;

namespace {

constexpr int installCount = 300;
constexpr int baseCount = 20;
constexpr int settleTimeoutMs = 30000;
constexpr double debounce = ChangeDebounce::debounceSeconds;
constexpr double goalAfterDebounce = 0.1;

fs::path benchRoot;
long long readsPerInstall = 0;

fs::path applicationsFolder()
{
    return benchRoot / "share/applications";
}

void writeEntry(const fs::path& folder, const std::string& id, const std::string& name)
{
    const fs::path temporary = folder / (id + ".dpkg-new");
    std::ofstream(temporary) << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=true\n";
    fs::rename(temporary, folder / (id + ".desktop"));
}

using bench::settle;

std::size_t appsShown(const LauncherController& launcher)
{
    return Catalog::apps(launcher.nodes()).size();
}

struct Live {
    std::shared_ptr<SystemAppSources> sources
        = std::make_shared<SystemAppSources>(SystemAppSources::systemRoots(), true);
    AppIndex index { sources };
    std::unique_ptr<LauncherController> launcher;
    AppWatcher watcher;

    Live()
    {
        LauncherController::Services services;
        services.opener = makeDesktopAppOpener();
        services.renderIcon = [](const std::string&, int edge) {
            QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::darkCyan);
            return image;
        };
        services.collect = [s = sources] {
            auto apps = AppIndex::collect(s->ownBundlePath(), *s);
            std::vector<std::string> names;
            for (const auto& app : apps)
                names.push_back(app.name);
            SearchRank::warm(names);
            return apps;
        };
        LauncherController::Options options;
        options.pictureDesktop = false;
        options.fadeIn = options.fadeOut = 0;
        launcher = std::make_unique<LauncherController>(std::move(services), options);
        launcher->grid().setIndex(&index);
        watcher.onChange = [this] { launcher->rescan(index, true); };
    }
};

Live* live = nullptr;

void BM_InstallToUpdatedGrid(benchmark::State& state)
{
    LauncherController& launcher = *live->launcher;
    const std::size_t before = appsShown(launcher);
    int round = 0;
    for (auto _ : state) {
        const std::string prefix = "org.example.Bench" + std::to_string(round++) + "-";
        const long long readsBefore = live->watcher.facility()->reads();
        for (int i = 0; i < installCount; ++i)
            writeEntry(applicationsFolder(), prefix + std::to_string(i), "Bench " + std::to_string(i));
        // The last rename has returned: its event is in the kernel's queue.
        QElapsedTimer sinceLast;
        sinceLast.start();
        if (!settle([&] { return appsShown(launcher) == before + installCount; })) {
            state.SkipWithError("the grid never showed the install");
            return;
        }
        state.SetIterationTime(double(sinceLast.nsecsElapsed()) / 1e9);
        readsPerInstall = live->watcher.facility()->reads() - readsBefore;

        // Removed again (untimed), so each round installs into the same starting point.
        for (int i = 0; i < installCount; ++i)
            fs::remove(applicationsFolder() / (prefix + std::to_string(i) + ".desktop"));
        if (!settle([&] { return appsShown(launcher) == before; })) {
            state.SkipWithError("the grid never showed the removal");
            return;
        }
    }
    state.counters["entries"] = installCount;
    state.counters["reads"] = double(readsPerInstall);
}
BENCHMARK(BM_InstallToUpdatedGrid)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Voluntary and involuntary context switches of the calling thread so far.
long long threadSwitches()
{
    const std::string status = "/proc/self/task/" + std::to_string(::syscall(SYS_gettid)) + "/status";
    std::ifstream in(status);
    long long total = 0;
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0
            || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            total += std::stoll(line.substr(line.find(':') + 1));
    return total;
}

// The main thread's wake-ups while its event loop idles for `seconds`.
long long idleWakeUps(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    const long long start = threadSwitches();
    loop.exec();
    return threadSwitches() - start;
}

} // namespace

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/veyra-bench-watcher-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    benchRoot = pattern;
    fs::create_directories(benchRoot / "home");
    fs::create_directories(applicationsFolder());
    for (int i = 0; i < baseCount; ++i)
        writeEntry(applicationsFolder(), "org.example.Base" + std::to_string(i), "Base " + std::to_string(i));
    ::setenv("HOME", (benchRoot / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (benchRoot / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (benchRoot / "data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (benchRoot / "share").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    Live state;
    live = &state;
    state.launcher->rescan(state.index, true);
    settle([&] { return appsShown(*state.launcher) == baseCount; });
    state.watcher.start();
    state.launcher->show();
    settle([&] { return !state.launcher->grid().isLoadingIcons(); });

    bench::RecordingReporter reporter;
    const int status = bench::runBenchmarks(argc, argv, reporter);
    const double install = reporter.seconds("BM_InstallToUpdatedGrid/iterations:3/manual_time");
    if (install >= 0) {
        std::printf("last file event of a %d-entry install to the updated grid: %.0f ms (%lld reads of the "
                    "watch)\n",
            installCount, install * 1000, readsPerInstall);
        bench::printGoal("install to grid beyond the 1.5 s debounce / 100 ms",
            (install - debounce) / goalAfterDebounce, 1);
    }

    // Idle: the launcher hidden, as it is most of the day.
    state.launcher->hide();
    settle([&] { return !state.launcher->isShowing(); });
    const char* env = std::getenv("VEYRA_BENCH_IDLE_SECONDS");
    const double idle = env ? std::atof(env) : 60;
    state.watcher.stop();
    // What the hide and the last scans left running (fades, icon threads' results) settles first.
    idleWakeUps(std::min(idle, 5.0));
    const long long without = idleWakeUps(idle);
    state.watcher.start();
    const long long with = idleWakeUps(idle);
    std::printf("main-thread wake-ups over %.0f idle seconds: %lld without the watcher, %lld with it (%zu "
                "watches)\n",
        idle, without, with, state.watcher.facility()->watchCount());
    bench::printGoal("idle wake-ups for the watcher", double(std::max(0LL, with - without)), 0);

    live = nullptr;
    std::error_code ec;
    fs::remove_all(benchRoot, ec);
    return status;
}
