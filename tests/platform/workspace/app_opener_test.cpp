/*
 * Starts small probe programs through AppOpener and looks at what they leave behind. A probe
 * writes its environment to a file in the test's temporary folder, which shows both that it ran
 * and which variables it was given; in the tests of refused bundles the absence of that file shows
 * that nothing ran. Variables set by the fixture must not reach a child, while one from the start
 * of the process must. The last test swaps the desktop calls of revealThen for a recorder to check
 * their order.
 */
#include "platform/workspace/app_opener.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace veyra {
namespace {

namespace fs = std::filesystem;
// An upper bound for a slow machine; the wait ends as soon as the probe's line is in the file.
constexpr int startTimeoutMs = 10000;

// A child that writes its environment to `out` and exits.
std::string dumpEnvironmentCommand(const fs::path& out)
{
    // The single quotes keep a path with spaces in one piece for the shell; the path itself must
    // not contain one.
    return "env > '" + out.string() + "'";
}

// The order of the members matters: out is built from dir, and the folder is removed only after
// the opener is gone.
struct AppOpenerTest : ::testing::Test {
    testing::TempDir dir;
    fs::path out = dir / "env.txt";
    std::unique_ptr<AppOpener> opener = makeDesktopAppOpener();

    // Members are built before this body runs, so the opener already exists when the two variables
    // are set.
    AppOpenerTest()
    {
        // Set after the start: variables of this process, which children do not get.
        ::setenv("QT_VEYRA_PROBE", "leaks", 1);
        ::setenv("VEYRA_PROBE", "leaks", 1);
    }
    // The environment belongs to the whole process, so the variables would otherwise stay set for
    // the tests that follow.
    ~AppOpenerTest() override
    {
        ::unsetenv("QT_VEYRA_PROBE");
        ::unsetenv("VEYRA_PROBE");
    }

    // VEYRA_START_PROBE=kept has to be in the environment the test program is started with, as the
    // fixture does not set it. Without it the wait runs out after ten seconds and the test fails.
    std::string childEnvironment()
    {
        // The child writes the file in one go and exits; wait until its last line is there.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return testing::readText(out).find("VEYRA_START_PROBE=kept\n") != std::string::npos; },
            startTimeoutMs));
        return testing::readText(out);
    }
};

TEST_F(AppOpenerTest, DesktopEntryStartsWithoutQtVariables)
{
    const fs::path entry = dir / "probe.desktop";
    // The double quotes make the whole command one argument of sh -c, and the path keeps its own
    // single quotes inside them.
    testing::writeText(entry,
        "[Desktop Entry]\nType=Application\nName=Probe\nExec=/bin/sh -c \"" + dumpEnvironmentCommand(out)
            + "\"\n");
    ASSERT_TRUE(opener->open(entry.string()));
    const std::string env = childEnvironment();
    EXPECT_EQ(env.find("QT_VEYRA_PROBE"), std::string::npos);
    // The newline ties the match to the start of a line; a plain search for VEYRA_PROBE would also
    // find the end of QT_VEYRA_PROBE.
    EXPECT_EQ(env.find("\nVEYRA_PROBE"), std::string::npos) << "set by this process after its start";
}

TEST_F(AppOpenerTest, BundleStartsItsOwnExecutableWithoutQtVariables)
{
    const fs::path bundle = dir / "Probe.app";
    testing::writeText(bundle / "Contents/Info.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleExecutable</key><string>probe</string></dict></plist>\n");
    const fs::path exe = bundle / "Contents/MacOS/probe";
    testing::writeText(exe, "#!/bin/sh\n" + dumpEnvironmentCommand(out) + "\n");
    // A freshly written text file has no execute permission, and without it the system would
    // refuse to run the script.
    fs::permissions(exe, fs::perms::owner_all);
    ASSERT_TRUE(opener->open(bundle.string()));
    const std::string env = childEnvironment();
    EXPECT_EQ(env.find("QT_VEYRA_PROBE"), std::string::npos);
    EXPECT_EQ(env.find("\nVEYRA_PROBE"), std::string::npos) << "set by this process after its start";
}

