// `veyra` as a process, in an environment of its own: HOME, the XDG folders and the desktop entries
// point into a fresh folder or at the fixtures, and nothing of this machine's display leaks in.

#include "support/temp_dir.h"
#include "support/wait.h"

#include <QtCore/QProcess>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <signal.h>
#include <sys/stat.h>

namespace veyra {
namespace {

namespace fs = std::filesystem;
constexpr int runTimeoutMs = 30000;
const QString program = QStringLiteral(VEYRA_BINARY_DIR "/bin/veyra");

struct Outcome {
    int status = -1;
    QString out, err;
};

class LauncherProcess : public ::testing::Test {
protected:
    testing::TempDir dir;
    QProcessEnvironment env;
    fs::path workingDirectory; // empty: the test's own

    LauncherProcess()
    {
        fs::create_directories(dir / "home");
        env.insert("PATH", "/usr/bin:/bin");
        env.insert("HOME", QString::fromStdString((dir / "home").string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((dir / "config").string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString((dir / "data").string()));
        env.insert("XDG_DATA_DIRS", VEYRA_FIXTURES "/launcher/share");
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir.path().string()));
        env.insert("LANG", "zh_CN.UTF-8");
        if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
            env.insert("DBUS_SESSION_BUS_ADDRESS", qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    }

    Outcome run(const QStringList& args, const QProcessEnvironment& e)
    {
        QProcess p;
        p.setProcessEnvironment(e);
        if (!workingDirectory.empty())
            p.setWorkingDirectory(QString::fromStdString(workingDirectory.string()));
        p.start(program, args);
        Outcome r;
        if (!p.waitForFinished(runTimeoutMs)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    Outcome run(const QStringList& args) { return run(args, env); }

    fs::path settingsFile() const { return dir / "config" / "Vorela" / "settings.json"; }

    // An account that has seen the welcome, so a start goes straight to the launcher.
    void welcomeSeen()
    {
        fs::create_directories(settingsFile().parent_path());
        std::ofstream(settingsFile()) << R"({"vorela.didShowWelcome": true})";
    }

    // A start that goes straight to the launcher, offscreen and alone on no bus, with its caches under
    // the test's folder, and ends once its first frame is shown.
    void startOnceToItsFirstFrame()
    {
        welcomeSeen();
        env.insert("XDG_CACHE_HOME", QString::fromStdString((dir / "cache").string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VEYRA_STARTUP_TRACE", "exit");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }

    std::vector<std::string> userFiles() const
    {
        std::vector<std::string> files;
        for (const char* folder : { "data", "config" })
            if (fs::exists(dir / folder))
                for (const auto& e : fs::recursive_directory_iterator(dir / folder))
                    files.push_back(e.path().string());
        return files;
    }
};

TEST_F(LauncherProcess, SnapshotRendersTheLauncherWithoutADisplay)
{
    const fs::path out = dir / "shot.png";
    const Outcome r = run({ "--snapshot", QString::fromStdString(out.string()), "--size", "1200x800" });
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage image(QString::fromStdString(out.string()));
    ASSERT_EQ(image.size(), QSize(1200, 800));
    // Icons are drawn: the fixture icons are saturated, the chrome is black, white or grey.
    int colourful = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if (QColor(image.pixel(x, y)).hsvSaturation() > 120)
                ++colourful;
    EXPECT_GT(colourful, 500);
    EXPECT_TRUE(userFiles().empty()) << "a snapshot writes nothing of the user's";
}

TEST_F(LauncherProcess, SnapshotInThemesAndWithASearch)
{
    const fs::path dark = dir / "dark.png", light = dir / "light.png";
    ASSERT_EQ(run({ "--snapshot", QString::fromStdString(dark.string()), "--appearance", "dark" }).status, 0);
    ASSERT_EQ(run({ "--snapshot", QString::fromStdString(light.string()), "--appearance", "light", "--search",
                      QString::fromUtf8("音乐") })
                  .status,
        0);
    const QImage d(QString::fromStdString(dark.string())), l(QString::fromStdString(light.string()));
    ASSERT_EQ(d.size(), QSize(1440, 900)) << "the default size";
    EXPECT_LT(QColor(d.pixel(720, 450)).lightness(), 100);
    EXPECT_GT(QColor(l.pixel(720, 450)).lightness(), 150);
}

TEST_F(LauncherProcess, SnapshotThatCannotBeWrittenFailsClearly)
{
    const Outcome r = run({ "--snapshot", QString::fromStdString((dir / "no/such/folder/x.png").string()) });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("cannot write")) << r.err.toStdString();
    // A bad value is a command line that cannot be followed, as a missing one.
    const Outcome bad = run({ "--snapshot", "x.png", "--size", "wide" });
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.err.contains("--size")) << bad.err.toStdString();
    EXPECT_TRUE(bad.err.contains("usage: veyra")) << bad.err.toStdString();
}

// No display at all, or a DISPLAY no X server answers at (Qt itself would abort there): one line,
// exit 1, and a hint at what works without one.
TEST_F(LauncherProcess, WithoutADisplayItSaysSoInOneLine)
{
    struct Case {
        const char* display; // null: unset
        const char* says;
    } cases[] = { { nullptr, "graphical session" }, { ":64999", "cannot open the display :64999" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display ? c.display : "no DISPLAY");
        QProcessEnvironment bare = env;
        for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
            bare.remove(name);
        if (c.display)
            bare.insert("DISPLAY", c.display);
        for (const QStringList& args : { QStringList {}, QStringList { "--toggle" } }) {
            const Outcome r = run(args, bare);
            EXPECT_EQ(r.status, 1) << args.join(" ").toStdString();
            EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains("--check"));
            EXPECT_TRUE(r.err.contains("--snapshot"));
        }
    }
}

class SingleInstanceProcess : public LauncherProcess {
protected:
    QProcess primary;

    bool isShowing()
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            "local.qol.vorela", "/local/qol/vorela", "local.qol.vorela", "IsShowing");
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
    }

    void startPrimary(const QStringList& args)
    {
        env.insert("QT_QPA_PLATFORM", "offscreen");
        primary.setProcessEnvironment(env);
        primary.start(program, args);
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return QDBusConnection::sessionBus().interface()->isServiceRegistered("local.qol.vorela"); },
            runTimeoutMs));
    }

