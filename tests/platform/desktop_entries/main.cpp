// GIO reads the desktop-entry folders once per process, so the fixture folders are set before any
// test runs and before the first GIO call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    const std::string fixtures = VEYRA_FIXTURES "/desktop";
    const auto config = std::filesystem::temp_directory_path() / "veyra-desktop-entries-config";
    ::setenv("XDG_DATA_HOME", (fixtures + "/home").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (fixtures + "/system").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    ::setenv("LC_ALL", "zh_CN.UTF-8", 1);
    ::setenv("LANGUAGE", "zh_CN", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
