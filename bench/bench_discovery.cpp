// App discovery on a built tree: 2,000 bundles (half with binary Info.plist, some nested, some without
// one) and 500 desktop entries. Measures a first collect (empty Info.plist cache), a rescan over
// unchanged bundles, the floor (the same walk reading each Info.plist's bytes without parsing), the
// desktop entries alone, and once a cold first scan with the Info.plist files evicted from the page
// cache.

#include "bench_report.h"

#include "core/discovery/app_index.h"
#include "core/discovery/app_walk.h"
#include "platform/discovery/desktop_entries.h"
#include "platform/discovery/system_app_sources.h"

#include <plist/plist.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace veyra;

namespace {

// Split by index: 286 bundles are nested (0, 7, … 1995), 80 have no Info.plist (0, 25, … 1975),
// and the other 1,920 have one, 960 of them binary and 960 XML.
constexpr int bundleCount = 2000;
constexpr int desktopEntryCount = 500;
constexpr int nestedEvery = 7; // one bundle in seven lies two folders down
constexpr int withoutInfoEvery = 25;
// The divisor for the cold scan's ratio in `main`. The label printed there spells out 0.5 s, so
// the two have to change together.
constexpr double coldScanGoalSeconds = 0.5;

// Set by `buildTree` and read by `roots` and `main`. It is global because a registered benchmark
// function receives nothing but its `State`.
fs::path benchRoot;
// Holds just the files really written, so the eviction loop in `main` never looks for the plist of
// a bundle made without one.
std::vector<std::string> infoFiles;

// Returns the serialized bytes of one bundle's Info.plist. The keys are the same in both formats,
// so binary and XML bundles differ in encoding alone; the nested document types give the parser
// arrays and dictionaries to descend into.
std::string infoPlist(int i, bool binary)
{
    plist_t dict = plist_new_dict();
    const std::string n = std::to_string(i);
    plist_dict_set_item(dict, "CFBundleIdentifier", plist_new_string(("com.example.bench.app" + n).c_str()));
    plist_dict_set_item(dict, "CFBundleName", plist_new_string(("Bench App " + n).c_str()));
    plist_dict_set_item(dict, "CFBundleExecutable", plist_new_string("run"));
    plist_dict_set_item(dict, "CFBundleIconFile", plist_new_string("AppIcon"));
    plist_dict_set_item(dict, "CFBundlePackageType", plist_new_string("APPL"));
    plist_dict_set_item(dict, "CFBundleShortVersionString", plist_new_string("1.2.3"));
    plist_dict_set_item(dict, "CFBundleVersion", plist_new_string("1234"));
    plist_dict_set_item(dict, "LSMinimumSystemVersion", plist_new_string("11.0"));
    plist_dict_set_item(dict, "NSHighResolutionCapable", plist_new_bool(1));
    plist_dict_set_item(dict, "NSHumanReadableCopyright", plist_new_string("Copyright 2024 Example Ltd."));
    plist_t types = plist_new_array();
    for (int t = 0; t < 4; ++t) {
        plist_t type = plist_new_dict();
        plist_dict_set_item(
            type, "CFBundleTypeName", plist_new_string(("Document " + std::to_string(t)).c_str()));
        plist_dict_set_item(type, "CFBundleTypeRole", plist_new_string("Editor"));
        plist_t exts = plist_new_array();
        plist_array_append_item(exts, plist_new_string(("ext" + std::to_string(t)).c_str()));
        plist_dict_set_item(type, "CFBundleTypeExtensions", exts);
        plist_array_append_item(types, type);
    }
    plist_dict_set_item(dict, "CFBundleDocumentTypes", types);
    char* bytes = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin(dict, &bytes, &length);
    else
        plist_to_xml(dict, &bytes, &length);
    // Copied by length, because a binary plist can contain zero bytes that would cut a C string
    // short.
    std::string out(bytes, length);
    std::free(bytes);
    // Setting or appending an item hands it over to its container, so freeing the root releases
    // the whole tree. The serialized buffer is a separate allocation and is freed by itself.
    plist_free(dict);
    return out;
}

void buildTree()
{
    // The process id keeps two runs at the same time out of each other's tree; the removal after
    // it clears what an earlier run with the same id may have left.
    benchRoot = fs::temp_directory_path() / ("veyra-bench-discovery-" + std::to_string(::getpid()));
    fs::remove_all(benchRoot);
    for (int i = 0; i < bundleCount; ++i) {
        const std::string name = "App " + std::to_string(i) + ".app";
        // Bundle 7 becomes "Applications/group 2/inner/App 7.app", while bundle 8 lies directly in
        // "Applications". The nested ones spread over five group folders.
        const fs::path folder = benchRoot / "Applications"
            / (i % nestedEvery == 0 ? fs::path("group " + std::to_string(i % 5)) / "inner" / name
                                    : fs::path(name));
        fs::create_directories(folder / "Contents/MacOS");
        // Skipped after its folders are made: the walk still meets the bundle, but there is no
        // plist to open.
        if (i % withoutInfoEvery == 0)
            continue;
        const auto file = folder / "Contents/Info.plist";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before anything reads it. Odd indices are binary.
        std::ofstream(file, std::ios::binary) << infoPlist(i, i % 2 == 1);
        infoFiles.push_back(file.string());
    }
    const auto apps = benchRoot / "share/applications";
    fs::create_directories(apps);
    for (int i = 0; i < desktopEntryCount; ++i)
        std::ofstream(apps / ("bench-" + std::to_string(i) + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=Desktop App " << i << "\nName[de]=Anwendung " << i
            << "\nComment=An application\nExec=true %U\nIcon=bench\nCategories=Utility;\n";
    // Left empty, for `main` to name as XDG_DATA_HOME: the user's own desktop entries then stay
    // out of the counts.
    fs::create_directories(benchRoot / "home-data");
}

DiscoveryRoots roots()
{
    DiscoveryRoots r;
    r.walked = { (benchRoot / "Applications").string() };
    return r;
}

void BM_FirstCollect(benchmark::State& state)
{
    std::size_t found = 0;
    for (auto _ : state) {
        // Built inside the loop so that every iteration starts with an empty Info.plist cache. Its
        // construction and destruction are therefore part of the measured time.
        const SystemAppSources sources(roots(), false);
        found = AppIndex::collect("", sources).size();
    }
    state.counters["apps"] = static_cast<double>(found);
}

// The same sources read one bundle after another, to show what the batch's threads buy.
class OneThreadSources final : public AppSources {
public:
    explicit OneThreadSources(const SystemAppSources& inner)
        : inner(inner)
    {
    }
    const DirectoryLister& lister() const override { return inner.lister(); }
    DiscoveryRoots roots() const override { return inner.roots(); }
    // Bundles are forwarded singly, and no batch read of `inner` is passed on. The facts still
    // come from `inner`, so a cache it fills serves later collects through this wrapper too.
    BundleFacts bundleFacts(const std::string& path) const override { return inner.bundleFacts(path); }
    std::vector<DesktopApp> desktopApps() const override { return inner.desktopApps(); }
    std::string ownBundlePath() const override { return inner.ownBundlePath(); }

private:
    // Not owned: the wrapped sources must outlive this object, which is why the benchmarks declare
    // them first.
    const SystemAppSources& inner;
};

void BM_FirstCollectOneThread(benchmark::State& state)
{
    for (auto _ : state) {
        const SystemAppSources sources(roots(), false);
        benchmark::DoNotOptimize(AppIndex::collect("", OneThreadSources(sources)));
    }
}

void BM_RescanOneThread(benchmark::State& state)
{
    const SystemAppSources sources(roots(), false);
    const OneThreadSources oneThread(sources);
    // Untimed: fills the cache, so that the loop measures rescans alone.
    AppIndex::collect("", oneThread);
    for (auto _ : state)
        benchmark::DoNotOptimize(AppIndex::collect("", oneThread));
}

void BM_Rescan(benchmark::State& state)
{
    const SystemAppSources sources(roots(), false);
    AppIndex::collect("", sources);
    for (auto _ : state)
        benchmark::DoNotOptimize(AppIndex::collect("", sources));
}

void BM_Floor(benchmark::State& state)
{
    const PosixDirectoryLister lister;
    for (auto _ : state) {
        // Made anew each time, so the walk and the growth of its result count in every iteration.
        std::vector<std::string> found;
        AppWalk::walk(roots().walked, lister, found);
        std::size_t bytes = 0;
        char buffer[16384];
        for (const auto& bundle : found) {
            // Fails for the 80 bundles without a plist; the attempt still belongs to the floor's
            // cost.
            const int fd = ::open((bundle + "/Contents/Info.plist").c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            // Ends at end of file or on an error. A plist shorter than the buffer takes two reads,
            // the second returning 0.
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                bytes += static_cast<std::size_t>(n);
            ::close(fd);
        }
        benchmark::DoNotOptimize(bytes);
    }
}

// Takes no roots: the tree's entries are found through the XDG variables, so `main` must set them
// before this runs.
void BM_DesktopEntries(benchmark::State& state)
{
    std::size_t found = 0;
    for (auto _ : state)
        found = DesktopEntries::list().size();
    state.counters["entries"] = static_cast<double>(found);
}

// Wall-clock time, since the main thread's CPU time would miss work done on other threads. The
// repetitions and the real-time setting also become part of the reported names that `main` looks
// up.
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_FirstCollect)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_Rescan)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_FirstCollectOneThread)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_RescanOneThread)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_DesktopEntries)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();