    bool welcomeMarked() const
    {
        std::ifstream in(settingsFile());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.find(R"("vorela.didShowWelcome": true)") != std::string::npos
            || text.find(R"("vorela.didShowWelcome":true)") != std::string::npos;
    }

    ~SingleInstanceProcess() override
    {
        primary.terminate();
        if (!primary.waitForFinished(5000))
            primary.kill();
        primary.waitForFinished();
    }
};

TEST_F(SingleInstanceProcess, SecondProcessesHandOverAndExit)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "runs under dbus-run-session";
    welcomeSeen();
    startPrimary({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return isShowing(); }, runTimeoutMs)) << "the first one shows";

    const Outcome toggle = run({ "--toggle" });
    EXPECT_EQ(toggle.status, 0) << toggle.err.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShowing(); }, runTimeoutMs));

    const Outcome second = run({});
    EXPECT_EQ(second.status, 0) << second.err.toStdString();
    EXPECT_TRUE(isShowing());
    EXPECT_EQ(primary.state(), QProcess::Running);
}

TEST_F(LauncherProcess, AStartKeepsTheIndexInTheCacheFolderAndMendsADamagedOne)
{
    const fs::path cache = dir / "cache" / "Vorela";
    fs::create_directories(cache);
    std::ofstream(cache / "index.cache") << "damaged beyond reading";
    std::ofstream(cache / ".index.cache.Ab12Cd") << "left behind by a killed save";
    startOnceToItsFirstFrame();
    const Outcome r = run({});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_FALSE(fs::exists(cache / ".index.cache.Ab12Cd"));
    std::ifstream in(cache / "index.cache", std::ios::binary);
    const std::string bytes { std::istreambuf_iterator<char>(in), {} };
    EXPECT_EQ(bytes.rfind(std::string("veyra-index\0", 12), 0), 0u) << "rewritten by the scan";
    EXPECT_NE(bytes.find("veyra-demo-calculator.desktop"), std::string::npos);
}

