#include "platform/workspace/app_opener.h"
#include "support/temp_dir.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace veyra {
namespace {

namespace fs = std::filesystem;
constexpr int startTimeoutMs = 10000;

// A child that writes its environment to `out` and exits.
std::string dumpEnvironmentCommand(const fs::path& out)
{
    return "env > '" + out.string() + "'";
}

struct AppOpenerTest : ::testing::Test {
    testing::TempDir dir;
    fs::path out = dir / "env.txt";
    std::unique_ptr<AppOpener> opener = makeDesktopAppOpener();

    AppOpenerTest()
    {
        ::setenv("QT_VEYRA_PROBE", "leaks", 1);
        ::setenv("VEYRA_PROBE", "kept", 1);
    }
    ~AppOpenerTest() override
    {
        ::unsetenv("QT_VEYRA_PROBE");
        ::unsetenv("VEYRA_PROBE");
    }

    std::string childEnvironment()
    {
        // The child writes the file in one go and exits; wait until its last line is there.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return testing::readText(out).find("VEYRA_PROBE=kept\n") != std::string::npos; },
            startTimeoutMs));
        return testing::readText(out);
    }
};

TEST_F(AppOpenerTest, DesktopEntryStartsWithoutQtVariables)
{
    const fs::path entry = dir / "probe.desktop";
    testing::writeText(entry,
        "[Desktop Entry]\nType=Application\nName=Probe\nExec=/bin/sh -c \"" + dumpEnvironmentCommand(out)
            + "\"\n");
    ASSERT_TRUE(opener->open(entry.string()));
    const std::string env = childEnvironment();
    EXPECT_EQ(env.find("QT_VEYRA_PROBE"), std::string::npos);
    EXPECT_EQ(env.find("QT_QPA_PLATFORM"), std::string::npos);
}

TEST_F(AppOpenerTest, BundleStartsItsOwnExecutableWithoutQtVariables)
{
    const fs::path bundle = dir / "Probe.app";
    testing::writeText(bundle / "Contents/Info.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleExecutable</key><string>probe</string></dict></plist>\n");
    const fs::path exe = bundle / "Contents/MacOS/probe";
    testing::writeText(exe, "#!/bin/sh\n" + dumpEnvironmentCommand(out) + "\n");
    fs::permissions(exe, fs::perms::owner_all);
    ASSERT_TRUE(opener->open(bundle.string()));
    const std::string env = childEnvironment();
    EXPECT_EQ(env.find("QT_VEYRA_PROBE"), std::string::npos);
}

TEST_F(AppOpenerTest, BrokenDesktopEntryIsNotStarted)
{
    const fs::path entry = dir / "broken.desktop";
    testing::writeText(entry, "this is not a desktop entry\n");
    EXPECT_FALSE(opener->open(entry.string()));
    EXPECT_FALSE(opener->open((dir / "missing.desktop").string()));
}

} // namespace
} // namespace veyra
