#include "core/launcher/launch_environment.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

TEST(LaunchEnvironmentTest, KeepsTheSessionsInputMethodThemeAndAccessibility)
{
    const std::vector<std::string> env { "QT_IM_MODULE=fcitx", "QT_QPA_PLATFORMTHEME=gnome",
        "QT_ACCESSIBILITY=1", "QT_IM_MODULEX=1", "QT_QPA_PLATFORM=xcb" };
    const std::vector<std::string> kept { "QT_IM_MODULE=fcitx", "QT_QPA_PLATFORMTHEME=gnome",
        "QT_ACCESSIBILITY=1" };
    EXPECT_EQ(LaunchEnvironment::cleaned(env), kept);
}

TEST(LaunchEnvironmentTest, StripsQtVariablesOnly)
{
    const std::vector<std::string> env { "HOME=/home/u", "QT_QPA_PLATFORM=offscreen", "LANG=zh_CN.UTF-8",
        "QT_SCALE_FACTOR=2", "XQT_NOT=1", "QTWEBENGINE=1", "QT_BARE" };
    const std::vector<std::string> kept { "HOME=/home/u", "LANG=zh_CN.UTF-8", "XQT_NOT=1", "QTWEBENGINE=1" };
    const std::vector<std::string> names { "QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_BARE" };
    EXPECT_EQ(LaunchEnvironment::cleaned(env), kept);
    EXPECT_EQ(LaunchEnvironment::strippedNames(env), names);
    EXPECT_TRUE(LaunchEnvironment::cleaned({}).empty());
}

} // namespace
} // namespace veyra