// Saves killed midway leave their temporaries; a start takes away those that are provably its own
// (its own name pattern for its own files, in its own folders, regular files of this user) and leaves
// everything that merely looks like one.
TEST_F(LauncherProcess, AStartRemovesTheTemporariesOfKilledSavesAndNothingThatLooksLikeOne)
{
    enum class Kind { file, folder, link, othersFile };
    struct LeftCase {
        const char* folder; // under the test's folder
        std::string name;
        Kind kind;
        bool removed;
    };
    const std::string digest = "0123456789abcdef0123456789abcdef01234567";
    const LeftCase cases[] = {
        { "data/Vorela", ".layout.json.Ab12Cd", Kind::file, true },
        { "data/Vorela", ".aliases.json.Ab12Cd", Kind::file, true },
        { "data/Vorela", ".layout.json.previous.Zz09aB", Kind::file, true },
        { "data/Vorela", ".layout.json.previous.next.Zz09aB", Kind::file, true },
        { "config/Vorela", ".settings.json.q1w2e3", Kind::file, true },
        { "cache/Vorela/icons", ".tmp-" + digest + ".icon.Ab12Cd", Kind::file, true },
        { "data/Vorela", ".aliases.json.Ab12Cd7", Kind::file, false },
        { "data/Vorela", ".aliases.json.Ab-2Cd", Kind::file, false },
        { "data/Vorela", "aliases.json.Ab12Cd", Kind::file, false },
        { "data/Vorela", ".notes.json.Ab12Cd", Kind::file, false },
        { "data/Vorela", ".pinned.json.Ab12Cd", Kind::folder, false },
        { "data/Vorela", ".hidden.json.Ab12Cd", Kind::link, false },
        { "data/Vorela", ".recents.json.Qw12Er", Kind::othersFile, ::geteuid() != 0 },
        { "data", ".aliases.json.Ab12Cd", Kind::file, false }, // not in our folder
        { "cache/Vorela/icons", ".tmp-abc.icon.Ab12Cd", Kind::file, false },
        { "cache/Vorela/icons", ".tmp-" + digest + ".png.Ab12Cd", Kind::file, false },
        { "cache/Vorela/icons", ".tmp-" + digest + ".icon.Ab12C", Kind::file, false },
        { "cache/Vorela", ".tmp-" + digest + ".icon.Ab12Cd", Kind::file, false },
    };
    fs::create_directories(dir / "data" / "Vorela");
    testing::writeText(dir / "elsewhere", "a file a link points at");
    for (const auto& c : cases) {
        const fs::path path = dir / c.folder / c.name;
        fs::create_directories(path.parent_path());
        switch (c.kind) {
        case Kind::file:
        case Kind::othersFile:
            testing::writeText(path, "partial");
            if (c.kind == Kind::othersFile && ::geteuid() == 0) {
                ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
            }
            break;
        case Kind::folder:
            fs::create_directory(path);
            break;
        case Kind::link:
            fs::create_symlink(dir / "elsewhere", path);
            break;
        }
    }
    startOnceToItsFirstFrame();
    const Outcome r = run({});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    for (const auto& c : cases) {
        std::error_code ec;
        const bool there = fs::symlink_status(dir / c.folder / c.name, ec).type() != fs::file_type::not_found;
        EXPECT_EQ(!there, c.removed) << c.folder << "/" << c.name;
    }
    EXPECT_EQ(testing::readText(dir / "elsewhere"), "a file a link points at");
}

