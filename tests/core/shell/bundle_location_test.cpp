/*
 * Checks, from the path of the executable alone, whether the program runs from an app bundle that
 * has to be moved into an applications folder first. enclosingBundle() finds the bundle around the
 * executable, if there is one, and mustDragIntoApplications() also weighs where it lies. Two
 * folders are accepted, /Applications and the one in the given home.
 */
#include "core/shell/bundle_location.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

TEST(BundleLocationTest, OnlyABundleOutsideTheApplicationFoldersMustMove)
{
    struct Case {
        const char* executable;
        bool mustMove;
    };
    // The path must be absolute and have the exact shape Name.app/Contents/MacOS/program; the case
    // of .app does not matter, but a bare .app has no name and is no bundle. Folders are compared
    // by whole names, so /ApplicationsOld does not pass for /Applications. Steps through .. are
    // resolved first: /Applications/../tmp counts as /tmp and must move.
    const Case cases[] = {
        // Build trees and package installs are no bundle.
        { "/work/veyra/build/bin/veyra", false },
        { "/usr/bin/veyra", false },
        { "/opt/Veyra/veyra", false },
        // A bundle in an applications folder stays.
        { "/Applications/Veyra.app/Contents/MacOS/veyra", false },
        { "/home/ann/Applications/Veyra.app/Contents/MacOS/veyra", false },
        { "/home/ann/Applications/Tools/Veyra.app/Contents/MacOS/veyra", false },
        { "/home/ann/Applications/../Applications/Veyra.app/Contents/MacOS/veyra", false },
        // Anywhere else it must be moved first.
        { "/home/ann/Downloads/Veyra.app/Contents/MacOS/veyra", true },
        { "/media/ann/Veyra/Veyra.app/Contents/MacOS/veyra", true },
        { "/tmp/x/VEYRA.APP/Contents/MacOS/veyra", true },
        // Look-alikes of the applications folders.
        { "/ApplicationsOld/Veyra.app/Contents/MacOS/veyra", true },
        { "/home/ann/ApplicationsX/Veyra.app/Contents/MacOS/veyra", true },
        { "/home/bob/Applications/Veyra.app/Contents/MacOS/veyra", true },
        { "/Applications/../tmp/Veyra.app/Contents/MacOS/veyra", true },
        // Not directly in Contents/MacOS: no bundle.
        { "/home/ann/Downloads/Veyra.app/Contents/MacOS/bin/veyra", false },
        { "/home/ann/Downloads/Veyra.app/Contents/veyra", false },
        { "/home/ann/Downloads/Veyra/Contents/MacOS/veyra", false },
        { "/home/ann/Downloads/.app/Contents/MacOS/veyra", false },
        { "Veyra.app/Contents/MacOS/veyra", false },
        { "", false },
    };
    // The home is the same for all rows, which is why the Applications folder of another user does
    // not count.
    for (const auto& c : cases)
        EXPECT_EQ(BundleLocation::mustDragIntoApplications(c.executable, "/home/ann"), c.mustMove)
            << c.executable;
}

TEST(BundleLocationTest, TheEnclosingBundleAndAMissingHome)
{
    EXPECT_EQ(BundleLocation::enclosingBundle("/home/ann/Downloads/Veyra.app/Contents/MacOS/veyra"),
        std::filesystem::path("/home/ann/Downloads/Veyra.app"));
    // No bundle gives nullopt, the case in which nothing has to be moved wherever the program
    // lies.
    EXPECT_EQ(BundleLocation::enclosingBundle("/usr/bin/veyra"), std::nullopt);
    // Without a home only /Applications counts.
    EXPECT_TRUE(
        BundleLocation::mustDragIntoApplications("/home/ann/Applications/Veyra.app/Contents/MacOS/v", ""));
    EXPECT_FALSE(BundleLocation::mustDragIntoApplications("/Applications/Veyra.app/Contents/MacOS/v", ""));
    // With / as the home, its Applications folder is /Applications itself, so both rules accept
    // the bundle.
    EXPECT_FALSE(BundleLocation::mustDragIntoApplications("/Applications/Veyra.app/Contents/MacOS/v", "/"));
}

} // namespace
} // namespace veyra
