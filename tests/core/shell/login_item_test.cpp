/*
 * Switches the start at login on and off through desktop entry files in a temporary folder, and
 * checks the state read back, the text written and the reason given for a refusal. Two places
 * matter: the entry's own file, and an older file beside it that counts only when its content
 * shows it to be ours. The item reads its state from these files, so the tests prepare a situation
 * by writing text and then judge it by state() and by the bytes left behind. Files of other
 * programs must come through every path unchanged.
 */
#include "core/shell/login_item.h"

#include "core/fs/atomic_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

namespace veyra {
namespace {

namespace fs = std::filesystem;
using AutostartEntry::State;

// The members are initialised in the order they are declared, and each builds on those above it:
// dir has to stay first and item last. The program is a real executable file because enabling is
// refused for one that can't be run. The autostart folder is not made here, so enabling has to
// create it.
class LoginItemTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    fs::path file = dir / "config" / "autostart" / "local.qol.vorela.desktop";
    fs::path older = dir / "config" / "autostart" / "veyra.desktop";
    std::string program = testing::makeExecutable(dir / "opt" / "veyra");
    LoginItem item { file, program };

    void TearDown() override { AtomicFile::setFaultHook({}); }
};

TEST_F(LoginItemTest, EnablingWritesTheEntryAndDisablingRemovesIt)
{
    EXPECT_EQ(item.state(), State::absent);
    EXPECT_FALSE(item.isEnabled());
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.isEnabled());
    const std::string text = testing::readText(file);
    // The line break is part of the search, so nothing may follow the --login argument on that
    // line.
    EXPECT_NE(text.find("Exec=" + program + " --login\n"), std::string::npos);
    EXPECT_NE(text.find("X-Veyra-Autostart=true\n"), std::string::npos);
    // Enabling again keeps it on; disabling removes the file.
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.isEnabled());
    ASSERT_TRUE(item.setEnabled(false));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(item.state(), State::absent);
    // Disabling what is already off is a success, not a failure: the wanted state is reached.
    EXPECT_TRUE(item.setEnabled(false));
}

TEST_F(LoginItemTest, TheDesktopsSwitchIsKept)
{
    // This entry has no X-Veyra-Autostart line and names an old path, and still counts as on.
    // Because it carries the desktop's own switch, disabling turns that switch off and keeps the
    // file, where the entry in the test above is removed.
    testing::writeText(file, "[Desktop Entry]\nExec=/old/veyra --login\nX-GNOME-Autostart-enabled=true\n");
    EXPECT_TRUE(item.isEnabled());
    ASSERT_TRUE(item.setEnabled(false));
    EXPECT_EQ(item.state(), State::switchedOff);
    EXPECT_TRUE(fs::exists(file));
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.isEnabled());
    // Enabling also brings the entry up to date: /old/veyra gives way to the program that is
    // installed now.
    EXPECT_NE(testing::readText(file).find("Exec=" + program + " --login"), std::string::npos);
}

TEST_F(LoginItemTest, AForeignFileOfOurNameIsNeitherOnNorReplaced)
{
    const std::string foreign = "[Desktop Entry]\nExec=/usr/bin/something-else\n";
    testing::writeText(file, foreign);
    EXPECT_EQ(item.state(), State::foreign);
    EXPECT_FALSE(item.isEnabled());
    // A foreign entry means our start is off already, so disabling succeeds without touching the
    // file. Enabling would have to overwrite it, and therefore fails as taken and names the file
    // in the way.
    EXPECT_TRUE(item.setEnabled(false));
    EXPECT_EQ(testing::readText(file), foreign);
    const auto outcome = item.setEnabled(true);
    EXPECT_EQ(outcome.failure, LoginItem::Failure::taken);
    EXPECT_EQ(outcome.subject, file);
    EXPECT_EQ(testing::readText(file), foreign);
    EXPECT_EQ(LoginItem::failureText(outcome),
        file.string() + " 已被其他程序使用。\n也可以在桌面的「自动启动」设置里手动添加 Veyra。");
}

