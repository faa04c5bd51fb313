// `veyra --check` run as a process on trees built for each test: HOME holds ~/Applications, the XDG
// variables point at copies of the desktop-entry fixtures, and nothing of this machine's environment
// (display, locale, desktop files) leaks in.

#include "support/bundle_tree.h"
#include "support/fifo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace veyra;
namespace fs = std::filesystem;

namespace {

// The status stays -1 when the pipe or the process could not be created, and is also -1 when the
// process ended by a signal. The text is standard output alone; standard error is not captured.
struct Result {
    int status = -1;
    std::string out;
};

// The line break at the end of the text adds no empty element: "apps 1\nA\n" gives two lines.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// A missing folder gives an empty list, so one that a run creates and fills shows up as a
// difference. Paths are collected, not contents.
std::vector<std::string> listing(const fs::path& folder)
{
    std::vector<std::string> out;
    if (fs::exists(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            out.push_back(entry.path().string());
    // Directory iteration has no defined order; without sorting, two listings of an unchanged tree
    // could differ.
    std::sort(out.begin(), out.end());
    return out;
}

class CheckModeProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.folder("home");
        tree.folder("config");
        tree.folder("data");
        tree.folder("empty-system");
        // This map is the child's entire environment, not an addition to the inherited one.
        // XDG_DATA_DIRS names an empty folder because leaving it unset would mean the standard
        // system folders, with this machine's desktop entries.
        env = {
            { "PATH", "/usr/bin:/bin" },
            { "HOME", tree.path("home") },
            { "XDG_CONFIG_HOME", tree.path("config") },
            { "XDG_DATA_HOME", tree.path("data") },
            { "XDG_DATA_DIRS", tree.path("empty-system") },
            { "XDG_CURRENT_DESKTOP", "GNOME" },
            { "LC_ALL", "C" },
        };
    }

    // Desktop entries from the fixtures, as the system's folder and the user's own.
    void useDesktopFixtures()
    {
        // Copies are used so that tests can add files such as FIFOs without touching the fixtures.
        // The user's entries are merged into the data folder that SetUp made.
        fs::copy(VEYRA_FIXTURES "/desktop/system", tree.path("system"), fs::copy_options::recursive);
        fs::copy(VEYRA_FIXTURES "/desktop/home", tree.path("data"), fs::copy_options::recursive);
        env["XDG_DATA_DIRS"] = tree.path("system");
    }

    // Creates a bundle below ~/Applications; the relative path may contain subfolders. Without an
    // id, the app has no identifier by which it could be matched with another.
    std::string app(const std::string& relative, const std::optional<std::string>& id = std::nullopt,
        const std::optional<std::string>& localized = std::nullopt)
    {
        return tree.bundle("home/Applications/" + relative, id, test::BundleTree::Format::xml, localized);
    }

    Result run(std::vector<std::string> args = { "--check" })
    {
        const std::string binary = VEYRA_BINARY_DIR "/bin/veyra";
        args.insert(args.begin(), binary);
        // The arrays point into the strings' own buffers, so args must not change from here on.
        // For the same reason envText is filled completely before its pointers are taken: a
        // growing vector would move its strings and leave dangling pointers.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envText;
        for (const auto& [k, v] : env)
            envText.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child writes its standard output into the pipe and closes the read end, which it has
        // no use for.
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        Result result;
        char buffer[4096];
        // Reading ends when no write end is open any more, which is why the parent closes its own
        // first. The pipe is emptied before waitpid, because a child with more output than the
        // pipe holds would block in its write and never exit.
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            result.out.append(buffer, static_cast<std::size_t>(n));
        ::close(pipeFds[0]);
        // With no child started, pid does not name a process to wait for, so the result goes back
        // with status -1.
        if (spawned != 0)
            return result;
        int status = 0;
        ::waitpid(pid, &status, 0);
        // An exit code is passed on as it is; a crash by signal has none and becomes -1, which no
        // exit code can equal.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    test::BundleTree tree { "check-mode" };
    std::map<std::string, std::string> env;
};

TEST_F(CheckModeProcess, EmptyIndexPrintsOnlyTheCount)
{
    const auto r = run();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "apps 0\n");
}

// The apps are created out of order, so the expected list shows sorting by name and not the order
// of creation.
TEST_F(CheckModeProcess, FiveAppsGiveSixLines)
{
    for (const char* name : { "Echo", "Alpha", "Delta", "Charlie", "Bravo" })
        app(std::string(name) + ".app");
    EXPECT_EQ(run().out, "apps 5\nAlpha\nBravo\nCharlie\nDelta\nEcho\n");
}

TEST_F(CheckModeProcess, AtMostTwelveNamesInNameOrder)
{
    // Thirty apps, created from the highest number down. The first line counts all 30, while the
    // names stop after twelve, giving 13 lines. Numbers compare by value: "App 2" follows "App 1",
    // where plain text order would put "App 10" there.
    for (int i = 30; i >= 1; --i)
        app("App " + std::to_string(i) + ".app");
    const auto out = lines(run().out);
    // Has to stop the test on a mismatch, since the lines below index up to element 12.
    ASSERT_EQ(out.size(), 13u);
    EXPECT_EQ(out[0], "apps 30");
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(out[static_cast<std::size_t>(i)], "App " + std::to_string(i));
}

TEST_F(CheckModeProcess, OptionAnywhereInTheArguments)
{
    app("Only.app");
    EXPECT_EQ(run({ "--quiet", "--check", "extra" }).out, "apps 1\nOnly\n");
    // Without "--check" the desktop mode starts instead (here: no display, a message on standard error).
    EXPECT_EQ(run({ "--quiet" }).out, "");
}

// Seven apps remain. TooDeep lies three folders down, one more than Deep; Copy Of Upper repeats an
// identifier; .Hidden starts with a dot; and the app whose name is not valid UTF-8 is left out.
TEST_F(CheckModeProcess, EdgeCasesOfTheWalk)
{
    app("Upper.APP", std::string("com.example.upper"));
    app("one/Nested.app", std::string("com.example.nested"));
    app("one/two/Deep.app");
    app("one/two/three/TooDeep.app");
    app("one/Copy Of Upper.app", std::string("com.example.upper"));
    app(".Hidden.app");
    // Two apps without an identifier are both listed: a missing identifier does not make them
    // duplicates of each other.
    app("NoId A.app");
    app("one/NoId B.app");
    tree.bundle("outside/Linked.app", std::nullopt);
    tree.bundle("outside/Behind A Link.app", std::nullopt);
    // A link that is itself named .app counts, under the link's name. A link to an ordinary folder
    // is not entered, so "Behind A Link" stays out and the loop back to ~/Applications cannot
    // repeat the walk.
    tree.link("home/Applications/Shortcut.app", tree.path("outside/Linked.app"));
    tree.link("home/Applications/linked-folder", tree.path("outside"));
    tree.link("home/Applications/one/two/loop", tree.path("home/Applications"));
    // A plain file with the .app ending is still listed; being a folder is not required.
    tree.file("home/Applications/Plain.app", "not a bundle");
    tree.file("home/Applications/Bad\xff.app/Contents/Info.plist", "x");
    EXPECT_EQ(run().out, "apps 7\nDeep\nNested\nNoId A\nNoId B\nPlain\nShortcut\nUpper\n");
}

TEST_F(CheckModeProcess, NameOrderWithDigitsCaseAccentsAndChinese)
{
    for (const char* name : { "Zed", "app 10", "App 2", "éclair", "Eclair", "中文", "阿里" })
        app(std::string(name) + ".app");
    // The localized name belongs to Chinese: this app is "Notes" in the first run and 记事本 in the
    // second, where it also moves to its place by pinyin, between 阿里 (a) and 中文 (zhong).
    app("Notes.app", std::string("com.example.notes"), std::string("记事本"));
    EXPECT_EQ(run().out, "apps 8\nApp 2\napp 10\nEclair\néclair\nNotes\nZed\n中文\n阿里\n");
    // Chinese collation puts Han first, by pinyin, and its tone marks order é before a plain e.
    env["LC_ALL"] = "zh_CN.UTF-8";
    EXPECT_EQ(run().out, "apps 8\n阿里\n记事本\n中文\nApp 2\napp 10\néclair\nEclair\nZed\n");
}

TEST_F(CheckModeProcess, HostileBundleFilesAreReadAsAbsent)
{
    tree.file("home/Applications/Huge.app/Contents/Info.plist", "<plist version=\"1.0\"><dict/></plist>");
    // Growing the file to 50 MiB pads it with zero bytes after the short plist. The app is still
    // listed, under its folder's name.
    fs::resize_file(tree.path("home/Applications/Huge.app/Contents/Info.plist"), 50 * 1024 * 1024);
    // The identifier is a number where a string belongs. Were it taken as "7", Odd and Odd Twin
    // would share an identifier and one would vanish, so seeing both shows that it was ignored.
    tree.file("home/Applications/Odd.app/Contents/Info.plist",
        "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><integer>7</integer></dict></plist>");
    tree.file("home/Applications/Odd Twin.app/Contents/Info.plist",
        "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><integer>7</integer></dict></plist>");
    tree.file("home/Applications/Garbage.app/Contents/Info.plist", "\x01\x02garbage \xff");
    EXPECT_EQ(run().out, "apps 4\nGarbage\nHuge\nOdd\nOdd Twin\n");
}

TEST_F(CheckModeProcess, DesktopEntriesOnByDefaultAndOffBySetting)
{
    useDesktopFixtures();
    // Both the fixtures and the bundle supply an Editor, yet it appears once. With desktop entries
    // switched off below, the bundle's line remains.
    app("Editor.app", std::string("org.example.Editor.desktop"));
    app("Bundle.app");
    EXPECT_EQ(run().out, "apps 5\nApp 2\nBundle\nEditor\nNested\nShadowed Home\n");

    tree.file("config/Vorela/settings.json", R"({"vorela.includeDesktopEntries": false})");
    EXPECT_EQ(run().out, "apps 2\nBundle\nEditor\n");
}

// Opening a FIFO for reading normally waits for a writer, and none exists here. One lies in the
// user's folder and one in a subfolder of the system's; the result is the fixtures' own four apps.
TEST_F(CheckModeProcess, AFifoNamedDesktopDoesNotStopTheScan)
{
    useDesktopFixtures();
    ASSERT_EQ(::mkfifo(tree.path("data/applications/pipe.desktop").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(tree.path("system/applications/sub/pipe.desktop").c_str(), 0600), 0);
    const Result result = run();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "apps 4\nApp 2\nEditor\nNested\nShadowed Home\n");
}

// `mkfifo settings.json; veyra --check` used to hang for good in the settings read.
TEST_F(CheckModeProcess, AFifoInPlaceOfTheSettingsDoesNotHang)
{
    app("A.app");
    // SetUp makes just the config folder, and mkfifo does not create missing parents.
    fs::create_directories(tree.path("config/Vorela"));
    const fs::path fifo = tree.path("config/Vorela/settings.json");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Result result;
    // A child stuck on the FIFO would keep its standard output open, so the read loop in run()
    // would wait as well. That is why the call is wrapped in a check for blocking.
    EXPECT_TRUE(veyra::testing::returnsWithoutBlocking([&] { result = run(); }, { fifo }));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "apps 1\nA\n");
}

