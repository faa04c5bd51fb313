/*
 * Runs the start sequence against a recorder in place of the real steps and compares the names it
 * collected with the expected list. The start has two halves: AppStartup::run installs everything
 * and returns what it decided, and AppStartup::stateRead carries on once the files have been read.
 * Both reach the program only through the StartupSteps interface, so order and omissions show up
 * in the list of calls. The lists are compared whole, which makes a missing, repeated or swapped
 * step a failure.
 */
#include "core/shell/app_startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veyra {
namespace {

// Records every step by name; the answers of the asking steps are set by the test.
class RecordingSteps final : public StartupSteps {
public:
    // The preset answers describe an ordinary start: no move is asked for, the hot key registers
    // and the welcome was seen before. A test changes just the answer it is about.
    bool dragAnswer = false;
    bool hotkeyAnswer = true;
    bool welcomeShown = true;
    std::vector<std::string> calls;

    // The comma operator runs the left side first and yields the right one, so the call is
    // recorded before the answer is returned.
    bool askToDragIntoApplications() override { return record("drag"), dragAnswer; }
    void registerDefaults() override { record("defaults"); }
    void applyTaskbarPolicy() override { record("taskbar"); }
    void startCleanupHelper() override { record("cleanup"); }
    void startReadingState() override { record("read-state"); }
    void loadLayoutAndRescan() override { record("layout"); }
    void installAppIcon() override { record("icon"); }
    void installStatusItem() override { record("tray"); }
    bool registerHotkey() override { return record("hotkey"), hotkeyAnswer; }
    void installReopenHandler() override { record("reopen"); }
    void observeToggle() override { record("toggle"); }
    void installShortcutHandler() override { record("shortcuts"); }
    void startAppWatcher() override { record("watcher"); }
    void startBundleWatch() override { record("bundle-watch"); }
    bool didShowWelcome() override { return record("welcome?"), welcomeShown; }
    void scheduleWelcome(bool thenShowLauncher) override
    {
        // The argument becomes part of the recorded name, so the list also shows whether the
        // launcher is to follow the welcome.
        record(thenShowLauncher ? "welcome+launcher" : "welcome");
    }
    void showLauncher() override { record("launcher"); }
    void scheduleUpdateCheck(double seconds) override
    {
        // The delay is recorded in whole tenths of a second: 4.0 becomes update@40. Anything finer
        // is cut off, so 4.05 would read the same.
        record("update@" + std::to_string(int(seconds * 10)));
    }
    void carryOutHeldRequests() override { record("held"); }

private:
    void record(std::string name) { calls.push_back(std::move(name)); }
};

// The parser takes the first entry for the program's path and not for an option, so one is put in
// front. An empty list then stands for a plain start.
CommandLine line(std::vector<std::string> args)
{
    args.insert(args.begin(), "/usr/bin/veyra");
    return CommandLine::parse(args);
}

// The files are read on a worker from the fifth step on, before anything that answers a request (the
// hot key, the bus, the socket) is installed; what needs them waits for the second half.
const std::vector<std::string> installSteps = { "drag", "defaults", "taskbar", "cleanup", "read-state",
    "icon", "hotkey", "reopen", "toggle", "shortcuts", "watcher", "bundle-watch", "welcome?" };

// The shared steps are copied and the given ending is added, so a case states only what differs
// after the question about the welcome.
std::vector<std::string> withEnd(std::vector<std::string> tail)
{
    auto all = installSteps;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
}

TEST(AppStartupTest, EveryKindOfStartInstallsEverythingInOrder)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool welcomeShown;
        std::vector<std::string> end;
        bool quiet;
        bool login;
    };
    // The cases cross two questions: was the start quiet, and was the welcome seen before. The
    // login marker alone must also make the outcome quiet.
    const std::vector<Case> cases = {
        { "plain", {}, true, { "launcher", "update@40" }, false, false },
        { "quiet", { "--quiet" }, true, { "update@40" }, true, false },
        { "login", { "--login" }, true, { "update@40" }, true, true },
        { "first start", {}, false, { "welcome+launcher", "update@40" }, false, false },
        // The welcome is still shown to an account that never saw it, with no launcher after it.
        { "quiet first start", { "--quiet" }, false, { "welcome", "update@40" }, true, false },
        { "login first start", { "--login" }, false, { "welcome", "update@40" }, true, true },
    };
    for (const auto& c : cases) {
        // A new recorder for each case, since the list of calls only grows.
        RecordingSteps steps;
        steps.welcomeShown = c.welcomeShown;
        const auto outcome = AppStartup::run(line(c.args), steps);
        // This also shows that run leaves out layout, tray and held, which belong to stateRead.
        EXPECT_EQ(steps.calls, withEnd(c.end)) << c.name;
        EXPECT_FALSE(outcome.stopped) << c.name;
        EXPECT_EQ(outcome.quiet, c.quiet) << c.name;
        EXPECT_EQ(outcome.login, c.login) << c.name;
        EXPECT_EQ(outcome.welcomeScheduled, !c.welcomeShown) << c.name;
        // On a first start the launcher waits for the welcome and is not shown by run itself, so
        // the outcome says false even though the start is not quiet.
        EXPECT_EQ(outcome.launcherShown, c.welcomeShown && !c.quiet) << c.name;
    }
}

TEST(AppStartupTest, OnceTheFilesAreInTheLayoutComesThenTheTrayThenWhatWasHeld)
{
    // The second half is run alone, with a recorder that has seen no first half, so the list holds
    // its own three steps and nothing else.
    RecordingSteps steps;
    AppStartup::stateRead(steps);
    EXPECT_EQ(steps.calls, (std::vector<std::string> { "layout", "tray", "held" }));
}

TEST(AppStartupTest, TheDragAlertStopsEverythingElse)
{
    RecordingSteps steps;
    steps.dragAnswer = true;
    // With the welcome still unseen, a start that went on would have to schedule it, so its
    // absence from the list means something.
    steps.welcomeShown = false;
    const auto outcome = AppStartup::run(line({}), steps);
    EXPECT_TRUE(outcome.stopped);
    // No tray icon, no hot key, no welcome and no launcher.
    EXPECT_EQ(steps.calls, std::vector<std::string> { "drag" });
}

TEST(AppStartupTest, AStartWithoutTheHotKeyGoesOn)
{
    RecordingSteps steps;
    steps.hotkeyAnswer = false;
    const auto outcome = AppStartup::run(line({}), steps);
    EXPECT_FALSE(outcome.hotkey);
    // The list is the same as for a plain start: the failure appears in the outcome and leaves out
    // no later step.
    EXPECT_EQ(steps.calls, withEnd({ "launcher", "update@40" }));
}

} // namespace
} // namespace veyra
