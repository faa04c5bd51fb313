// GIO reads the desktop-entry folders of the environment it first sees, so the test's desktop (a home
// and one data folder, in a fresh temporary folder named by VEYRA_LIVE_ROOT) is set up before the
// application object and the first GIO call.
#include "support/qt_test_main.h"

#include <QtWidgets/QApplication>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/veyra-live-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const std::filesystem::path root = pattern;
    std::filesystem::create_directories(root / "home");
    std::filesystem::create_directories(root / "share/applications");
    ::setenv("VEYRA_LIVE_ROOT", root.c_str(), 1);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (root / "share").c_str(), 1);
    const int status = veyra::testing::runQtTests<QApplication>(argc, argv);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return status;
}
