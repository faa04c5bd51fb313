// What a single desktop file must declare to be shown, judged from its bytes. The process runs as a
// GNOME session (see main.cpp), so OnlyShowIn and NotShowIn have something to compare with.
#include "platform/discovery/desktop_entries.h"

#include "support/bundle_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

using namespace veyra;

namespace {

// One desktop file, given as raw bytes, and whether a menu would show it. The text in "what" is
// the failure message and also becomes the test name, so it has to be unique and hold just
// letters, digits and spaces. "contents" is a C string, so it ends at its first NUL byte.
struct RuleCase {
    const char* what;
    const char* contents;
    bool shown;
};

class DesktopEntryRules : public ::testing::TestWithParam<RuleCase> { };

TEST_P(DesktopEntryRules, ShownAsAMenuWould)
{
    // Each case builds a tree of its own with a single file, so the size of the list is the whole
    // answer: 1 when the entry is shown, 0 when it is dropped.
    test::BundleTree tree("desktop-rules");
    tree.file("applications/app.desktop", GetParam().contents);
    const auto apps = DesktopEntries::list({ tree.path("applications") });
    EXPECT_EQ(apps.size(), GetParam().shown ? 1u : 0u) << GetParam().what;
}

// Most rows add or break one thing in the plain entry, so a failure points at one rule. Two rows
// pin precedence. With TryExec=sh and an Exec that does not exist the entry is still shown, so a
// TryExec that is found settles the matter before Exec is looked up. With a Desktop Action group
// ahead of it a complete Desktop Entry group is refused, while the same kind of group after it
// does no harm.
INSTANTIATE_TEST_SUITE_P(Cases, DesktopEntryRules,
    ::testing::Values(RuleCase { "plain", "[Desktop Entry]\nType=Application\nName=A\nExec=true\n", true },
        RuleCase { "hidden", "[Desktop Entry]\nType=Application\nName=A\nExec=true\nHidden=true\n", false },
        RuleCase {
            "no display", "[Desktop Entry]\nType=Application\nName=A\nExec=true\nNoDisplay=true\n", false },
        RuleCase { "only elsewhere",
            "[Desktop Entry]\nType=Application\nName=A\nExec=true\nOnlyShowIn=KDE;\n", false },
        RuleCase {
            "only here", "[Desktop Entry]\nType=Application\nName=A\nExec=true\nOnlyShowIn=GNOME;\n", true },
        RuleCase {
            "not here", "[Desktop Entry]\nType=Application\nName=A\nExec=true\nNotShowIn=GNOME;\n", false },
        RuleCase { "try exec missing",
            "[Desktop Entry]\nType=Application\nName=A\nExec=true\nTryExec=/nonexistent/veyra-none\n",
            false },
        RuleCase {
            "try exec found", "[Desktop Entry]\nType=Application\nName=A\nExec=true\nTryExec=sh\n", true },
        RuleCase { "exec missing",
            "[Desktop Entry]\nType=Application\nName=A\nExec=/nonexistent/veyra-none\n", false },
        RuleCase {
            "exec unbalanced quote", "[Desktop Entry]\nType=Application\nName=A\nExec=\"true\n", false },
        RuleCase { "try exec before exec",
            "[Desktop Entry]\nType=Application\nName=A\nExec=/nonexistent/veyra-none\nTryExec=sh\n", true },
        RuleCase { "another group first",
            "[Desktop Action new]\nName=N\n[Desktop Entry]\nType=Application\nName=A\nExec=true\n", false },
        RuleCase { "actions after the entry",
            "[Desktop Entry]\nType=Application\nName=A\nExec=true\n[Desktop Action new]\nName=N\nExec=true\n",
            true },
        RuleCase { "one of several desktops",
            "[Desktop Entry]\nType=Application\nName=A\nExec=true\nOnlyShowIn=XFCE;GNOME;\n", true },
        RuleCase { "a link", "[Desktop Entry]\nType=Link\nName=A\nURL=https://example.org\n", false },
        // GIO lists an application without Exec (it may be started over D-Bus).
        RuleCase { "no exec", "[Desktop Entry]\nType=Application\nName=A\n", true },
        RuleCase { "no group", "Type=Application\nName=A\nExec=true\n", false },
        RuleCase { "not text", "\x01\x02\xff\xfe garbage", false }, RuleCase { "empty", "", false }),
    [](const ::testing::TestParamInfo<RuleCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "try
        // exec found" becomes "try_exec_found".
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(DesktopEntryFiles, AFifoNamedDesktopNeitherBlocksNorShows)
{
    test::BundleTree tree("desktop-fifo");
    tree.file("applications/real.desktop", "[Desktop Entry]\nType=Application\nName=Real\nExec=true\n");
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so code
    // that opened it by its name alone would hang the test. The regular file beside it shows that
    // the rest of the folder is still listed.
    ASSERT_EQ(::mkfifo(tree.path("applications/pipe.desktop").c_str(), 0600), 0);
    const auto apps = DesktopEntries::list({ tree.path("applications") });
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].name, "Real");
}

TEST(DesktopEntryFiles, AFileReplacedByAFifoAfterTheListingIsSkipped)
{
    test::BundleTree tree("desktop-swap");
    tree.file("applications/app.desktop", "[Desktop Entry]\nType=Application\nName=A\nExec=true\n");
    // The listing is taken while the path is still a regular file. The swap comes after it, so
    // read() has to check what it finds at the path and cannot rely on what the listing saw.
    const auto listed = DesktopEntryListing::list({ tree.path("applications") });
    ASSERT_EQ(listed.size(), 1u);
    // mkfifo fails on a name that exists, so the old file has to go first.
    std::filesystem::remove(tree.path("applications/app.desktop"));
    ASSERT_EQ(::mkfifo(tree.path("applications/app.desktop").c_str(), 0600), 0);
    EXPECT_FALSE(DesktopEntries::read(listed[0]));
}

TEST(DesktopEntryFiles, NamesIconsAndIdsComeFromTheFile)
{
    test::BundleTree tree("desktop-fields");
    // The file lies one folder down, so its ID joins folder and file name with a dash. Both a
    // plain and a zh_CN name are given; main.cpp sets the locale to zh_CN, so the translated one
    // is expected.
    tree.file("applications/vendor/viewer.desktop",
        "[Desktop Entry]\nType=Application\nName=Viewer\nName[zh_CN]=查看器\nExec=true\nIcon=viewer-icon\n");
    const auto apps = DesktopEntries::list({ tree.path("applications") });
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].identifier, "vendor-viewer.desktop");
    EXPECT_EQ(apps[0].path, tree.path("applications/vendor/viewer.desktop"));
    EXPECT_EQ(apps[0].name, "查看器");
    EXPECT_EQ(apps[0].icon, "viewer-icon");
}

