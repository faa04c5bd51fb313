/*
 * Runs the real Python helper of DockCleanup against a temporary home and checks which desktop
 * entries, dock items, panel launchers and favourites it removes. The fixture points the
 * environment at that home, and the child processes inherit it, so it has to be set before the
 * first of them starts. A test plants files, starts the helper beside a "sleep" process or runs a
 * sweep, removes the bundle where needed, and then compares what is left. The helper runs on its
 * own, so tests that start it in the background follow its progress through its log or its effects
 * on files and polling.
 */
#include "platform/cleanup/dock_cleanup.h"

#include "core/shell/autostart_entry.h"
#include "core/update/install_location.h"

#include "support/temp_dir.h"

#include <QtCore/QProcess>
#include <QtCore/QUrl>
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

// An upper bound, not a delay: waitFor returns as soon as its condition holds, so a passing test
// rarely uses much of it.
constexpr int helperTimeoutMs = 20000;

[[nodiscard]] bool waitFor(const std::function<bool()>& condition, int ms = helperTimeoutMs)
{
    return QTest::qWaitFor(condition, ms);
}

// Returns the trimmed standard output, or a text starting with "failed: " when the program cannot
// start, runs over ten seconds or exits with an error. Callers compare the result with the
// expected output, so a failure shows its error text in the test's message. An empty result means
// success without output.
std::string run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return "failed: " + process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().trimmed().toStdString();
}

// The command goes in exactly as given. Quoting and escaping are up to the caller, which is how
// the tests plant both well-formed and broken commands.
std::string entry(const std::string& name, const std::string& exec)
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n";
}

// A home of its own for the helper (menus, panels, autostart, GNOME's settings in a key file with a test
// schema), a bundle, and a stand-in for Veyra's process.
class DockCleanupTest : public ::testing::Test {
protected:
    // Saves the old values before overwriting them, as the destructor needs them to restore the
    // environment for later tests in the same process. The path members are already initialised
    // when this body runs.
    DockCleanupTest()
    {
        for (const char* name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                 "XDG_DATA_DIRS", "TMPDIR", "GSETTINGS_SCHEMA_DIR", "GSETTINGS_BACKEND" }) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, apart from one set to an empty string, so that
            // the destructor can unset it again.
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
        // The folder has to exist before a test calls writeScript, which returns an empty path for
        // a missing one.
        fs::create_directories(tmp);
        // gsettings refuses a key without a compiled schema, so this one declares just the
        // favourites list, with an empty default. GNOME itself need not be installed.
        writeText(dir / "schemas" / "org.gnome.shell.gschema.xml",
            "<schemalist><schema id=\"org.gnome.shell\" path=\"/org/gnome/shell/\">"
            "<key name=\"favorite-apps\" type=\"as\"><default>[]</default></key></schema></schemalist>\n");
        // The compiler prints nothing on success, hence the empty string. EXPECT is used because
        // the ASSERT macros return from the function, which a constructor does not allow.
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

    // A file to write before the bundle goes, and whether it must still be there, with the same
    // text, afterwards.
    struct Planted {
        fs::path path;
        std::string text;
        bool survives;
    };

    // Worked out from the current value of "bundle" on each call, so it follows a test that points
    // "bundle" at another folder.
    fs::path bundleExe() const { return bundle / "Contents" / "MacOS" / "veyra"; }

