// A bundle install of `veyra` as a process: started from `~/Applications/Veyra.app`, it quits as soon as
// the bundle goes to the Trash, and its cleanup helper removes what pointed at the bundle.

#include "support/temp_dir.h"

#include <QtCore/QProcess>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace veyra {
namespace {

namespace fs = std::filesystem;
// Each polling wait and the wait for the exit gets this limit to itself, so a slow run can last
// several times 30 seconds before it fails.
constexpr int runTimeoutMs = 30000;

TEST(BundleInstall, TrashingTheBundleQuitsVeyraAndItsHelperClearsItsEntries)
{
    testing::TempDir dir;
    const fs::path home = dir / "home";
    const fs::path bundle = home / "Applications" / "Veyra.app";
    const fs::path exe = bundle / "Contents" / "MacOS" / "veyra";
    fs::create_directories(exe.parent_path());
    fs::copy_file(VEYRA_BINARY_DIR "/bin/veyra", exe);
    // The environment below sets HOME but neither XDG_DATA_HOME nor XDG_STATE_HOME, so this entry
    // and the log sit at the default places under the test's home.
    const fs::path entry = home / ".local" / "share" / "applications" / "local.qol.vorela.desktop";
    testing::writeText(entry, "[Desktop Entry]\nType=Application\nName=Veyra\nExec=" + exe.string() + "\n");
    const fs::path log = home / ".local" / "state" / "Vorela" / "veyra-dock-helper.log";

    // Built from empty, so the child inherits no variable of the test run except the session bus
    // address, when there is one.
    QProcessEnvironment env;
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("HOME", QString::fromStdString(home.string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir.path().string()));
    env.insert("XDG_DATA_DIRS", VEYRA_FIXTURES "/launcher/share");
    env.insert("TMPDIR", QString::fromStdString(dir.path().string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        env.insert("DBUS_SESSION_BUS_ADDRESS", qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    QProcess veyra;
    veyra.setProcessEnvironment(env);
    veyra.start(QString::fromStdString(exe.string()), { "--quiet" });
    ASSERT_TRUE(veyra.waitForStarted());
    // The bundle may move only once the helper has logged its start; moved earlier, the test would
    // race the helper's launch.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return testing::readText(log).find("start pid=") != std::string::npos; }, runTimeoutMs))
        << "the cleanup helper did not start";

    fs::create_directories(home / ".local" / "share" / "Trash" / "files");
    fs::rename(bundle, home / ".local" / "share" / "Trash" / "files" / "Veyra.app");
    const bool quit = veyra.waitForFinished(runTimeoutMs);
    // A failed ASSERT returns from the test at once, so the process is killed before the result is
    // checked.
    if (!quit)
        veyra.kill();
    ASSERT_TRUE(quit) << "Veyra kept running without its bundle";
    EXPECT_EQ(veyra.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(veyra.exitCode(), 0);

    // The helper is no child of this test, so its log line is the signal that the entry can be
    // checked.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return testing::readText(log).find("done trashed=True") != std::string::npos; }, runTimeoutMs))
        << testing::readText(log);
    EXPECT_FALSE(fs::exists(entry));
}

} // namespace
} // namespace veyra