// A bundle runs its own executable, whose real path lies inside the bundle's, or nothing; the reason
// is there for the user.
TEST_F(AppOpenerTest, ABundleWithoutItsOwnExecutableStartsNothingAndSaysWhy)
{
    const std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>CFBundleExecutable</key><string>probe</string></dict></plist>\n";
    // The program outside the bundles works and would write out, so following either link would
    // leave a trace that the last check finds.
    const fs::path outside = dir / "elsewhere";
    testing::writeText(outside / "probe", "#!/bin/sh\n" + dumpEnvironmentCommand(out) + "\n");
    fs::permissions(outside / "probe", fs::perms::owner_all);
    struct BundleCase {
        const char* name;
        // Called only when the case has its turn; it lays out the bundle and returns the path to
        // open.
        std::function<fs::path()> make;
        const char* reason;
    };
    const BundleCase cases[] = {
        { "no Info.plist",
            [&] {
                fs::create_directories(dir / "A.app/Contents");
                return dir / "A.app";
            },
            "没有可执行文件" },
        { "no executable",
            [&] {
                testing::writeText(dir / "B.app/Contents/Info.plist", plist);
                return dir / "B.app";
            },
            "没有可执行文件" },
        { "Contents/MacOS a link out of the bundle",
            [&] {
                testing::writeText(dir / "C.app/Contents/Info.plist", plist);
                fs::create_directory_symlink(outside, dir / "C.app/Contents/MacOS");
                return dir / "C.app";
            },
            "在应用之外" },
        { "the executable a link out of the bundle",
            [&] {
                testing::writeText(dir / "D.app/Contents/Info.plist", plist);
                fs::create_directories(dir / "D.app/Contents/MacOS");
                fs::create_symlink(outside / "probe", dir / "D.app/Contents/MacOS/probe");
                return dir / "D.app";
            },
            "在应用之外" },
        { "gone", [&] { return dir / "Gone.app"; }, "不在原处" },
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(opener->open(c.make().string())) << c.name;
        // The reason is only a part of the message, so the rest of the wording can change without
        // breaking the test.
        EXPECT_NE(opener->lastError().find(c.reason), std::string::npos)
            << c.name << ": " << opener->lastError();
    }
    EXPECT_FALSE(fs::exists(out)) << "nothing ran";
}

TEST_F(AppOpenerTest, BrokenDesktopEntryIsNotStarted)
{
    const fs::path entry = dir / "broken.desktop";
    testing::writeText(entry, "this is not a desktop entry\n");
    EXPECT_FALSE(opener->open(entry.string()));
    EXPECT_FALSE(opener->open((dir / "missing.desktop").string()));
}

// With no file manager on the bus (or no bus), the folder holding the file opens instead, and only then
// is the caller told it is done: Veyra quits on that, so a fallback run after it would never happen.
TEST(AppOpenerRevealTest, WithoutAFileManagerTheFolderOpensBeforeDone)
{
    std::vector<std::string> steps;
    RevealRoute route;
    // Nothing is expected to own this bus name, so the route has to fall back on openFolder, which
    // only records the call.
    route.fileManagerService = "org.veyra.test.NoFileManager";
    route.openFolder = [&](const std::string& folder) {
        steps.push_back("open " + folder);
        return true;
    };
    auto opener = makeDesktopAppOpener(route);
    opener->revealThen("/home/u/Downloads/Veyra.app", [&] { steps.push_back("done"); });
    VEYRA_WAIT_UNTIL(!steps.empty() && steps.back() == "done");
    // Had "done" come first, the wait would have ended with a list of that one step, and this
    // comparison would fail.
    EXPECT_EQ(steps, (std::vector<std::string> { "open /home/u/Downloads", "done" }));
}

} // namespace
} // namespace veyra
