// Veyra at 500, 2,000, 10,000 and 30,000 desktop entries with icons (bench/desktop_entry_set.h), as
// whole processes on generated sets:
//  - `veyra --check`, and its cost per app against the 2,000-app set (linear discovery);
//  - a start with a saved layout and warm caches (index cache, rendered icons, page cache) to its first
//    frame and to its first frame with the icons of the first pages drawn;
//  - the resident memory of a running launcher at each size.
// `bench_scale --make-set DIR COUNT` only writes a set (for trying Veyra by hand) and exits;
// `bench_scale --sizes 500,10000` measures only those sizes.
// Uses the offscreen platform unless DISPLAY names a display.

#include "bench_environment.h"
#include "bench_report.h"
#include "desktop_entry_set.h"

#include "platform/discovery/desktop_entries.h"

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtGui/QGuiApplication>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using namespace veyra;

namespace {

std::vector<int> sizes = { 500, 2000, 10000, 30000 };
constexpr int runsPerMeasure = 5;
constexpr int processTimeoutMs = 120000;
constexpr double checkGoalAt30000Seconds = 1.0;
constexpr double warmStartGoalAt10000Seconds = 0.3;
constexpr double memoryGoalAt30000MiB = 250;

fs::path benchRoot;
QString veyraPath;

long long monotonicNs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

QProcessEnvironment environmentFor(int count)
{
    const fs::path set = benchRoot / std::to_string(count);
    QProcessEnvironment env = bench::veyraEnvironment(set);
    env.insert("XDG_CACHE_HOME", QString::fromStdString((set / "cache").string()));
    env.insert("XDG_CURRENT_DESKTOP", "GNOME");
    return env;
}

struct Run {
    double seconds = -1;
    double firstFrame = -1;
    double iconsReady = -1;
    double maxRssMiB = 0;
    std::string out;
};

// One process; its wall time, its first frame (from the start-up trace) and its peak memory.
Run runOnce(int count, const QStringList& args, bool trace)
{
    QProcessEnvironment env = environmentFor(count);
    if (trace)
        env.insert("VEYRA_STARTUP_TRACE", "exit");
    QProcess p;
    p.setProcessEnvironment(env);
    rusage before {};
    ::getrusage(RUSAGE_CHILDREN, &before);
    const long long start = monotonicNs();
    p.start(veyraPath, args);
    Run run;
    if (!p.waitForFinished(processTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.seconds = (monotonicNs() - start) / 1e9;
    run.out = p.readAllStandardOutput().toStdString();
    std::istringstream err(p.readAllStandardError().toStdString());
    for (std::string word; err >> word;) {
        long long ns = 0;
        if (word == "first-frame" && err >> ns)
            run.firstFrame = (ns - start) / 1e9;
        else if (word == "icons-ready" && err >> ns)
            run.iconsReady = (ns - start) / 1e9;
    }
    // Children's peak is a maximum over all of them so far; each size runs its biggest process last.
    rusage after {};
    ::getrusage(RUSAGE_CHILDREN, &after);
    run.maxRssMiB = after.ru_maxrss / 1024.0;
    return run;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string range(const std::vector<double>& values, double scale)
{
    if (values.empty())
        return "-";
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.0f–%.0f", *lo * scale, *hi * scale);
    return text;
}

struct SizeResult {
    std::vector<double> check;
    std::vector<double> warmStart;
    std::vector<double> warmIcons;
    double runningMiB = -1;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--make-set") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        const fs::path share = bench::makeDesktopEntrySet(argv[2], std::atoi(argv[3]));
        std::printf("XDG_DATA_DIRS=%s\n", share.c_str());
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--time-scan") {
        // The desktop-entry scan alone, in this process, over an existing set's share folder.
        const std::vector<std::string> folders { std::string(argv[2]) + "/applications" };
        for (int i = 0; i < 3; ++i) {
            const long long t0 = monotonicNs();
            const auto files = DesktopEntryListing::list(folders);
            const long long t1 = monotonicNs();
            const auto scan = DesktopEntries::scan(folders, {});
            const long long t2 = monotonicNs();
            const auto again = DesktopEntries::scan(folders, scan.entries);
            const long long t3 = monotonicNs();
            std::printf("listing %zu files %.1f ms; scan %zu apps %.1f ms; rescan reading %zu %.1f ms\n",
                files.size(), (t1 - t0) / 1e6, scan.apps.size(), (t2 - t1) / 1e6, again.filesRead,
                (t3 - t2) / 1e6);
        }
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--sizes") {
        sizes.clear();
        std::istringstream list(argv[2]);
        for (std::string size; std::getline(list, size, ',');)
            sizes.push_back(std::atoi(size.c_str()));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    char pattern[] = "/tmp/veyra-bench-scale-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    benchRoot = pattern;
    veyraPath = QString::fromStdString((fs::read_symlink("/proc/self/exe").parent_path() / "veyra").string());

    std::map<int, SizeResult> results;
    for (const int count : sizes) {
        const fs::path set = benchRoot / std::to_string(count);
        bench::makeDesktopEntrySet(set, count);
        // An account that has seen the welcome, so each start goes straight to the launcher.
        fs::create_directories(set / "config/Vorela");
        std::ofstream(set / "config/Vorela/settings.json") << R"({"vorela.didShowWelcome": true})";
        SizeResult& r = results[count];
        for (int i = 0; i < runsPerMeasure; ++i) {
            const Run run = runOnce(count, { "--check" }, false);
            if (run.seconds >= 0)
                r.check.push_back(run.seconds);
        }
        // The first start saves the layout and the index; the ones after it start warm.
        runOnce(count, {}, true);
        for (int i = 0; i < runsPerMeasure; ++i) {
            const Run run = runOnce(count, {}, true);
            if (run.firstFrame >= 0)
                r.warmStart.push_back(run.firstFrame);
            if (run.iconsReady >= 0)
                r.warmIcons.push_back(run.iconsReady);
            r.runningMiB = run.maxRssMiB;
        }
        std::printf("%6d apps: --check %s ms (median %.0f), warm start to first frame %s ms (median %.0f), "
                    "to the first frame with icons %s ms (median %.0f), peak memory so far %.0f MiB\n",
            count, range(r.check, 1e3).c_str(), median(r.check) * 1e3, range(r.warmStart, 1e3).c_str(),
            median(r.warmStart) * 1e3, range(r.warmIcons, 1e3).c_str(), median(r.warmIcons) * 1e3,
            r.runningMiB);
        std::fflush(stdout);
        std::error_code ec;
        fs::remove_all(set / "share", ec);
    }

    // Goals of the sizes measured (all of them unless --sizes chose fewer).
    const bool has30 = results.count(30000), has10 = results.count(10000), has2 = results.count(2000);
    const double check30 = has30 ? median(results[30000].check) : -1;
    const double check2 = has2 ? median(results[2000].check) : -1;
    if (has30)
        bench::printGoal("--check at 30,000 / 1 s", check30 / checkGoalAt30000Seconds, 1);
    if (has30 && check2 > 0)
        bench::printGoal("--check cost per app, 30,000 / 2,000", (check30 / 30000) / (check2 / 2000), 1);
    if (has10) {
        bench::printGoal("warm start to first frame at 10,000 / 300 ms",
            median(results[10000].warmStart) / warmStartGoalAt10000Seconds, 1);
        bench::printGoal("warm start to first frame with icons at 10,000 / 300 ms",
            median(results[10000].warmIcons) / warmStartGoalAt10000Seconds, 1);
    }
    if (has30)
        bench::printGoal("peak memory of a launcher at 30,000 / 250 MiB",
            results[30000].runningMiB / memoryGoalAt30000MiB, 1);
    std::error_code ec;
    fs::remove_all(benchRoot, ec);
    return 0;
}
