/*
 * Covers three steps of placing the application on a desktop: finding the bundle that an
 * executable belongs to, telling whether that bundle lies in an applications folder, and writing
 * the desktop entry that starts it. The inputs are made-up path strings, and the expected results
 * follow from the text of those paths.
 */
#include "core/update/install_location.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

TEST(InstallLocationTest, BundleOfAnExecutable)
{
    // The executable must sit directly in Contents/MacOS of a folder ending in .app, in either
    // letter case. The result is a tidied path, with "/./" and doubled slashes gone.
    const struct {
        const char* exe;
        std::optional<std::string> bundle;
    } cases[] = {
        { "/home/u/Applications/Veyra.app/Contents/MacOS/veyra", "/home/u/Applications/Veyra.app" },
        { "/home/u/Downloads/x/Veyra.app/Contents/MacOS/veyra", "/home/u/Downloads/x/Veyra.app" },
        { "/home/u/Applications/./Veyra.app//Contents/MacOS/veyra", "/home/u/Applications/Veyra.app" },
        { "/opt/Other.APP/Contents/MacOS/run", "/opt/Other.APP" },
        { "/usr/bin/veyra", std::nullopt },
        { "/work/build/bin/veyra", std::nullopt },
        { "/x/Veyra/Contents/MacOS/veyra", std::nullopt }, // not a bundle
        { "/x/Veyra.app/Contents/MacOS/sub/veyra", std::nullopt },
        { "/x/Veyra.app/Contents/veyra", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstallLocation::bundleOf(c.exe), c.bundle) << c.exe;
}

TEST(InstallLocationTest, ApplicationsFolders)
{
    // Whole folder names count, so "ApplicationsOld" does not match, and a ".." leading out of the
    // folder is noticed. Deeper folders and a trailing slash on the home are fine; an empty home
    // must not turn some other Applications folder into the user's.
    const struct {
        const char* bundle;
        const char* home;
        bool inside;
    } cases[] = {
        { "/Applications/Veyra.app", "/home/u", true },
        { "/home/u/Applications/Veyra.app", "/home/u", true },
        { "/home/u/Applications/Tools/Veyra.app", "/home/u/", true },
        { "/home/u/Downloads/Veyra.app", "/home/u", false },
        { "/home/u/ApplicationsOld/Veyra.app", "/home/u", false },
        { "/home/other/Applications/Veyra.app", "/home/u", false },
        { "/tmp/Applications/Veyra.app", "", false },
        { "/home/u/Applications/../Downloads/Veyra.app", "/home/u", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstallLocation::isInApplicationsFolder(c.bundle, c.home), c.inside) << c.bundle;
}

TEST(InstallLocationTest, DesktopEntryQuotesTheExecutable)
{
    const std::string entry = InstallLocation::desktopEntry("/home/u/Applications/Veyra.app",
        "/home/u/My $Apps/50%/Veyra.app/Contents/MacOS/veyra", "/i/veyra.svg");
    EXPECT_NE(entry.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
    // Two rules of the desktop entry format meet here. A dollar sign inside quotes needs a
    // backslash, and that backslash is itself escaped in the file, giving two; a percent sign
    // would begin a field code, so it is doubled.
    EXPECT_NE(entry.find("\nExec=\"/home/u/My \\\\$Apps/50%%/Veyra.app/Contents/MacOS/veyra\"\n"),
        std::string::npos)
        << entry;
    EXPECT_NE(entry.find("\nIcon=/i/veyra.svg\n"), std::string::npos);
    EXPECT_NE(entry.find("\nX-Veyra-Bundle=/home/u/Applications/Veyra.app\n"), std::string::npos);
    // An empty icon path leaves the key out altogether instead of writing an empty value.
    EXPECT_EQ(InstallLocation::desktopEntry("/b.app", "/b.app/Contents/MacOS/x", "").find("Icon="),
        std::string::npos);
    // A line break in a path cannot start a key of its own.
    EXPECT_EQ(
        InstallLocation::desktopEntry("/a\nExec=evil.app", "/x", "").find("\nExec=evil"), std::string::npos);
}

} // namespace
} // namespace veyra