TEST_F(LauncherProcess, AStartKeepsItsFirstIconsDrawnAndTheNextReadsThemBack)
{
    startOnceToItsFirstFrame();
    const fs::path icons = dir / "cache" / "Vorela" / "icons";
    // Each entry by name, with its inode: a render written again would be a new file.
    const auto entries = [&] {
        std::map<std::string, std::uintmax_t> found;
        std::error_code ec;
        for (const auto& item : fs::directory_iterator(icons, ec)) {
            std::ifstream in(item.path(), std::ios::binary);
            std::string magic(8, '\0');
            in.read(magic.data(), 8);
            EXPECT_EQ(magic, "VEYRAICN") << item.path();
            struct stat st { };
            ::stat(item.path().c_str(), &st);
            found[item.path().filename().string()] = st.st_ino;
        }
        return found;
    };

    const Outcome first = run({});
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    const auto written = entries();
    // The fixture's SVG icons of the first pages, drawn at the display's size.
    EXPECT_GE(written.size(), 10u);

    const Outcome second = run({});
    ASSERT_EQ(second.status, 0) << second.err.toStdString();
    EXPECT_EQ(entries(), written) << "the second start read every icon back and wrote none";
}

TEST_F(SingleInstanceProcess, AStartAtLoginShowsNothingButRuns)
{
    welcomeSeen();
    startPrimary({ "--login" });
    // Running and answering, with the launcher hidden; --toggle still reaches it.
    EXPECT_FALSE(isShowing());
    const Outcome toggle = run({ "--toggle" });
    EXPECT_EQ(toggle.status, 0) << toggle.err.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return isShowing(); }, runTimeoutMs));
}

TEST_F(SingleInstanceProcess, AFirstStartWelcomesEvenWhenQuiet)
{
    for (const QStringList& args : { QStringList {}, QStringList { "--quiet" } }) {
        SCOPED_TRACE(args.join(" ").toStdString());
        fs::remove(settingsFile());
        startPrimary(args);
        // The welcome is up (it marks itself shown when it appears); the launcher waits behind it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return welcomeMarked(); }, runTimeoutMs));
        EXPECT_FALSE(isShowing());
        primary.terminate();
        ASSERT_TRUE(primary.waitForFinished(runTimeoutMs));
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                return !QDBusConnection::sessionBus().interface()->isServiceRegistered("local.qol.vorela");
            },
            runTimeoutMs));
    }
}

// A logout's SIGTERM, a terminal's Ctrl+C or hang-up, or the cleanup helper stopping a copy whose bundle
// went: each ends Veyra as a quit from its menu does, not as a crash.
TEST_F(SingleInstanceProcess, SignalsToEndQuitCleanly)
{
    welcomeSeen();
    for (int signal : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(::strsignal(signal));
        startPrimary({ "--quiet" });
        ::kill(static_cast<pid_t>(primary.processId()), signal);
        ASSERT_TRUE(primary.waitForFinished(runTimeoutMs));
        EXPECT_EQ(primary.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(primary.exitCode(), 0);
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                return !QDBusConnection::sessionBus().interface()->isServiceRegistered("local.qol.vorela");
            },
            runTimeoutMs));
    }
}

TEST_F(LauncherProcess, HelpVersionAndUnknownOptionsAnswerWithoutADisplay)
{
    struct ArgCase {
        QStringList args;
        int status;
        const char* out; // contained in the standard output
        const char* err; // contained in the standard error
    };
    const ArgCase cases[] = {
        { { "--help" }, 0, "usage: veyra", "" },
        { { "-h" }, 0, "--export-layout FILE", "" },
        { { "--version" }, 0, "veyra 0.", "" },
        { { "-v" }, 0, "veyra 0.", "" },
        { { "--bogus" }, 2, "", "unknown option --bogus" },
        { { "--quiet", "--toggl" }, 2, "", "usage: veyra" },
        { { "-x" }, 2, "", "unknown option -x" },
        { { "bogus" }, 2, "", "usage: veyra" },
        { { "--export-layout" }, 2, "", "--export-layout needs a file name" },
        { { "--import-layout" }, 2, "", "usage: veyra" },
        { { "--snapshot" }, 2, "", "usage: veyra" },
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.args);
        const std::string name = c.args.join(' ').toStdString();
        EXPECT_EQ(r.status, c.status) << name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.out))) << name << ": " << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << name << ": " << r.err.toStdString();
    }
    EXPECT_TRUE(userFiles().empty()) << "nothing is written";
}

