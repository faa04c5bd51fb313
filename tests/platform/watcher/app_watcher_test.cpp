#include "platform/discovery/app_watcher.h"

#include "support/temp_dir.h"
#include "support/wait.h"

#include <QtCore/QElapsedTimer>
#include <gtest/gtest.h>

#include <sys/inotify.h>

#include <cerrno>
#include <filesystem>
#include <memory>

using namespace veyra;
using veyra::testing::TempDir;
using veyra::testing::writeText;
namespace fs = std::filesystem;
using Kind = WatchRoot::Kind;

namespace {
// The three application folders and one applications/ folder of a desktop, inside a temporary folder.
struct Desktop {
    TempDir dir;
    fs::path system = dir / "Applications";
    fs::path home = dir / "home";
    fs::path homeApps = home / "Applications";
    fs::path entries = dir / "share" / "applications";
    fs::path icons = dir / "share" / "icons";

    Desktop()
    {
        fs::create_directories(system);
        fs::create_directories(home);
        fs::create_directories(entries);
        fs::create_directories(icons / "hicolor" / "48x48" / "apps");
    }
    std::vector<WatchRoot> roots() const
    {
        return WatchPlan::make(
            { system.string(), homeApps.string(), (dir / "System" / "Applications").string() },
            { home.string(), (dir / "share").string(), (dir / "share").string() });
    }
    AppWatcher::Options options(double debounce) const
    {
        AppWatcher::Options o;
        o.roots = roots();
        o.debounceSeconds = debounce;
        return o;
    }
};

struct Counted {
    std::unique_ptr<AppWatcher> watcher;
    int calls = 0;
    QElapsedTimer sinceStart;

    Counted(const Desktop& desktop, double debounce)
        : watcher(std::make_unique<AppWatcher>(desktop.options(debounce)))
    {
        watcher->onChange = [this] { ++calls; };
        watcher->start();
        sinceStart.start();
    }
};

// Runs the event loop until `ms` have passed on `clock` (the spacing of events a test makes).
void runUntil(const QElapsedTimer& clock, qint64 ms)
{
    VEYRA_WAIT_UNTIL(clock.elapsed() >= ms);
}
} // namespace

TEST(AppWatcher, TenBatchesHalfASecondApartGiveOneCallTheDebounceAfterTheLast)
{
    Desktop desktop;
    Counted watched(desktop, ChangeDebounce::debounceSeconds);
    ASSERT_TRUE(watched.watcher->isWatching());
    QElapsedTimer clock;
    clock.start();
    qint64 lastWrite = 0;
    for (int i = 0; i < 10; ++i) {
        runUntil(clock, 500 * i);
        writeText(desktop.entries / ("app-" + std::to_string(i) + ".desktop"), "[Desktop Entry]\n");
        lastWrite = clock.elapsed();
        EXPECT_EQ(watched.calls, 0) << "called during the burst, before write " << i;
    }
    VEYRA_WAIT_UNTIL(watched.calls > 0);
    const qint64 after = clock.elapsed() - lastWrite;
    EXPECT_GE(after, 1500 - 20); // timers may fire a few milliseconds early, never a debounce early
    EXPECT_LT(after, 1500 + 1000); // a loaded machine may run the timer late, never a burst late
    // Nothing is pending any more: no second call comes.
    EXPECT_FALSE(watched.watcher->isPending());
    EXPECT_EQ(watched.calls, 1);
}

// Each case makes a pending call go away one way; a control watcher with a longer debounce sees the
// same change, so once it has been called the other one's call would have come too.
TEST(AppWatcher, APendingCallThatIsStoppedClearedOrDestroyedNeverComes)
{
    struct Case {
        const char* what;
        std::function<void(Counted&)> cancel;
    } cases[] = {
        { "stop()", [](Counted& c) { c.watcher->stop(); } },
        { "onChange cleared", [](Counted& c) { c.watcher->onChange = nullptr; } },
        { "watcher destroyed", [](Counted& c) { c.watcher.reset(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Desktop desktop;
        Counted cancelled(desktop, 0.2);
        Counted control(desktop, 0.5);
        fs::create_directories(desktop.system / "New.app");
        VEYRA_WAIT_UNTIL(cancelled.watcher->isPending());
        c.cancel(cancelled);
        VEYRA_WAIT_UNTIL(control.calls == 1);
        EXPECT_EQ(cancelled.calls, 0);
    }
}

TEST(AppWatcher, AMissingHomeFolderDoesNotStopTheOthersAndIsPickedUpWhenMade)
{
    Desktop desktop;
    ASSERT_FALSE(fs::exists(desktop.homeApps));
    Counted watched(desktop, 0.1);
    fs::create_directories(desktop.system / "A.app");
    VEYRA_WAIT_UNTIL(watched.calls == 1);
    // The user makes ~/Applications after Veyra started, then drops a bundle into a folder in it.
    fs::create_directories(desktop.homeApps);
    VEYRA_WAIT_UNTIL(watched.calls == 2);
    fs::create_directories(desktop.homeApps / "Tools");
    VEYRA_WAIT_UNTIL(watched.calls == 3);
    fs::create_directories(desktop.homeApps / "Tools" / "B.app");
    VEYRA_WAIT_UNTIL(watched.calls == 4);
}

TEST(AppWatcher, IconFolderChangesAreToldApartFromAppChanges)
{
    Desktop desktop;
    Counted watched(desktop, 0.1);
    writeText(desktop.icons / "hicolor" / "48x48" / "apps" / "x.png", "png");
    VEYRA_WAIT_UNTIL(watched.calls == 1);
    EXPECT_TRUE(watched.watcher->lastChangeTouchedIcons());
    writeText(desktop.entries / "x.desktop", "[Desktop Entry]\n");
    VEYRA_WAIT_UNTIL(watched.calls == 2);
    EXPECT_FALSE(watched.watcher->lastChangeTouchedIcons());
}

TEST(AppWatcher, AtInotifysLimitSaysSoOnceAndKeepsWatchingWhatItHas)
{
    Desktop desktop;
    AppWatcher::Options options = desktop.options(0.1);
    int allowed = 1; // the first application folder only
    options.addWatch = [&allowed](int fd, const char* path, std::uint32_t mask) {
        if (allowed-- <= 0) {
            errno = ENOSPC;
            return -1;
        }
        return inotify_add_watch(fd, path, mask);
    };
    std::vector<std::string> lines;
    options.report = [&lines](const char* line) { lines.emplace_back(line); };
    AppWatcher watcher(options);
    int calls = 0;
    watcher.onChange = [&calls] { ++calls; };
    watcher.start();
    EXPECT_TRUE(watcher.isIncomplete());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("inotify"), std::string::npos);
    fs::create_directories(desktop.system / "A.app");
    VEYRA_WAIT_UNTIL(calls == 1);
    // Starting again meets the limit again; the line is not repeated.
    allowed = 1;
    watcher.start();
    EXPECT_EQ(lines.size(), 1u);
}
