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

class LoginItemTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    fs::path file = dir / "config" / "autostart" / "veyra.desktop";
    LoginItem item { file, "/opt/veyra/bin/veyra" };

    void TearDown() override { AtomicFile::setFaultHook({}); }
};

TEST_F(LoginItemTest, EnablingWritesTheEntryAndDisablingRemovesIt)
{
    EXPECT_EQ(item.state(), State::absent);
    EXPECT_FALSE(item.isEnabled());
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.isEnabled());
    const std::string text = testing::readText(file);
    EXPECT_NE(text.find("Exec=/opt/veyra/bin/veyra --login\n"), std::string::npos);
    // Enabling again keeps it on; disabling removes the file.
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.isEnabled());
    ASSERT_TRUE(item.setEnabled(false));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(item.state(), State::absent);
    EXPECT_TRUE(item.setEnabled(false));
}

TEST_F(LoginItemTest, TheDesktopsSwitchIsKept)
{
    testing::writeText(file, "[Desktop Entry]\nExec=/old/veyra --login\nX-GNOME-Autostart-enabled=true\n");
    EXPECT_TRUE(item.isEnabled());
    ASSERT_TRUE(item.setEnabled(false));
    EXPECT_EQ(item.state(), State::switchedOff);
    EXPECT_TRUE(fs::exists(file));
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.isEnabled());
    EXPECT_NE(testing::readText(file).find("Exec=/opt/veyra/bin/veyra --login"), std::string::npos);
}

TEST_F(LoginItemTest, AForeignFileIsNeitherOnNorRemoved)
{
    const std::string foreign = "[Desktop Entry]\nExec=/usr/bin/something-else\n";
    testing::writeText(file, foreign);
    EXPECT_EQ(item.state(), State::foreign);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_TRUE(item.setEnabled(false));
    EXPECT_EQ(testing::readText(file), foreign);
}

TEST_F(LoginItemTest, RefusalsLeaveTheStateAsItWas)
{
    // The autostart folder's place is taken by a file: no one, not even root, can create the folder.
    testing::writeText(dir / "blocked" / "autostart", "x");
    LoginItem blocked(dir / "blocked" / "autostart" / "veyra.desktop", "/usr/bin/veyra");
    EXPECT_FALSE(blocked.setEnabled(true));
    EXPECT_FALSE(blocked.isEnabled());

    // A write that fails at the rename leaves the earlier (switched-off) file as it was.
    const std::string off = "[Desktop Entry]\nExec=veyra\nX-GNOME-Autostart-enabled=false\n";
    testing::writeText(file, off);
    AtomicFile::setFaultHook([](AtomicFile::Step s) { return s == AtomicFile::Step::rename ? EACCES : 0; });
    EXPECT_FALSE(item.setEnabled(true));
    EXPECT_EQ(testing::readText(file), off);
    AtomicFile::setFaultHook({});

    // A read-only folder refuses the removal (skipped as root, who may remove anyway).
    ASSERT_TRUE(item.setEnabled(true));
    fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() != 0) {
        EXPECT_FALSE(item.setEnabled(false));
        EXPECT_TRUE(item.isEnabled());
    }
    fs::permissions(file.parent_path(), fs::perms::owner_all);

    // Without a program to start, or a place for the file, nothing is enabled.
    EXPECT_FALSE(LoginItem(file, "").setEnabled(true));
    EXPECT_FALSE(LoginItem("", "/usr/bin/veyra").setEnabled(true));
    EXPECT_FALSE(LoginItem(file, "/tmp/a\nb/veyra").setEnabled(true));
}

TEST_F(LoginItemTest, TheDefaultFileFollowsTheConfigFolder)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(LoginItem::defaultFile(), fs::path("/tmp/cfg/autostart/veyra.desktop"));
    // A relative value is not a config folder; the home's .config is used instead.
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(LoginItem::defaultFile().filename(), "veyra.desktop");
    EXPECT_EQ(LoginItem::defaultFile().parent_path().parent_path().filename(), ".config");
    if (saved)
        ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_FALSE(LoginItem::runningProgram().empty());
}

} // namespace
} // namespace veyra