    // Veyra's own entries and pins for the bundle, and look-alikes of the user's that only resemble them.
    std::vector<Planted> lookAlikes() const
    {
        // The list is built from path strings without looking at the disk. A test can therefore
        // call this again after the bundle has moved and get the same list to check against.
        const std::string exe = bundleExe().string();
        const std::string h = home.string();
        return {
            { menu / "local.qol.vorela.desktop", entry("Veyra", "\"" + exe + "\""), false },
            { autostart / "veyra.desktop", entry("Veyra", exe + " --login"), false },
            { plank / "veyra.dockitem", dockItem("file://" + (menu / "local.qol.vorela.desktop").string()),
                false },
            { plank / "bundle.dockitem", dockItem(fileUrl(exe)), false },
            // The same name or a command with "Veyra" and ".app" in it is no proof.
            { menu / "veyra-notes.desktop", entry("Veyra Notes", "/opt/veyra-notes/run"), true },
            { menu / "mytool.desktop", entry("Veyra Tool", "~/Veyra/tools/mytool.appimage"), true },
            { menu / "mytool-home.desktop", entry("My tool", h + "/Veyra/tools/mytool.appimage %U"), true },
            { menu / "office.desktop", entry("Office", "\"~/Veyra backups/office.application\""), true },
            { menu / "veyrax-sync.desktop", entry("VeyraX Sync", "~/Apps/VeyraXSync.appimage"), true },
            { menu / "veyra.desktop", entry("Veyra", exe), true }, // not Veyra's desktop-file ID
            { menu / "tools" / "veyra.desktop", entry("Veyra Tools", "/opt/tools"), true },
            { dir / "system" / "applications" / "system-veyra.desktop", entry("Veyra", "/usr/bin/veyra"),
                true },
            { autostart / "veyra-sync.desktop", entry("Veyra Sync", "/usr/bin/veyra-sync"), true },
            // Veyra's autostart name, but the bundle's program is only an argument.
            { autostart / "local.qol.vorela.desktop", entry("Veyra", "/usr/bin/env " + exe + " --login"),
                true },
            { autostart / "other.desktop", entry("Other", "/usr/bin/other"), true },
            { plank / "notes.dockitem", dockItem("file://" + (menu / "veyra-notes.desktop").string()), true },
            { plank / "mytool.dockitem", dockItem(fileUrl(h + "/Veyra/tools/mytool.appimage")), true },
            { plank / "sync.dockitem", dockItem(fileUrl(h + "/Apps/VeyraXSync.appimage")), true },
            // Beside the bundle, its name a prefix of this one's.
            { plank / "image.dockitem", dockItem(fileUrl(h + "/Applications/Veyra.appimage")), true },
        };
    }

    static std::string dockItem(const std::string& launcher)
    {
        return "[PlankDockItemPreferences]\nLauncher=" + launcher + "\n";
    }
    // Percent-encodes the path as a URL needs, so a space becomes %20.
    static std::string fileUrl(const std::string& path)
    {
        return QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded().toStdString();
    }

    void plant(const std::vector<Planted>& planted)
    {
        for (const auto& p : planted)
            writeText(p.path, p.text);
    }

    // Of the six favourites, the one with the ID local.qol.vorela.desktop is Veyra's own;
    // "veyra.desktop" is a look-alike and stays. Since plant creates the system folder too,
    // files() can walk it afterwards.
    void plantEntries()
    {
        plant(lookAlikes());
        setFavourites("['veyra-notes.desktop', 'local.qol.vorela.desktop', 'veyrax-sync.desktop', "
                      "'veyra.desktop', 'mytool.desktop', 'office.desktop']");
    }