// Runs the work exactly once, because a cold state is gone after the first run. Destroying the
// work's locals is included.
double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    // Comes first, since the variables below are paths inside the tree.
    buildTree();
    ::setenv("XDG_DATA_DIRS", (benchRoot / "share").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (benchRoot / "home-data").c_str(), 1);
    ::setenv("LC_ALL", "C", 1);

    // Cold: Info.plist bytes out of the page cache, nothing parsed, GIO and ICU not yet loaded.
    for (const auto& file : infoFiles) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        // Synced before the advice, because the kernel drops only clean pages and these files were
        // just written.
        if (fd >= 0) {
            ::fdatasync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
    std::size_t coldApps = 0;
    // Has to precede the benchmarks, which would read the same files back into the page cache.
    const double cold = secondsOf([&] {
        const SystemAppSources sources(roots(), false);
        coldApps = AppIndex::collect("", sources).size();
    });
    std::size_t firstDesktop = 0;
    const double firstDesktopSeconds = secondsOf([&] { firstDesktop = DesktopEntries::list().size(); });

    bench::RecordingReporter reporter;
    const int status = bench::runBenchmarks(argc, argv, reporter);

    // Each name must match its registration exactly, suffixes included; changing the repetitions
    // there means changing it here.
    const double floor = reporter.seconds("BM_Floor/repeats:5/real_time");
    const double first = reporter.seconds("BM_FirstCollect/repeats:5/real_time");
    const double rescan = reporter.seconds("BM_Rescan/repeats:5/real_time");
    std::printf("cold first scan: %zu apps in %.1f ms; first desktop-entry listing: %zu entries in %.1f ms\n",
        coldApps, cold * 1e3, firstDesktop, firstDesktopSeconds * 1e3);
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux reports the peak in KiB, so 51,200 prints as 50.0 MiB. It covers the whole process,
    // tree building included.
    std::printf("peak resident memory: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    // Printed only when both times are above zero, which also rules out dividing by zero. A floor
    // of 10 ms and a first collect of 25 ms give 2.5 against the goal of 3.
    if (floor > 0 && first > 0)
        bench::printGoal("first collect / floor", first / floor, 3);
    if (floor > 0 && rescan > 0)
        bench::printGoal("rescan / floor", rescan / floor, 1.5);
    // Timed outside the reporter, so it needs no such check: 0.4 s gives 0.8 against 1.
    bench::printGoal("cold first scan / 0.5 s", cold / coldScanGoalSeconds, 1);
    const double firstOne = reporter.seconds("BM_FirstCollectOneThread/repeats:5/real_time");
    const double rescanOne = reporter.seconds("BM_RescanOneThread/repeats:5/real_time");
    if (floor > 0 && firstOne > 0 && rescanOne > 0)
        std::printf("on one thread: first collect / floor %.2f, rescan / floor %.2f\n", firstOne / floor,
            rescanOne / floor);

    fs::remove_all(benchRoot);
    // The benchmark run's own status, held back until the tree is removed; the ratios above do not
    // alter it.
    return status;
}
