#include "platform/cleanup/dock_cleanup.h"

#include "support/temp_dir.h"

#include <QtCore/QProcess>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <sys/stat.h>

namespace veyra {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::writeText;

constexpr int helperTimeoutMs = 20000;

[[nodiscard]] bool waitFor(const std::function<bool()>& condition, int ms = helperTimeoutMs)
{
    return QTest::qWaitFor(condition, ms);
}

std::string run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return "failed: " + process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().trimmed().toStdString();
}

std::string entry(const std::string& name, const std::string& exec)
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n";
}

// A home of its own for the helper (menus, panels, autostart, GNOME's settings in a key file with a test
// schema), a bundle, and a stand-in for Veyra's process.
class DockCleanupTest : public ::testing::Test {
protected:
    DockCleanupTest()
    {
        for (const char* name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                 "XDG_DATA_DIRS", "TMPDIR", "GSETTINGS_SCHEMA_DIR", "GSETTINGS_BACKEND" }) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        for (const auto& [name, value] : std::map<std::string, fs::path> {
                 { "HOME", home },
                 { "XDG_DATA_HOME", dataHome },
                 { "XDG_CONFIG_HOME", configHome },
                 { "XDG_STATE_HOME", home / ".local" / "state" },
                 { "XDG_DATA_DIRS", dir / "system" },
                 { "TMPDIR", tmp },
                 { "GSETTINGS_SCHEMA_DIR", dir / "schemas" },
             })
            ::setenv(name.c_str(), value.c_str(), 1);
        ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
        fs::create_directories(tmp);
        writeText(dir / "schemas" / "org.gnome.shell.gschema.xml",
            "<schemalist><schema id=\"org.gnome.shell\" path=\"/org/gnome/shell/\">"
            "<key name=\"favorite-apps\" type=\"as\"><default>[]</default></key></schema></schemalist>\n");
        EXPECT_EQ(run("glib-compile-schemas", { QString::fromStdString((dir / "schemas").string()) }), "");
        writeText(bundle / "Contents" / "MacOS" / "veyra", "#!/bin/sh\n");
    }
    ~DockCleanupTest() override
    {
        program.kill();
        program.waitForFinished();
        for (const auto& [name, value] : saved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }

    // What points at Veyra, and look-alikes that do not.
    void plantEntries()
    {
        const std::string exe = (bundle / "Contents" / "MacOS" / "veyra").string();
        writeText(menu / "local.qol.vorela.desktop", entry("Veyra", exe));
        writeText(menu / "veyra-pro.desktop", entry("Veyra Pro", "/opt/veyrapro/run"));
        writeText(menu / "veyrax.desktop", entry("VeyraX", "/opt/veyrax/bin/veyrax"));
        writeText(menu / "veyrax-bundle.desktop", entry("VeyraX", "/srv/Apps/VeyraX.app/Contents/MacOS/x"));
        writeText(menu / "editor.desktop", entry("Editor", "gedit %U"));
        writeText(menu / "tools" / "veyra.desktop", entry("Veyra Tools", "/opt/tools"));
        writeText(dir / "system" / "applications" / "system-veyra.desktop", entry("Veyra", "/usr/bin/veyra"));
        writeText(plank / "veyra.dockitem",
            "[PlankDockItemPreferences]\nLauncher=file://" + (menu / "local.qol.vorela.desktop").string()
                + "\n");
        writeText(plank / "old.dockitem",
            "[PlankDockItemPreferences]\nLauncher=file:///srv/Old%20Veyra.app/Contents/MacOS/veyra\n");
        writeText(plank / "editor.dockitem",
            "[PlankDockItemPreferences]\nLauncher=file://" + (menu / "editor.desktop").string() + "\n");
        writeText(autostart / "veyra.desktop", entry("Veyra", exe + " --login"));
        writeText(autostart / "other.desktop", entry("Other", "/usr/bin/other"));
        setFavourites("['editor.desktop', 'local.qol.vorela.desktop', 'veyrax.desktop', "
                      "'system-veyra.desktop', 'veyra-pro.desktop', 'tools-veyra.desktop']");
    }

    void setFavourites(const std::string& value)
    {
        ASSERT_EQ(
            run("gsettings", { "set", "org.gnome.shell", "favorite-apps", QString::fromStdString(value) }),
            "");
    }
    std::string favourites() { return run("gsettings", { "get", "org.gnome.shell", "favorite-apps" }); }

    // Every file under the home and the system folder with its contents.
    std::map<std::string, std::string> files() const
    {
        std::map<std::string, std::string> out;
        for (const auto& root : { home, dir / "system" })
            for (const auto& e : fs::recursive_directory_iterator(root))
                if (e.is_regular_file() && e.path().string().find("/state/") == std::string::npos)
                    out[e.path().string()] = readText(e.path());
        return out;
    }

    void startHelper()
    {
        program.start("sleep", { "600" });
        ASSERT_TRUE(program.waitForStarted());
        const std::string script = DockCleanup::writeScript(tmp.string());
        ASSERT_FALSE(script.empty());
        ASSERT_TRUE(DockCleanup::startHelper(
            "/usr/bin/python3", script, static_cast<pid_t>(program.processId()), bundle.string()));
        ASSERT_TRUE(waitFor([&] { return log().find("start pid=") != std::string::npos; })) << log();
    }
    std::string log() const
    {
        return readText(home / ".local" / "state" / "Vorela" / "veyra-dock-helper.log");
    }
    bool helperDone() const { return log().find("done trashed=") != std::string::npos; }
    bool programEnded() const { return program.state() == QProcess::NotRunning; }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    testing::TempDir dir;
    fs::path home = dir / "home";
    fs::path dataHome = home / ".local" / "share";
    fs::path configHome = home / ".config";
    fs::path menu = dataHome / "applications";
    fs::path plank = configHome / "plank" / "dock1" / "launchers";
    fs::path autostart = configHome / "autostart";
    fs::path tmp = dir / "tmp";
    fs::path bundle = home / "Applications" / "Veyra.app";
    QProcess program;
};