// What earlier versions left as "veyra.desktop" beside the entry, and what becomes of it.
TEST_F(LoginItemTest, AnOlderFileIsMovedOnlyWhenItIsProvablyOurs)
{
    struct Case {
        const char* name;
        std::string older;
        bool ours;
        State state; // after enabling when it is not ours, else as moved
    };
    // The full path together with --login is what shows an unmarked file to be ours. The cases
    // vary one part at a time: another path, no argument, or no [Desktop Entry] heading each make
    // it someone else's.
    const std::string exec = "Exec=" + program + " --login\n";
    const std::vector<Case> cases = {
        { "another program's tracker",
            "[Desktop Entry]\nName=Veyra Tracker\nExec=/opt/tracker/veyra --daemon\n", false,
            State::enabled },
        { "another program of our name, at login", "[Desktop Entry]\nExec=/usr/local/bin/veyra --login\n",
            false, State::enabled },
        { "our program without the login marker", "[Desktop Entry]\nExec=" + program + "\n", false,
            State::enabled },
        { "not a desktop entry", "veyra --login\n", false, State::enabled },
        { "ours, as an earlier version wrote it", "[Desktop Entry]\nName=Veyra\n" + exec, true,
            State::enabled },
        { "ours after an upgrade", "[Desktop Entry]\nExec=\"" + program + " (deleted)\" --login\n", true,
            State::enabled },
        { "ours, switched off by the desktop",
            "[Desktop Entry]\n" + exec + "X-GNOME-Autostart-enabled=false\nX-Other=1\n", true,
            State::switchedOff },
        { "marked, whatever it runs",
            "[Desktop Entry]\nExec=/elsewhere/veyra --login\nX-Veyra-Autostart=true\n", true,
            State::enabled },
    };
    for (const auto& c : cases) {
        // The cases share one folder, and a moved entry from the case before would otherwise be
        // found first. Removing a file that isn't there is no error.
        fs::remove(file);
        testing::writeText(older, c.older);
        if (c.ours) {
            // Before the move there is no file under our own name, so this state comes from the
            // older one.
            EXPECT_EQ(item.state(), c.state) << c.name;
            ASSERT_TRUE(item.moveOlderFile()) << c.name;
            EXPECT_FALSE(fs::exists(older)) << c.name;
            // The move is more than a rename: the marker is added, so that the entry is known as
            // ours from then on, whatever its Exec line says.
            const std::string moved = testing::readText(file);
            EXPECT_EQ(AutostartEntry::state(moved), c.state) << c.name;
            EXPECT_NE(moved.find("X-Veyra-Autostart=true"), std::string::npos) << c.name;
            // The rest of the file, the desktop's switch included, comes along.
            for (const auto& line :
                { std::string("X-GNOME-Autostart-enabled=false"), std::string("X-Other=1") })
                EXPECT_EQ(moved.find(line) != std::string::npos, c.older.find(line) != std::string::npos)
                    << c.name;
        } else {
            EXPECT_EQ(item.state(), State::absent) << c.name;
            // Having nothing of ours to move is a success. The item is then switched on and off
            // once, since either step could wrongly take the older file for its own.
            ASSERT_TRUE(item.moveOlderFile()) << c.name;
            ASSERT_TRUE(item.setEnabled(true)) << c.name;
            ASSERT_TRUE(item.setEnabled(false)) << c.name;
            EXPECT_EQ(testing::readText(older), c.older) << c.name << ": never written over nor removed";
            EXPECT_FALSE(fs::exists(file)) << c.name;
            fs::remove(older);
        }
    }
}

TEST_F(LoginItemTest, AnOlderFileOfOursIsSwitchedWhereItIs)
{
    const std::string ours
        = "[Desktop Entry]\nExec=" + program + " --login\nX-GNOME-Autostart-enabled=true\n";
    // Our name is taken: the older file stays, and is the one switched off.
    const std::string foreign = "[Desktop Entry]\nExec=/usr/bin/other\n";
    testing::writeText(file, foreign);
    testing::writeText(older, ours);
    // The move fails because its target belongs to another program, and the older file goes on
    // deciding the state. Disabling therefore has to edit the older file in place and leave the
    // foreign one alone.
    EXPECT_FALSE(item.moveOlderFile());
    EXPECT_TRUE(item.isEnabled());
    ASSERT_TRUE(item.setEnabled(false));
    EXPECT_EQ(AutostartEntry::olderState(testing::readText(older), program, "--login"), State::switchedOff);
    EXPECT_EQ(testing::readText(file), foreign);

    // Our own entry is there already: the older one only goes.
    testing::writeText(file, "[Desktop Entry]\nExec=veyra --login\nX-Veyra-Autostart=true\nHidden=true\n");
    testing::writeText(older, ours);
    ASSERT_TRUE(item.moveOlderFile());
    EXPECT_FALSE(fs::exists(older));
    // Hidden=true counts as switched off, and our own entry wins over the older one, which was on.
    // Had the older text been moved over it, the start at login would have come back against the
    // user's choice.
    EXPECT_EQ(item.state(), State::switchedOff);
}