TEST_F(LauncherProcess, TheLayoutIsExportedAndImportedWithItsPreviousKept)
{
    const auto layout = dir / "data" / "Vorela" / "layout.json";
    const std::string mine = R"([{"app":{"path":"/A.app"}},{"app":{"path":"/B.app"}}])";
    testing::writeText(layout, mine);
    const QString exported = QString::fromStdString((dir / "exported.json").string());
    const Outcome out = run({ "--export-layout", exported });
    ASSERT_EQ(out.status, 0) << out.err.toStdString();
    EXPECT_EQ(testing::readText(dir / "exported.json"), mine);

    // A bare file name is one in the folder Veyra was started in, both ways.
    workingDirectory = dir / "work";
    fs::create_directories(workingDirectory);
    const Outcome bare = run({ "--export-layout", "backup.json" });
    ASSERT_EQ(bare.status, 0) << bare.err.toStdString();
    EXPECT_EQ(testing::readText(workingDirectory / "backup.json"), mine);
    const Outcome bareIn = run({ "--import-layout", "backup.json" });
    ASSERT_EQ(bareIn.status, 0) << bareIn.err.toStdString();
    EXPECT_EQ(testing::readText(layout), mine);
    workingDirectory.clear();

    testing::writeText(dir / "bad.json", "[{\"app\":{}}]");
    const Outcome bad = run({ "--import-layout", QString::fromStdString((dir / "bad.json").string()) });
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err.count('\n'), 1) << bad.err.toStdString();
    EXPECT_EQ(testing::readText(layout), mine) << "a bad import changes nothing";

    testing::writeText(layout, R"([{"app":{"path":"/C.app"}}])");
    const Outcome in = run({ "--import-layout", exported });
    ASSERT_EQ(in.status, 0) << in.err.toStdString();
    EXPECT_EQ(testing::readText(layout), mine);
    EXPECT_EQ(testing::readText(dir / "data" / "Vorela" / "layout.json.previous"),
        R"([{"app":{"path":"/C.app"}}])");

    // The arrangement imported onto itself: nothing changes, the kept one included.
    const Outcome same = run({ "--import-layout", QString::fromStdString(layout.string()) });
    ASSERT_EQ(same.status, 0) << same.err.toStdString();
    EXPECT_TRUE(same.out.contains("nothing changed")) << same.out.toStdString();
    EXPECT_EQ(testing::readText(layout), mine);
    EXPECT_EQ(testing::readText(dir / "data" / "Vorela" / "layout.json.previous"),
        R"([{"app":{"path":"/C.app"}}])");
    EXPECT_FALSE(fs::exists(dir / "data" / "Vorela" / "layout.json.previous.1"));
}

// An import whose save failed used to say the file held no layout; the line gives the true reason.
TEST_F(LauncherProcess, AnImportThatCannotBeSavedSaysWhy)
{
    testing::writeText(dir / "good.json", R"([{"app":{"path":"/A.app"}}])");
    testing::writeText(dir / "a-file", "where the data folder would be");
    env.insert("XDG_DATA_HOME", QString::fromStdString((dir / "a-file").string()));
    const Outcome r = run({ "--import-layout", QString::fromStdString((dir / "good.json").string()) });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("cannot write " + QString::fromStdString((dir / "a-file").string())))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Not a directory")) << r.err.toStdString();
}