TEST_F(DockCleanupTest, TrashingTheBundleStopsVeyraAndRemovesWhatPointsAtIt)
{
    plantEntries();
    startHelper();
    fs::create_directories(dataHome / "Trash" / "files");
    fs::rename(bundle, dataHome / "Trash" / "files" / "Veyra.app");

    ASSERT_TRUE(waitFor([&] { return helperDone(); })) << log();
    ASSERT_TRUE(waitFor([&] { return programEnded(); })) << "signal 15 did not reach the program";
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
    EXPECT_NE(log().find("bundle gone alive=True"), std::string::npos) << log();

    const std::map<fs::path, bool> kept {
        { menu / "local.qol.vorela.desktop", false },
        { menu / "veyra-pro.desktop", false }, // "Veyra" and a space: ours
        { menu / "veyrax.desktop", true }, // no space and no bundle path: not ours
        { menu / "veyrax-bundle.desktop", false }, // "Veyra" and ".app" in its path: ours
        { menu / "editor.desktop", true },
        { menu / "tools" / "veyra.desktop", false },
        { dir / "system" / "applications" / "system-veyra.desktop", true }, // not the user's to remove
        { plank / "veyra.dockitem", false },
        { plank / "old.dockitem", false },
        { plank / "editor.dockitem", true },
        { autostart / "veyra.desktop", false },
        { autostart / "other.desktop", true },
    };
    for (const auto& [path, exists] : kept)
        EXPECT_EQ(fs::exists(path), exists) << path;
    EXPECT_EQ(favourites(), "['editor.desktop', 'veyrax.desktop']");
}

