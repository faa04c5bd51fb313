/*
 * Checks the string helpers that the discovery code uses on paths and names: standardizing, the
 * app suffix, the last component, the own bundle's location, UTF-8 validity and telling desktop
 * entries from bundles. Most cases are tables of input and expected result, and each failure
 * prints its input.
 */
#include "core/discovery/app_paths.h"

#include <gtest/gtest.h>

using namespace veyra;

TEST(AppPaths, Standardized)
{
    // A ".." at the root has nowhere to go and vanishes, but in a relative path it must be kept:
    // in "a/../../b" the first one cancels "a" and the second remains, giving "../b".
    const std::pair<const char*, const char*> cases[] = {
        { "/Applications/A.app", "/Applications/A.app" },
        { "/Applications//x/./A.app/", "/Applications/x/A.app" },
        { "/home/u/../v/Applications", "/home/v/Applications" },
        { "/../a", "/a" },
        { "/", "/" },
        { "a/../../b", "../b" },
        { "", "" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(AppPaths::standardized(in), out) << in;
}

TEST(AppPaths, AppExtensionIgnoresCaseOnly)
{
    const std::pair<const char*, bool> cases[] = {
        { "Notes.app", true },
        { "Notes.APP", true },
        { "Notes.App", true },
        { "x.tar.app", true },
        { ".app", false },
        { "app", false },
        { "Notes.apps", false },
        { "Notes.app.zip", false },
        { "Notesapp", false },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(AppPaths::hasAppExtension(name), expected) << name;
}

TEST(AppPaths, SuffixRemovalKeepsTheRestOfTheName)
{
    EXPECT_EQ(AppPaths::withoutAppSuffix("Notes.APP"), "Notes");
    EXPECT_EQ(AppPaths::withoutAppSuffix("MyApp"), "MyApp");
    EXPECT_EQ(AppPaths::withoutAppSuffix("Some.App"), "Some");
    // The suffix goes even with nothing before it, although hasAppExtension() says no to the same
    // name, so a caller can get an empty string.
    EXPECT_EQ(AppPaths::withoutAppSuffix(".app"), "");
    EXPECT_EQ(AppPaths::withoutAppSuffix("Old Thing"), "Old Thing");
}

TEST(AppPaths, LastComponent)
{
    EXPECT_EQ(AppPaths::lastComponent("/x/Old Thing.app"), "Old Thing.app");
    EXPECT_EQ(AppPaths::lastComponent("/x/B.app/"), "B.app");
    EXPECT_EQ(AppPaths::lastComponent("B.app"), "B.app");
    // A trailing slash is ignored, except that the root is its own last component.
    EXPECT_EQ(AppPaths::lastComponent("/"), "/");
}

TEST(AppPaths, BundleLocationOfTheExecutable)
{
    // Inside a bundle the result is the folder above Contents/MacOS, with its case kept. Elsewhere
    // it is the folder holding the executable, after ".." has been resolved.
    const std::pair<const char*, const char*> cases[] = {
        { "/Applications/Veyra.app/Contents/MacOS/veyra", "/Applications/Veyra.app" },
        { "/opt/x/VEYRA.APP/Contents/MacOS/veyra", "/opt/x/VEYRA.APP" },
        { "/usr/bin/veyra", "/usr/bin" },
        { "/work/build/bin/../bin/veyra", "/work/build/bin" },
        { "/veyra", "/" },
    };
    for (const auto& [exe, bundle] : cases)
        EXPECT_EQ(AppPaths::bundleLocationOf(exe), bundle) << exe;
}

TEST(AppPaths, Utf8Validation)
{
    EXPECT_TRUE(AppPaths::isValidUtf8("Café 记事本"));
    // The byte e9 opens a three-byte sequence in UTF-8, but the string ends there.
    EXPECT_FALSE(AppPaths::isValidUtf8("Caf\xe9"));
    EXPECT_FALSE(AppPaths::isValidUtf8("\xed\xa0\x80")); // a surrogate
    EXPECT_FALSE(AppPaths::isValidUtf8("\xc0\xaf")); // overlong
}

TEST(AppPaths, DesktopEntryPathsAreToldFromBundles)
{
    for (const char* entry :
        { "/usr/share/applications/org.gnome.Maps.desktop", "/a/kde4/x.desktop", "y.desktop" })
        EXPECT_TRUE(veyra::AppPaths::isDesktopEntryPath(entry)) << entry;
    // Only the end of the last component counts, so a folder named x.desktop does not make its
    // contents entries, and a bare ".desktop" has no name before the extension.
    for (const char* other :
        { "/Applications/X.app", "/a/.desktop", "/a/x.desktop/Y.app", "/a/x.desktop.bak", "" })
        EXPECT_FALSE(veyra::AppPaths::isDesktopEntryPath(other)) << other;
}
