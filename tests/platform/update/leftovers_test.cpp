/*
 * Checks, on real folders and links in a temporary directory, which copies of the application may
 * update themselves and which update folders get deleted as stale. The first two tests lay out a
 * tree, run a table of cases against it and then check a few results by hand, so a new case is
 * mostly a new row. The last test compares two version strings with the project's. Ages come from
 * set file times and a "now" passed in, so nothing has to wait.
 */
#include "platform/application_info.h"
#include "platform/update/update_config.h"
#include "platform/update/update_leftovers.h"

#include "support/temp_dir.h"
#include "update_fixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace veyra {
namespace {

using namespace veyra::testing;
namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// Upper-case hex matters: a row further down has the same digits in lower case and expects that
// folder to stay.
constexpr const char* uuid = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";

// The bundle that runs from a home folder whose path, or whose "Applications", or whose bundle is a
// link, as the kernel reports its executable (resolved) against the home the account is given.
TEST(RunsFromApplicationsFolderTest, ResolvedPathsOnBothSides)
{
    TempDir dir;
    const fs::path realHome = dir / "data/home/u";
    makeBundle(realHome / "Applications/Veyra.app", "1.0");
    fs::create_directory_symlink(realHome, dir / "home-link");
    makeBundle(dir / "elsewhere/Veyra.app", "1.0");
    fs::create_directories(dir / "linked-apps-home");
    fs::create_directory_symlink(dir / "elsewhere", dir / "linked-apps-home/Applications");
    fs::create_directories(dir / "linked-bundle-home/Applications");
    // Here Applications is a real folder and only the bundle in it is a link; above, the folder
    // itself is the link. Both lead to elsewhere/Veyra.app.
    fs::create_directory_symlink(
        dir / "elsewhere/Veyra.app", dir / "linked-bundle-home/Applications/Veyra.app");
    makeBundle(dir / "data/home/u/Downloads/Veyra.app", "1.0");
    makeBundle(dir / "other/Veyra.app", "1.0");

    // Comparing the paths as text can't decide these: with the linked home the bundle lies under
    // data/home/u while the home given is home-link, yet the answer must be true. The Downloads
    // row uses that same home and must be false.
    const struct {
        const char* what;
        fs::path bundle;
        fs::path home;
        bool runs;
    } cases[] = {
        { "plain", realHome / "Applications/Veyra.app", realHome, true },
        { "a linked home", realHome / "Applications/Veyra.app", dir / "home-link", true },
        { "a linked Applications folder", dir / "elsewhere/Veyra.app", dir / "linked-apps-home", true },
        { "a bundle linked into Applications", dir / "elsewhere/Veyra.app", dir / "linked-bundle-home",
            true },
        { "Downloads under a linked home", realHome / "Downloads/Veyra.app", dir / "home-link", false },
        { "a bundle elsewhere", dir / "other/Veyra.app", dir / "linked-bundle-home", false },
        { "a missing bundle", dir / "gone/Veyra.app", realHome, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateConfig::runsFromApplicationsFolder(c.bundle.string(), c.home.string()), c.runs)
            << c.what;

    // The updater of such a copy installs updates.
    const auto settings
        = UpdateConfig::settingsFor((dir / "elsewhere/Veyra.app/Contents/MacOS/veyra").string(),
            (dir / "linked-bundle-home").string(), "https://veyra.example", { "key" });
    ASSERT_TRUE(settings.installer);
    EXPECT_EQ(settings.installer->runningVersion, "1.0");
}

TEST(UpdateLeftoversTest, OnlyStaleFoldersOfOursWithOurExactNamesGo)
{
    TempDir dir;
    const fs::path temp = dir / "tmp";
    const fs::path apps = dir / "Applications";
    makeBundle(apps / "Veyra.app", "1.0");
    const auto now = Clock::now();
    // File times have a clock of their own, while removeStale takes system time. Two hours is past
    // the age limit, which the last call of this test shows to be no more than about an hour.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);

    const struct {
        fs::path path;
        bool folder;
        bool stale;
        bool goes;
    } cases[] = {
        { temp / (std::string("veyra-update-") + uuid), true, true, true },
        { apps / (std::string(".Veyra.app.update-") + uuid), true, true, true },
        // In use: changed within the last minutes.
        { temp / "veyra-update-00000000-0000-4000-8000-000000000000", true, false, false },
        { apps / ".Veyra.app.update-00000000-0000-4000-8000-000000000000", true, false, false },
        // Names that only look like ours.
        { temp / "veyra-update-notes", true, true, false },
        { temp / (std::string("veyra-update-") + uuid + "x"), true, true, false },
        { temp / "veyra-update-3f2504e0-4f89-41d3-9a0c-0305e82c3301", true, true, false },
        { apps / (std::string(".Other.app.update-") + uuid), true, true, false },
        { apps / (std::string("Veyra.app.update-") + uuid), true, true, false },
        // Not a folder.
        { temp / "veyra-update-11111111-1111-4111-8111-111111111111", false, true, false },
    };
    for (const auto& c : cases) {
        if (c.folder) {
            writeText(c.path / "update.zip.part", "x");
            // Both the file and its folder are aged, so no recent time is left in a folder meant
            // to be stale.
            if (c.stale)
                fs::last_write_time(c.path / "update.zip.part", old);
        } else {
            writeText(c.path, "x");
        }
        // Has to follow the writing: creating a file in a folder renews the folder's own time, and
        // a stale row would then look in use.
        if (c.stale)
            fs::last_write_time(c.path, old);
    }
    // A link with our name to a stale folder of someone else's: neither the link's target nor the
    // link is touched through it.
    fs::create_directories(dir / "target");
    writeText(dir / "target/keep", "x");
    fs::create_directory_symlink(dir / "target", temp / "veyra-update-22222222-2222-4222-8222-222222222222");

    const auto removed = UpdateLeftovers::removeStale(temp.string(), (apps / "Veyra.app").string(), now);
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(fs::symlink_status(c.path)), !c.goes) << c.path;
    // The two rows marked to go. The link has no row of its own, so a third entry here would be a
    // sign that it was taken too.
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_TRUE(fs::exists(dir / "target/keep"));
    EXPECT_EQ(runBundle(apps / "Veyra.app"), "1.0");

    // Measured from a later "now", the ones in use are stale too.
    UpdateLeftovers::removeStale(temp.string(), (apps / "Veyra.app").string(), now + std::chrono::hours(1));
    EXPECT_FALSE(fs::exists(temp / "veyra-update-00000000-0000-4000-8000-000000000000"));
    // At this later time the look-alikes are still here, so it is their names and not their age
    // that keep them, while the second folder in use is gone.
    EXPECT_EQ(entryNames(apps),
        (std::vector<std::string> { (std::string(".Other.app.update-") + uuid), "Veyra.app",
            (std::string("Veyra.app.update-") + uuid) }));
}

TEST(ApplicationInfoTest, TheVersionIsTheProjects)
{
    EXPECT_STREQ(ApplicationInfo::version, VEYRA_PROJECT_VERSION);
    EXPECT_EQ(UpdateConfig::buildVersion(), VEYRA_PROJECT_VERSION);
}

} // namespace
} // namespace veyra