TEST_F(DockCleanupTest, ANormalQuitLeavesEverythingAsItWas)
{
    plantEntries();
    const auto before = files();
    const std::string favouritesBefore = favourites();
    startHelper();
    program.terminate();
    ASSERT_TRUE(waitFor([&] { return programEnded(); }));

    ASSERT_TRUE(waitFor([&] { return helperDone(); })) << log();
    EXPECT_NE(log().find("process exited, waiting for bundle"), std::string::npos) << log();
    EXPECT_NE(log().find("done trashed=False"), std::string::npos) << log();
    EXPECT_EQ(files(), before);
    EXPECT_EQ(favourites(), favouritesBefore);
}

TEST_F(DockCleanupTest, ABundleRemovedJustAfterAQuitIsStillCleanedUp)
{
    plantEntries();
    startHelper();
    program.terminate();
    ASSERT_TRUE(waitFor([&] { return log().find("process exited") != std::string::npos; })) << log();
    fs::remove_all(bundle);
    ASSERT_TRUE(waitFor([&] { return helperDone(); })) << log();
    EXPECT_NE(log().find("bundle gone after exit"), std::string::npos) << log();
    EXPECT_FALSE(fs::exists(menu / "local.qol.vorela.desktop"));
    EXPECT_FALSE(fs::exists(autostart / "veyra.desktop"));
}

TEST_F(DockCleanupTest, ABundlePathWithQuotesSpacesAndALineBreakReachesTheHelperIntact)
{
    bundle = home / "Apps" / "it's a \"Veyra\"\n$(touch pwned) `x`.app";
    writeText(bundle / "Contents" / "MacOS" / "veyra", "#!/bin/sh\n");
    startHelper();
    EXPECT_NE(log().find("bundle=" + bundle.string() + "\n"), std::string::npos) << log();
    fs::remove_all(bundle);
    ASSERT_TRUE(waitFor([&] { return helperDone(); })) << log();
    EXPECT_NE(log().find("bundle gone alive=True"), std::string::npos);
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
    EXPECT_FALSE(fs::exists(tmp / "pwned"));
}

TEST_F(DockCleanupTest, TheHelperWritesNoFileInTheSharedTemporaryFolderAndFollowsNoLinkToItsLog)
{
    // Links planted where a log could go: the old fixed name in the temporary folder, and the log's
    // own place. Neither target is touched.
    writeText(dir / "victim", "mine\n");
    fs::create_symlink(dir / "victim", tmp / "veyra-dock-helper.log");
    fs::create_directories(home / ".local" / "state" / "Vorela");
    fs::create_symlink(dir / "victim", home / ".local" / "state" / "Vorela" / "veyra-dock-helper.log");
    plantEntries();

    program.start("sleep", { "600" });
    ASSERT_TRUE(program.waitForStarted());
    const std::string script = DockCleanup::writeScript(tmp.string());
    ASSERT_TRUE(DockCleanup::startHelper(
        "/usr/bin/python3", script, static_cast<pid_t>(program.processId()), bundle.string()));
    // The helper has read its script and removed it: only the planted link is left there.
    ASSERT_TRUE(waitFor([&] { return !fs::exists(script); }));
    fs::remove_all(bundle);
    ASSERT_TRUE(waitFor([&] { return !fs::exists(autostart / "veyra.desktop") && programEnded(); }));

    EXPECT_EQ(readText(dir / "victim"), "mine\n");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(tmp))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string> { "veyra-dock-helper.log" });
}

TEST(DockCleanupScript, IsWrittenPrivatelyAndExclusively)
{
    testing::TempDir dir;
    const std::string path = DockCleanup::writeScript(dir.path().string());
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).parent_path(), dir.path());
    EXPECT_EQ(fs::path(path).filename().string().rfind("veyra-dock-cleanup-", 0), 0u);
    EXPECT_EQ(fs::path(path).extension(), ".py");
    struct stat st { };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readText(path), DockCleanup::scriptText());
    EXPECT_NE(DockCleanup::scriptText().find("def main"), std::string::npos);

    EXPECT_EQ(DockCleanup::writeScript((dir / "missing").string()), "");
    EXPECT_FALSE(DockCleanup::startHelper("/nonexistent/python3", path, ::getpid(), "/x/Veyra.app"));
}

} // namespace
} // namespace veyra