    // Plasma's panels as Plasma writes them, with Veyra's launcher among others; no line break at the end.
    static std::string plasmaApplets(const std::string& launchers)
    {
        // The text is awkward on purpose. The byte \xc3 followed by "(" is not valid UTF-8, line
        // ends are mixed, and Veyra's ID also stands in a "launchersExtra" key and in a comment
        // line. A rewrite that decodes strictly, evens out line ends or replaces the ID wherever
        // it occurs would change bytes that the tests compare.
        return "[Containments][2][Applets][5]\nimmutability=1\nplugin=org.kde.plasma.icontasks\nname=\xc3("
               "\n\n"
               "[Containments][2][Applets][5][Configuration][General]\r\n"
               "launchers="
            + launchers
            + "\r\n"
              "launchersExtra=applications:local.qol.vorela.desktop\n"
              "# applications:local.qol.vorela.desktop\n\n"
              "[Containments][9][Applets][11][Configuration][General]\n"
              "launchers=applications:local.qol.vorela.desktop";
    }
    // The same with Veyra's launchers gone from both panels.
    static std::string plasmaAppletsWithout(const std::string& others)
    {
        // Takes the first panel's remaining launchers and empties the second panel's list. With
        // "applications:a.desktop" the first line reads "launchers=applications:a.desktop" and the
        // last one "launchers=".
        std::string text = plasmaApplets(others);
        const std::string last = "launchers=applications:local.qol.vorela.desktop";
        // Searches from the end because the first panel's list may begin with the same text, and
        // the second panel is the one to empty.
        return text.replace(text.rfind(last), last.size(), "launchers=");
    }
    fs::path plasmaFile() const { return configHome / "plasma-org.kde.plasma.desktop-appletsrc"; }