TEST(DesktopEntryFiles, ManyEntriesReadOnSeveralThreadsKeepTheirOrder)
{
    test::BundleTree tree("desktop-many");
    constexpr int count = 2000;
    for (int i = 0; i < count; ++i) {
        // Counting from 100000 keeps each number at six digits (100000 to 101999), so the IDs sort
        // as text in the same order as the numbers. The loop at the end relies on this.
        const std::string n = std::to_string(100000 + i);
        // Every seventh is hidden, so a result landing in the wrong slot would show.
        tree.file("applications/app" + n + ".desktop",
            "[Desktop Entry]\nType=Application\nName=App " + n + "\nExec=true\n"
                + (i % 7 == 0 ? "NoDisplay=true\n" : ""));
    }
    const auto apps = DesktopEntries::list({ tree.path("applications") });
    // The hidden entries are the multiples of 7 from 0 up, so their count is rounded up: (2000 +
    // 6) / 7 = 286, which leaves 1714 shown.
    ASSERT_EQ(apps.size(), static_cast<std::size_t>(count - (count + 6) / 7));
    std::size_t k = 0;
    // i runs over the files and k over the results, which have no gap for a hidden file: i = 1 to
    // 6 match k = 0 to 5, 7 is skipped, and i = 8 matches k = 6. The size was asserted above, so k
    // stays in range.
    for (int i = 0; i < count; ++i) {
        if (i % 7 == 0)
            continue;
        const std::string n = std::to_string(100000 + i);
        ASSERT_EQ(apps[k].identifier, "app" + n + ".desktop");
        ASSERT_EQ(apps[k].name, "App " + n);
        ++k;
    }
}

} // namespace