// "vorela.includeDesktopEntries" set to false by hand, before a start or while Veyra runs: the
// desktop-entry apps leave the arrangement (no empty scan that keeps everything), and the arrangement
// before it is kept as layout.json.previous.
TEST_F(SingleInstanceProcess, DesktopEntriesTurnedOffByHandLeaveTheArrangement)
{
    const fs::path layout = dir / "data" / "Vorela" / "layout.json";
    const fs::path previous = dir / "data" / "Vorela" / "layout.json.previous";
    const std::string entry = "veyra-demo-calculator.desktop";
    const auto holds = [](const fs::path& file, const std::string& text) {
        return fs::exists(file) && testing::readText(file).find(text) != std::string::npos;
    };
    const auto settings = [&](bool include) {
        testing::writeText(settingsFile(),
            std::string(R"({"vorela.didShowWelcome": true, "vorela.includeDesktopEntries": )")
                + (include ? "true" : "false") + "}");
    };
    for (const bool whileRunning : { false, true }) {
        SCOPED_TRACE(whileRunning ? "while running" : "before the start");
        fs::remove_all(dir / "data");
        testing::writeText(layout,
            R"([{"app":{"path":")" VEYRA_FIXTURES "/launcher/share/applications/" + entry + R"("}}])");
        settings(whileRunning);
        startPrimary({ "--quiet" });
        if (whileRunning) {
            // The first scan has taken the entries in; then the setting is edited by hand.
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return holds(layout, "veyra-demo-clocks.desktop"); }, runTimeoutMs));
            settings(false);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !holds(layout, ".desktop"); }, runTimeoutMs))
            << testing::readText(layout);
        EXPECT_TRUE(holds(previous, entry));
        primary.terminate();
        ASSERT_TRUE(primary.waitForFinished(runTimeoutMs));
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                return !QDBusConnection::sessionBus().interface()->isServiceRegistered("local.qol.vorela");
            },
            runTimeoutMs));
    }
}

// An aliases.json of some 60 MB, as something other than Veyra could leave: a few hundred thousand
// apps with a few words each.
void writeHugeAliases(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::string text = "{";
    text.reserve(64u << 20);
    for (int i = 0; text.size() < (60u << 20); ++i)
        text += (i ? ",\"/usr/share/applications/app-" : "\"/usr/share/applications/app-") + std::to_string(i)
            + ".desktop\":[\"work\",\"office\",\"mail\",\"chat\",\"notes\",\"paint\"]";
    text += "}";
    std::ofstream(file, std::ios::binary) << text;
}

// The start reads the user's files on a worker: a --toggle that comes while it reads a huge one is
// answered at once, over the bus and over the socket, and carried out once the files are in.
TEST_F(SingleInstanceProcess, AStartReadingAHugeFileAnswersAToggleAndCarriesItOut)
{
    welcomeSeen();
    writeHugeAliases(dir / "data" / "Vorela" / "aliases.json");

    startPrimary({ "--quiet" });
    const Outcome toggle = run({ "--toggle" });
    EXPECT_EQ(toggle.status, 0) << toggle.err.toStdString();
    VEYRA_WAIT_UNTIL(isShowing());
    EXPECT_EQ(primary.state(), QProcess::Running);
    primary.terminate();
    ASSERT_TRUE(primary.waitForFinished(runTimeoutMs));

    // Without a bus the socket beside the lock takes it.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QString::fromStdString((dir / "no-bus").string()));
    primary.setProcessEnvironment(env);
    primary.start(program, { "--quiet" });
    const auto socket = dir / "veyra" / "instance.socket";
    VEYRA_WAIT_UNTIL(fs::exists(socket));
    const Outcome again = run({ "--toggle" });
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_EQ(primary.state(), QProcess::Running);
}