    // Runs the helper's one sweep of what earlier removals left and waits for its end.
    void sweep()
    {
        // Runs in the foreground, so the files can be checked as soon as this returns. A failed
        // ASSERT leaves this function but not the calling test, which goes on to its own checks.
        const std::string script = DockCleanup::writeScript(tmp.string());
        ASSERT_FALSE(script.empty());
        QProcess process;
        process.start("/usr/bin/python3", { QString::fromStdString(script), "--sweep" });
        ASSERT_TRUE(process.waitForFinished(helperTimeoutMs));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    // Takes the list in GVariant text form, such as "['a.desktop', 'b.desktop']". gsettings prints
    // nothing when it succeeds, so any other result is an error text.
    void setFavourites(const std::string& value)
    {
        ASSERT_EQ(
            run("gsettings", { "set", "org.gnome.shell", "favorite-apps", QString::fromStdString(value) }),
            "");
    }
    // Gives the list as gsettings prints it, so expected values must match its single quotes and
    // the space after each comma.
    std::string favourites() { return run("gsettings", { "get", "org.gnome.shell", "favorite-apps" }); }

    // Every file under the home and the system folder with its contents.
    std::map<std::string, std::string> files() const
    {
        // Leaves out paths containing "/state/", since the helper's log lies there and grows
        // during a run. The bundle is under the home and is compared as well. Both roots must
        // exist, or the directory iterator throws.
        std::map<std::string, std::string> out;
        for (const auto& root : { home, dir / "system" })
            for (const auto& e : fs::recursive_directory_iterator(root))
                if (e.is_regular_file() && e.path().string().find("/state/") == std::string::npos)
                    out[e.path().string()] = readText(e.path());
        return out;
    }

    // Returns once the helper has logged its start, so that a test does not remove the bundle or
    // end the program before the helper is running.
    void startHelper()
    {
        // Sleeps for 600 seconds, far beyond the 20 second waits, so an end seen by a test comes
        // from a signal and not from the sleep running out.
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
    // Matches both outcomes, "done trashed=True" and "done trashed=False", but not the "done
    // sweep" line that a sweep writes.
    bool helperDone() const { return log().find("done trashed=") != std::string::npos; }
    bool programEnded() const { return program.state() == QProcess::NotRunning; }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    // Members are initialised in the order of declaration and the paths below build on one
    // another, so "dir" has to come before "home", and "home" before the folders in it.
    testing::TempDir dir;
    fs::path home = dir / "home";
    fs::path dataHome = home / ".local" / "share";
    fs::path configHome = home / ".config";
    fs::path menu = dataHome / "applications";
    fs::path plank = configHome / "plank" / "dock1" / "launchers";
    fs::path autostart = configHome / "autostart";
    fs::path tmp = dir / "tmp";
    // Not constant, because some tests point it at another folder. bundleExe and startHelper use
    // whatever it holds when they are called.
    fs::path bundle = home / "Applications" / "Veyra.app";
    QProcess program;
};

TEST_F(DockCleanupTest, TrashingTheBundleStopsVeyraAndRemovesOnlyWhatIsProvablyItsOwn)
{
    plantEntries();
    // What the first panel must keep. The Veyra.appimage URL shares the start of its path with the
    // bundle, so a plain prefix comparison without the folder boundary would wrongly drop it.
    const std::string others = "applications:systemsettings.desktop,applications:veyra-notes.desktop,"
        + fileUrl((home / "Applications" / "Veyra.appimage").string());
    writeText(plasmaFile(),
        plasmaApplets("applications:systemsettings.desktop,applications:local.qol.vorela.desktop,"
                      "applications:veyra-notes.desktop,"
            + fileUrl((home / "Applications" / "Veyra.appimage").string()) + ","
            + fileUrl(bundleExe().string())));
    startHelper();
    // A rename does not create the folder it moves into.
    fs::create_directories(dataHome / "Trash" / "files");
    fs::rename(bundle, dataHome / "Trash" / "files" / "Veyra.app");

    ASSERT_TRUE(waitFor([&] { return helperDone(); })) << log();
    ASSERT_TRUE(waitFor([&] { return programEnded(); })) << "signal 15 did not reach the program";
    // On Unix, QProcess reports an end by signal as CrashExit. It shows that the program was
    // stopped rather than finishing by itself.
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
    // Tells this path apart from a bundle that disappears once the program has quit, which is
    // logged as "bundle gone after exit".
    EXPECT_NE(log().find("bundle gone alive=True"), std::string::npos) << log();

    for (const auto& p : lookAlikes()) {
        EXPECT_EQ(fs::exists(p.path), p.survives) << p.path;
        // A missing file has already been reported by the check above, so its text is not read as
        // well.
        if (p.survives && fs::exists(p.path)) {
            EXPECT_EQ(readText(p.path), p.text) << p.path;
        }
    }
    EXPECT_EQ(favourites(),
        "['veyra-notes.desktop', 'veyrax-sync.desktop', 'veyra.desktop', 'mytool.desktop', "
        "'office.desktop']");
    // Only the "launchers=" values changed, every other byte is as it was.
    EXPECT_EQ(readText(plasmaFile()), plasmaAppletsWithout(others));
}

TEST_F(DockCleanupTest, PinsByDesktopIdStayWhileAnotherEntryOfThatIdStillStartsVeyra)
{
    // The package is installed too: its entry of the same ID starts a program that exists.
    const fs::path packaged = dir / "system" / "bin" / "veyra";
    writeText(packaged, "#!/bin/sh\n");
    // Gives the owner read, write and execute rights, so the packaged entry names a file that can
    // be run.
    fs::permissions(packaged, fs::perms::owner_all);
    writeText(
        dir / "system" / "applications" / "local.qol.vorela.desktop", entry("Veyra", packaged.string()));
    // The user's entry has the same ID as the packaged one but starts the bundle. After the
    // removal this file goes, while pins naming the ID stay, because the ID still leads to the
    // packaged entry.
    writeText(menu / "local.qol.vorela.desktop", entry("Veyra", bundleExe().string()));
    writeText(plasmaFile(), plasmaApplets("applications:local.qol.vorela.desktop"));
    const std::string plasmaBefore = readText(plasmaFile());
    setFavourites("['local.qol.vorela.desktop']");
    startHelper();
    fs::remove_all(bundle);

    ASSERT_TRUE(waitFor([&] { return helperDone(); })) << log();
    EXPECT_FALSE(fs::exists(menu / "local.qol.vorela.desktop"));
    EXPECT_EQ(favourites(), "['local.qol.vorela.desktop']");
    EXPECT_EQ(readText(plasmaFile()), plasmaBefore);
}

TEST_F(DockCleanupTest, TheSweepAtStartRemovesOnlyVeyrasOwnEntriesForABundleThatIsGone)
{
    // "gone" was a bundle beside the fixture's one, in a folder that is still there; "unmounted" lies on
    // a drive that is not there now.
    const fs::path gone = bundle;
    // Removes the bundle but leaves home/Applications in place. That parent folder makes the
    // difference here: entries for a missing bundle are removed when it exists, and kept when it
    // is missing too, as with "unmounted".
    fs::remove_all(gone);
    // A name with every character the quoting of a command treats specially.
    const fs::path odd = home / "Applications" / "My \"100%\" $Veyra `x` \\ it's.app";
    // This bundle is never created. Its entries must be recognised as dead through all the quoting
    // in their commands.
    const std::string oddExe = (odd / "Contents" / "MacOS" / "veyra").string();
    const std::string goneExe = (gone / "Contents" / "MacOS" / "veyra").string();
    // Has the same odd name in another folder, so wrongly undone quoting would make this existing
    // bundle look missing and its entries would be removed.
    bundle = home / "Other" / odd.filename(); // still there
    writeText(bundleExe(), "#!/bin/sh\n");
    const std::string menuId = "local.qol.vorela.desktop";
    // The flag is the reverse of the one in Planted: true means that the sweep must delete the
    // file.
    struct Case {
        fs::path path;
        std::string text;
        bool removed;
    };
    // Many cases share one path, so they cannot be planted together; the loop below writes, sweeps
    // and clears them one at a time.
    const std::vector<Case> cases {
        // As Veyra writes them.
        { menu / menuId, InstallLocation::desktopEntry(odd.string(), oddExe, ""), true },
        { autostart / "veyra.desktop", entry("Veyra", *AutostartEntry::execValue(oddExe, { "--login" })),
            true },
        { autostart / menuId, entry("Veyra", *AutostartEntry::execValue(goneExe, { "--login" })), true },
        { menu / menuId, entry("Veyra", "\"" + goneExe + "\" %U"), true },
        { menu / menuId, entry("Veyra", (gone / "Contents" / "MacOS" / ".." / "MacOS" / "veyra").string()),
            true },
        // That bundle is still there.
        { menu / menuId, InstallLocation::desktopEntry(bundle.string(), bundleExe().string(), ""), false },
        { autostart / menuId, entry("Veyra", *AutostartEntry::execValue(bundleExe().string(), { "--login" })),
            false },
        { menu / menuId,
            entry("Veyra", (dir / "unmounted" / "Veyra.app" / "Contents" / "MacOS" / "veyra").string()),
            false },
        { menu / menuId, entry("Veyra", (gone / "Contents" / "MacOS" / "veyra-tool").string()), false },
        { menu / menuId, entry("Veyra", "/usr/bin/env " + goneExe), false },
        { menu / menuId, entry("Veyra", "~/Veyra/tools/mytool.appimage"), false },
        { menu / menuId, entry("Veyra", "\"~/Veyra backups/office.application\""), false },
        { menu / menuId, "[Other Group]\nExec=" + goneExe + "\n", false },
        { menu / menuId, entry("Veyra", "\"" + goneExe), false }, // a quote left open
        { menu / menuId, entry("Veyra", goneExe + "\xff\xfe"), false },
        { menu / "veyra.desktop", entry("Veyra", goneExe), false }, // not Veyra's desktop-file ID
        { menu / "veyra-notes.desktop", entry("Veyra Notes", goneExe), false },
        { autostart / "veyra-sync.desktop", entry("Veyra Sync", goneExe), false },
        { dir / "system" / "applications" / menuId, entry("Veyra", goneExe), false }, // not the user's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string() + ":\n" + c.text);
        writeText(c.path, c.text);
        sweep();
        EXPECT_EQ(fs::exists(c.path), !c.removed);
        if (!c.removed && fs::exists(c.path)) {
            EXPECT_EQ(readText(c.path), c.text);
        }
        // Clears a surviving file so that it does not affect the next case. For a file the sweep
        // already deleted, this does nothing and raises no error.
        fs::remove(c.path);
    }
}

TEST_F(DockCleanupTest, TheSweepAtStartDropsPinsThatWouldOpenNothing)
{
    // Just a path, so it stays usable after the bundle is deleted in the next line.
    const fs::path goneExe = bundleExe();
    fs::remove_all(bundle);
    // The same pins are swept twice. Without the packaged entry, Veyra's ID leads nowhere once the
    // user's entry is gone, so its pins go; with it, pins by ID and the dock item for the packaged
    // entry stay.
    for (const bool packaged : { false, true }) {
        SCOPED_TRACE(packaged ? "with the package" : "without the package");
        const fs::path packageEntry = dir / "system" / "applications" / "local.qol.vorela.desktop";
        if (packaged)
            writeText(packageEntry, entry("Veyra", "sh"));
        else
            fs::remove(packageEntry);
        // Planted again in each round, since the first sweep deletes these files and changes the
        // lists.
        writeText(menu / "local.qol.vorela.desktop", entry("Veyra", goneExe.string()));
        writeText(
            plank / "veyra.dockitem", dockItem("file://" + (menu / "local.qol.vorela.desktop").string()));
        writeText(plank / "bundle.dockitem", dockItem(fileUrl(goneExe.string())));
        writeText(plank / "package.dockitem", dockItem("file://" + packageEntry.string()));
        writeText(
            plasmaFile(), plasmaApplets("applications:local.qol.vorela.desktop,applications:a.desktop"));
        setFavourites("['a.desktop', 'local.qol.vorela.desktop']");

        sweep();
        EXPECT_FALSE(fs::exists(menu / "local.qol.vorela.desktop"));
        EXPECT_FALSE(fs::exists(plank / "veyra.dockitem")); // its entry is gone
        EXPECT_FALSE(fs::exists(plank / "bundle.dockitem"));
        EXPECT_EQ(fs::exists(plank / "package.dockitem"), packaged);
        // No entry is planted for "a.desktop", yet it stays in both rounds: the sweep leaves other
        // programs' pins alone even when they lead nowhere.
        EXPECT_EQ(favourites(), packaged ? "['a.desktop', 'local.qol.vorela.desktop']" : "['a.desktop']");
        const std::string launchers = "applications:local.qol.vorela.desktop,applications:a.desktop";
        EXPECT_EQ(readText(plasmaFile()),
            packaged ? plasmaApplets(launchers) : plasmaAppletsWithout("applications:a.desktop"));
    }
}

TEST_F(DockCleanupTest, ABundleCopyClearsTheLeftoversOfAnotherButKeepsTheEntryItWritesItself)
{
    const fs::path goneExe = home / "Applications" / "Old" / "Veyra.app" / "Contents" / "MacOS" / "veyra";
    // The parent folder must exist, or the old bundle would count as lying on a drive that is not
    // there and its autostart entry would be kept.
    fs::create_directories(home / "Applications" / "Old");
    writeText(autostart / "veyra.desktop", entry("Veyra", goneExe.string() + " --login"));
    writeText(menu / "local.qol.vorela.desktop", entry("Veyra", goneExe.string()));
    setFavourites("['local.qol.vorela.desktop']");
    startHelper();
    // The helper logs this while the program is still running and the fixture's bundle is still in
    // place, so the test removes neither.
    ASSERT_TRUE(waitFor([&] { return log().find("swept leftovers") != std::string::npos; })) << log();

    EXPECT_FALSE(fs::exists(autostart / "veyra.desktop"));
    // The entry still names the old bundle, and a plain sweep would delete it. With a running
    // bundle the helper leaves this entry and the favourite that depends on it.
    EXPECT_TRUE(fs::exists(menu / "local.qol.vorela.desktop"));
    EXPECT_EQ(favourites(), "['local.qol.vorela.desktop']");
}

TEST_F(DockCleanupTest, ACopyWithoutABundleStartsTheSweep)
{
    const fs::path goneExe = bundleExe();
    fs::remove_all(bundle);
    writeText(menu / "local.qol.vorela.desktop", entry("Veyra", goneExe.string()));
    DockCleanup::sweepLeftovers();
    // sweepLeftovers gives the test no process to wait for, so the end of the sweep is read from
    // the log. helperDone would not match this line.
    ASSERT_TRUE(waitFor([&] { return log().find("done sweep") != std::string::npos; })) << log();
    EXPECT_FALSE(fs::exists(menu / "local.qol.vorela.desktop"));
}

TEST_F(DockCleanupTest, ANormalQuitLeavesEverythingAsItWas)
{
    plantEntries();
    // Taken after planting and before the helper starts, so any file it adds, changes or deletes
    // under the two roots shows up as a difference.
    const auto before = files();
    const std::string favouritesBefore = favourites();
    startHelper();
    program.terminate();
    ASSERT_TRUE(waitFor([&] { return programEnded(); }));

    // After the program ends, the helper goes on watching the bundle for a while. That period has
    // to stay shorter than helperTimeoutMs, or this wait fails.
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
    // Waits until the helper has noticed the exit. Removing the bundle earlier could take the path
    // for a program that is still alive.
    ASSERT_TRUE(waitFor([&] { return log().find("process exited") != std::string::npos; })) << log();
    fs::remove_all(bundle);
    ASSERT_TRUE(waitFor([&] { return helperDone(); })) << log();
    EXPECT_NE(log().find("bundle gone after exit"), std::string::npos) << log();
    EXPECT_FALSE(fs::exists(menu / "local.qol.vorela.desktop"));
    EXPECT_FALSE(fs::exists(autostart / "veyra.desktop"));
}

TEST_F(DockCleanupTest, ABundlePathWithQuotesSpacesAndALineBreakReachesTheHelperIntact)
{
    // If a shell ever interpreted this path, "$(touch pwned)" would create a file of that name.
    // The checks at the end look for it in the test's working folder and in the temporary folder.
    bundle = home / "Apps" / "it's a \"Veyra\"\n$(touch pwned) `x`.app";
    writeText(bundle / "Contents" / "MacOS" / "veyra", "#!/bin/sh\n");
    startHelper();
    // The path contains a line break itself, so the logged text spans two lines; the final "\n"
    // shows that nothing was cut off or added at its end.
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

    // The fixture's startHelper cannot be used here, as it waits for a line in the log, and the
    // log's place is taken by a link that the helper must not write through.
    program.start("sleep", { "600" });
    ASSERT_TRUE(program.waitForStarted());
    const std::string script = DockCleanup::writeScript(tmp.string());
    ASSERT_TRUE(DockCleanup::startHelper(
        "/usr/bin/python3", script, static_cast<pid_t>(program.processId()), bundle.string()));
    // The helper has read its script and removed it: only the planted link is left there.
    ASSERT_TRUE(waitFor([&] { return !fs::exists(script); }));
    fs::remove_all(bundle);
    // Waits for the effects of the cleanup instead of a log line: reading the log here would
    // follow the link and return the text of "victim".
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
    // rfind with position 0 tries a match at the start alone, so a result of 0 means that the name
    // begins with this prefix.
    EXPECT_EQ(fs::path(path).filename().string().rfind("veyra-dock-cleanup-", 0), 0u);
    EXPECT_EQ(fs::path(path).extension(), ".py");
    struct stat st { };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits. What remains must be exactly read and write for the
    // owner, with nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readText(path), DockCleanup::scriptText());
    EXPECT_NE(DockCleanup::scriptText().find("def main"), std::string::npos);

    // Failures come back as values: an empty path when the folder does not exist, and false when
    // the interpreter cannot be started.
    EXPECT_EQ(DockCleanup::writeScript((dir / "missing").string()), "");
    EXPECT_FALSE(DockCleanup::startHelper("/nonexistent/python3", path, ::getpid(), "/x/Veyra.app"));
}

} // namespace
} // namespace veyra
