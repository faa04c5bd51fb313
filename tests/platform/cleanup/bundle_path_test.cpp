/*
 * Runs a table of executable paths through ApplicationInfo::bundlePathOf and compares each result
 * with the bundle folder expected for it.
 */
#include "platform/application_info.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

TEST(BundlePath, OnlyAnExecutableInsideABundlesMacOSFolderRunsFromABundle)
{
    // An empty second value means no bundle. The suffix also matches as ".APP", the program must
    // lie directly in Contents/MacOS, and a relative path yields nothing.
    const std::vector<std::pair<std::string, std::string>> cases {
        { "/home/u/Applications/Veyra.app/Contents/MacOS/veyra", "/home/u/Applications/Veyra.app" },
        { "/home/u/Downloads/Veyra 2.APP/Contents/MacOS/veyra", "/home/u/Downloads/Veyra 2.APP" },
        { "/work/build/bin/veyra", "" },
        { "/usr/bin/veyra", "" },
        { "/x/Veyra.app/Contents/Resources/veyra", "" },
        { "/x/Veyra.app/veyra", "" },
        { "/x/Veyra.app/Contents/MacOS/Helpers/veyra", "" },
        { "Veyra.app/Contents/MacOS/veyra", "" },
        { "", "" },
    };
    for (const auto& [exe, bundle] : cases)
        EXPECT_EQ(ApplicationInfo::bundlePathOf(exe), bundle) << exe;
}

} // namespace
} // namespace veyra