// One app, one line: a line break written into a name ("Name=A\nB") shows as a space.
TEST_F(CheckModeProcess, ANameWithALineBreakStaysOnOneLine)
{
    // The doubled backslash puts a backslash and an n into the file, the key-file escape for a
    // line break; the single ones end the lines of the entry.
    tree.file(
        "data/applications/broken.desktop", "[Desktop Entry]\nType=Application\nName=A\\nB\nExec=true\n");
    // The three bytes are U+2028, the line separator, which also has to become a space. The
    // literal is split because the D would otherwise be read as another digit of the hex escape.
    app("C\xE2\x80\xA8"
        "D.app");
    EXPECT_EQ(run().out, "apps 2\nA B\nC D\n");
}

TEST_F(CheckModeProcess, LocalizedDesktopNames)
{
    useDesktopFixtures();
    env["LC_ALL"] = "zh_CN.UTF-8";
    const auto out = lines(run().out);
    // Searches for a whole line and ignores the rest, so other entries in the fixtures do not
    // affect this test.
    EXPECT_NE(std::find(out.begin(), out.end(), "编辑器"), out.end());
}

TEST_F(CheckModeProcess, WritesNoSettingAndNoFile)
{
    useDesktopFixtures();
    app("A.app");
    tree.file("config/Vorela/settings.json", R"({"vorela.showRecents": false})");
    // Taken after the whole tree is set up, so any difference later comes from the run.
    const auto configBefore = listing(tree.path("config"));
    const auto dataBefore = listing(tree.path("data"));
    const auto homeBefore = listing(tree.path("home"));
    // A run that failed early would leave the folders unchanged too, so success is required before
    // comparing.
    ASSERT_EQ(run().status, 0);
    EXPECT_EQ(listing(tree.path("config")), configBefore);
    EXPECT_EQ(listing(tree.path("data")), dataBefore);
    EXPECT_EQ(listing(tree.path("home")), homeBefore);
    std::ifstream settings(tree.path("config/Vorela/settings.json"));
    // The listings compare paths alone; reading the text back also catches a settings file
    // rewritten in place.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(settings), {}), R"({"vorela.showRecents": false})");
}

} // namespace