// No session bus: the lock in the runtime folder hands --toggle over, and a second process beside a
// first one that is stopped says so and exits instead of becoming a second writer.
TEST_F(SingleInstanceProcess, WithoutABusTheLockHandsOverOrRefusesASecondWriter)
{
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QString::fromStdString((dir / "no-bus").string()));
    primary.setProcessEnvironment(env);
    primary.start(program, {});
    const auto socket = dir / "veyra" / "instance.socket";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(socket); }, runTimeoutMs)) << "the first one listens";

    const Outcome toggle = run({ "--toggle" });
    EXPECT_EQ(toggle.status, 0) << toggle.err.toStdString();

    ::kill(static_cast<pid_t>(primary.processId()), SIGSTOP);
    const Outcome second = run({});
    ::kill(static_cast<pid_t>(primary.processId()), SIGCONT);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err.count('\n'), 1) << second.err.toStdString();
    EXPECT_TRUE(second.err.contains("does not answer")) << second.err.toStdString();
    EXPECT_EQ(primary.state(), QProcess::Running);
}

// A stopped Veyra kept a second `veyra` waiting 13 s, and when it was woken it carried out the request
// that had been reported as not answered. The second one gives up in time (the deadline itself is
// tested with a clock of its own in the instance tests) and the woken one drops what it reads too late.
TEST_F(SingleInstanceProcess, ARequestGivenUpOnIsNotCarriedOutWhenTheStoppedOneWakes)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "runs under dbus-run-session";
    welcomeSeen();
    struct StoppedCase {
        const char* name;
        QStringList args;
        bool overTheBus; // else the second one has no bus and reaches the first one's socket
    };
    const StoppedCase cases[] = {
        { "toggle over the bus", { "--toggle" }, true },
        { "show over the bus", {}, true },
        { "toggle over the socket", { "--toggle" }, false },
        { "show over the socket", {}, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startPrimary({ "--quiet" });
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return fs::exists(dir / "veyra" / "instance.socket"); }, runTimeoutMs));
        ASSERT_FALSE(isShowing());
        QProcessEnvironment second = env;
        if (!c.overTheBus)
            second.insert(
                "DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QString::fromStdString((dir / "no-bus").string()));

        ::kill(static_cast<pid_t>(primary.processId()), SIGSTOP);
        const Outcome given = run(c.args, second);
        ::kill(static_cast<pid_t>(primary.processId()), SIGCONT);
        EXPECT_EQ(given.status, 1) << given.err.toStdString();
        EXPECT_EQ(given.err.count('\n'), 1) << given.err.toStdString();
        EXPECT_TRUE(given.err.contains("does not answer")) << given.err.toStdString();

        // Over the bus the woken one reads the old request before this query (one connection, in
        // order). Either way only the later request may change what it shows: carried out, the old one
        // would show the launcher, or hide it again after the later toggle.
        EXPECT_FALSE(isShowing());
        const Outcome later = run({ "--toggle" }, second);
        EXPECT_EQ(later.status, 0) << later.err.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return isShowing(); }, runTimeoutMs));

        primary.terminate();
        ASSERT_TRUE(primary.waitForFinished(runTimeoutMs));
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                return !QDBusConnection::sessionBus().interface()->isServiceRegistered("local.qol.vorela");
            },
            runTimeoutMs));
    }
}

// `--preview` while Veyra runs used to hand over and show the full-screen launcher; it opens beside it.
TEST_F(SingleInstanceProcess, APreviewWhileVeyraRunsOpensBesideIt)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "runs under dbus-run-session";
    env.insert("QT_QPA_PLATFORM", "offscreen");
    primary.setProcessEnvironment(env);
    primary.start(program, { "--quiet" });
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return QDBusConnection::sessionBus().interface()->isServiceRegistered("local.qol.vorela"); },
        runTimeoutMs));
    QProcess preview;
    preview.setProcessEnvironment(env);
    preview.start(program, { "--preview" });
    ASSERT_TRUE(preview.waitForStarted(runTimeoutMs));
    // A hand-over would end the preview process at once; it stays, and the running one stays hidden.
    EXPECT_FALSE(preview.waitForFinished(3000)) << preview.readAllStandardError().toStdString();
    EXPECT_FALSE(isShowing());
    preview.terminate();
    if (!preview.waitForFinished(5000))
        preview.kill();
    preview.waitForFinished();
    EXPECT_EQ(primary.state(), QProcess::Running);
}

} // namespace
} // namespace veyra