TEST_F(LoginItemTest, TheInstalledProgramIsWrittenAndAMissingOneIsAFailure)
{
    // After a package upgrade the kernel names the running program so; the same path holds the new one.
    EXPECT_EQ(LoginItem::installedProgram("/usr/bin/veyra (deleted)"), "/usr/bin/veyra");
    EXPECT_EQ(LoginItem::installedProgram("/usr/bin/veyra"), "/usr/bin/veyra");
    // The path with " (deleted)" at its end doesn't exist, but the one without it does. The ending
    // has to be cut off before the program is checked and before it is written.
    LoginItem upgraded(file, program + " (deleted)");
    ASSERT_TRUE(upgraded.setEnabled(true));
    EXPECT_NE(testing::readText(file).find("Exec=" + program + " --login\n"), std::string::npos);
    EXPECT_EQ(testing::readText(file).find("deleted"), std::string::npos);
    // Leaves no entry behind, so that the checks below can take any file they find as wrongly
    // written.
    ASSERT_TRUE(upgraded.setEnabled(false));

    // A program that is gone, or is not an executable, is not written.
    testing::writeText(dir / "opt" / "plain", "x");
    // Four ways to have no program: nothing at the path, a file without the right to execute, a
    // folder, and a bare name that is no full path.
    for (const std::string& missing : { (dir / "gone" / "veyra").string(), (dir / "opt" / "plain").string(),
             (dir / "opt").string(), std::string("veyra") }) {
        const auto outcome = LoginItem(file, missing).setEnabled(true);
        EXPECT_EQ(outcome.failure, LoginItem::Failure::noProgram) << missing;
        EXPECT_FALSE(fs::exists(file)) << missing;
        EXPECT_EQ(LoginItem::failureText(outcome),
            missing + " 不存在或不能运行。\n也可以在桌面的「自动启动」设置里手动添加 Veyra。");
    }
}

TEST_F(LoginItemTest, RefusalsLeaveTheStateAsItWas)
{
    // The autostart folder's place is taken by a file: no one, not even root, can create the folder.
    testing::writeText(dir / "blocked" / "autostart", "x");
    LoginItem blocked(dir / "blocked" / "autostart" / "local.qol.vorela.desktop", program);
    EXPECT_FALSE(blocked.setEnabled(true));
    EXPECT_FALSE(blocked.isEnabled());

    // A write that fails at the rename leaves the earlier (switched-off) file as it was.
    const std::string off = "[Desktop Entry]\nExec=veyra\nX-GNOME-Autostart-enabled=false\n";
    testing::writeText(file, off);
    // The rename is the step that puts the new text in place. Failing there means the new content
    // was already written elsewhere, and the old file has to be whole.
    AtomicFile::setFaultHook([](AtomicFile::Step s) { return s == AtomicFile::Step::rename ? EACCES : 0; });
    EXPECT_FALSE(item.setEnabled(true));
    EXPECT_EQ(testing::readText(file), off);
    // Cleared at once, as the enabling below needs a write that works.
    AtomicFile::setFaultHook({});

    // A read-only folder refuses the removal (skipped as root, who may remove anyway).
    ASSERT_TRUE(item.setEnabled(true));
    // Removing a file needs write permission on its folder, not on the file itself.
    fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() != 0) {
        EXPECT_FALSE(item.setEnabled(false));
        EXPECT_TRUE(item.isEnabled());
    }
    // Put back before anything else, so that the temporary folder can be cleared away at the end
    // of the test.
    fs::permissions(file.parent_path(), fs::perms::owner_all);

    // Without a program to start, or a place for the file, nothing is enabled.
    EXPECT_FALSE(LoginItem(file, "").setEnabled(true));
    EXPECT_EQ(LoginItem("", program).setEnabled(true).failure, LoginItem::Failure::noPlace);
    // A line break in the path would end the Exec line early and begin a new line of the entry.
    EXPECT_FALSE(LoginItem(file, "/tmp/a\nb/veyra").setEnabled(true));
    // An outcome without a failure gives no reason, and only the hint about the desktop's settings
    // is left.
    EXPECT_EQ(LoginItem::failureText({}), "也可以在桌面的「自动启动」设置里手动添加 Veyra。");
}

TEST_F(LoginItemTest, TheDefaultFileFollowsTheConfigFolder)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // The value is copied before setenv can invalidate it. Afterwards the pointer serves only to
    // tell a variable that was unset from one that was empty.
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(LoginItem::defaultFile(), fs::path("/tmp/cfg/autostart/local.qol.vorela.desktop"));
    // A relative value is not a config folder; the home's .config is used instead.
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(LoginItem::defaultFile().filename(), "local.qol.vorela.desktop");
    EXPECT_EQ(LoginItem::defaultFile().parent_path().parent_path().filename(), ".config");
    if (saved)
        ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_FALSE(LoginItem::runningProgram().empty());
}

} // namespace
} // namespace veyra
