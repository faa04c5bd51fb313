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

    Counted(const Desktop& desktop, double debounce)
        : watcher(std::make_unique<AppWatcher>(desktop.options(debounce)))
    {
        watcher->onChange = [this] { ++calls; };
        watcher->start();
    }
};
} // namespace

// How the calls are spaced over time is the debounce's own business, tested on its own clock. What
// only the platform shows: the events of a burst reach the watcher and end in one call, no earlier
// than the debounce after the last of them, with nothing pending afterwards. The burst is written
// before the event loop runs again, so however slow the machine, the watcher sees it as one.
TEST(AppWatcher, ABurstOfWritesGivesOneCallAndNothingStaysPending)
{
    constexpr double debounce = 0.3;
    Desktop desktop;
    Counted watched(desktop, debounce);
    ASSERT_TRUE(watched.watcher->isWatching());
    for (int i = 0; i < 10; ++i)
        writeText(desktop.entries / ("app-" + std::to_string(i) + ".desktop"), "[Desktop Entry]\n");
    QElapsedTimer sinceLastWrite;
    sinceLastWrite.start();
    VEYRA_WAIT_UNTIL(watched.calls > 0);
    // Timers may fire a few milliseconds early, never a debounce early.
    EXPECT_GE(sinceLastWrite.elapsed(), qint64(debounce * 1000) - 20);
    EXPECT_EQ(watched.calls, 1);
    EXPECT_FALSE(watched.watcher->isPending());
    // The watch goes on: the next change is one more call, so the burst left nothing behind.
    writeText(desktop.entries / "later.desktop", "[Desktop Entry]\n");
    VEYRA_WAIT_UNTIL(watched.calls > 1);
    EXPECT_EQ(watched.calls, 2);
    EXPECT_FALSE(watched.watcher->isPending());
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
        // The call has to be pending when it is cancelled. A machine that stalls past the debounce
        // before the test gets to cancel has made the call already: that proves nothing either way,
        // and the case is tried again with a longer debounce.
        bool cancelledWhilePending = false;
        for (double debounce : { 0.2, 1.0, 4.0 }) {
            Desktop desktop;
            Counted cancelled(desktop, debounce);
            Counted control(desktop, debounce + 0.3);
            fs::create_directories(desktop.system / "New.app");
            VEYRA_WAIT_UNTIL(cancelled.watcher->isPending() || cancelled.calls > 0);
            if (cancelled.calls > 0)
                continue;
            c.cancel(cancelled);
            cancelledWhilePending = true;
            VEYRA_WAIT_UNTIL(control.calls > 0);
            EXPECT_EQ(cancelled.calls, 0);
            break;
        }
        EXPECT_TRUE(cancelledWhilePending) << "the call came before it could be cancelled at every debounce";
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
    // Each write's events are queued before the loop runs again, so each is one call, at any speed.
    writeText(desktop.icons / "hicolor" / "48x48" / "apps" / "x.png", "png");
    VEYRA_WAIT_UNTIL(watched.calls > 0);
    EXPECT_TRUE(watched.watcher->lastChangeTouchedIcons());
    writeText(desktop.entries / "x.desktop", "[Desktop Entry]\n");
    VEYRA_WAIT_UNTIL(watched.calls > 1);
    EXPECT_EQ(watched.calls, 2);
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

// A new account has no ~/.local: the user's applications folder is made later, by the first Flatpak or
// AppImage install, one folder at a time or all at once. Each settled change is one call, and the
// folder is watched once it is there.
TEST(AppWatcher, TheUsersApplicationsFolderIsWatchedOnceMadeBelowAHomeWithoutLocal)
{
    struct Case {
        const char* what;
        std::vector<const char*> steps; // folders made below the home, each before the loop runs again
    } cases[] = {
        { "step by step", { ".local", ".local/share", ".local/share/applications" } },
        { "at once", { ".local/share/applications" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path home = dir / "home";
        const fs::path entries = home / ".local" / "share" / "applications";
        fs::create_directories(home);
        fs::create_directories(dir / "share" / "applications");
        AppWatcher::Options options;
        // No XDG_DATA_HOME: the user's data folder is ~/.local/share.
        options.roots = WatchPlan::make(
            { (home / "Applications").string() }, { home.string(), "", (dir / "share").string() });
        options.debounceSeconds = 0.1;
        AppWatcher watcher(options);
        int calls = 0;
        watcher.onChange = [&calls] { ++calls; };
        watcher.start();
        ASSERT_TRUE(watcher.isWatching());
        int expected = 0;
        for (const char* step : c.steps) {
            fs::create_directories(home / step);
            ++expected;
            VEYRA_WAIT_UNTIL(calls == expected);
        }
        const auto watched = watcher.facility()->watchedFolders();
        EXPECT_NE(std::find(watched.begin(), watched.end(), entries.string()), watched.end());
        writeText(entries / "x.desktop", "[Desktop Entry]\n");
        VEYRA_WAIT_UNTIL(calls == expected + 1);
        EXPECT_FALSE(watcher.isIncomplete());
    }
}

// What the scan reads inside a bundle changes without the bundle's own folder changing: the property
// list rewritten in place (a new identifier or name), the strings of its name, its icon replaced. Each
// change, made before the loop runs again, is one call, and one inside a bundle touches icons too
// (a new bundle's icon is drawn for the first time anyway); a bundle installed after start is
// followed the same way.
TEST(AppWatcher, ChangesInsideABundleAreOneCallEach)
{
    Desktop desktop;
    const fs::path contents = desktop.system / "Tools" / "X.app" / "Contents";
    const fs::path later = desktop.system / "Later.app" / "Contents";
    writeText(contents / "Info.plist", "<plist><dict/></plist>");
    writeText(contents / "Resources" / "X.icns", "icns");
    writeText(contents / "Resources" / "en.lproj" / "InfoPlist.strings", "CFBundleName = \"X\";");
    AppWatcher::Options options = desktop.options(0.1);
    options.bundleLanguages = std::vector<std::string> { "en" };
    AppWatcher watcher(options);
    int calls = 0;
    watcher.onChange = [&calls] { ++calls; };
    watcher.start();
    struct Case {
        const char* what;
        std::function<void()> change;
        bool icons;
    } cases[] = {
        { "Info.plist rewritten in place",
            [&] {
                writeText(contents / "Info.plist", "<plist><dict><key>CFBundleName</key></dict></plist>");
            },
            true },
        { "the icon replaced",
            [&] {
                writeText(contents / "Resources" / "new.icns", "other");
                fs::rename(contents / "Resources" / "new.icns", contents / "Resources" / "X.icns");
            },
            true },
        { "the name's strings rewritten",
            [&] {
                writeText(contents / "Resources" / "en.lproj" / "InfoPlist.strings", "CFBundleName = \"Y\";");
            },
            true },
        { "a bundle installed", [&] { fs::create_directories(later / "Resources"); }, false },
        { "the new bundle's property list written", [&] { writeText(later / "Info.plist", "<plist/>"); },
            true },
        { "the new bundle's icon written", [&] { writeText(later / "Resources" / "L.icns", "icns"); }, true },
    };
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        ++expected;
        VEYRA_WAIT_UNTIL(calls == expected);
        EXPECT_EQ(watcher.lastChangeTouchedIcons(), c.icons);
    }
}
