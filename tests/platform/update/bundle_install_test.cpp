/*
 * Checks the desktop entry written for a bundle and the updater settings that a copy gets from its
 * location. The desktop entry tests set up TempUserFolders before they write, so the entry lands
 * under a temporary root, then call BundleDesktopEntry::write with a bundle and its program and
 * inspect the resulting file. The settings test passes program paths, a home folder, a website and
 * keys to UpdateConfig::settingsFor and looks at which parts of the result are filled in.
 */
#include "platform/update/bundle_desktop_entry.h"
#include "platform/update/update_config.h"

#include "support/temp_dir.h"
#include "update_fixtures.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace veyra {
namespace {

using namespace veyra::testing;
namespace fs = std::filesystem;

TEST(BundleDesktopEntryTest, WrittenIntoTheUsersApplicationsFolderOnce)
{
    TempUserFolders folders;
    TempDir apps;
    makeBundle(apps / "Veyra.app", "1.0");
    // The Icon line depends on this file: the entry names it here, and has no Icon line further
    // down, where the bundle path holds no such file.
    writeText(apps / "Veyra.app/Contents/Resources/veyra.svg", "<svg/>");
    const std::string exe = (apps / "Veyra.app/Contents/MacOS/veyra").string();

    // The full path is spelled out instead of taken from path(), so a changed folder or file name
    // fails the test.
    const fs::path entry = folders.root() / "data/applications/local.qol.vorela.desktop";
    EXPECT_EQ(BundleDesktopEntry::path(), entry.string());
    ASSERT_TRUE(BundleDesktopEntry::write((apps / "Veyra.app").string(), exe));
    const std::string text = readText(entry);
    // The leading newline ties the match to the start of a line, so a key that merely ends in Exec
    // does not count.
    EXPECT_NE(text.find("\nExec=\"" + exe + "\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=" + (apps / "Veyra.app/Contents/Resources/veyra.svg").string() + "\n"),
        std::string::npos);

    // Unchanged: the file is not rewritten (same inode, same time).
    struct stat before {
    }, after {};
    ASSERT_EQ(::stat(entry.c_str(), &before), 0);
    ASSERT_TRUE(BundleDesktopEntry::write((apps / "Veyra.app").string(), exe));
    ASSERT_EQ(::stat(entry.c_str(), &after), 0);
    // A new file put in the old one's place would have another inode number.
    EXPECT_EQ(before.st_ino, after.st_ino);

    // Moved elsewhere: the entry follows.
    ASSERT_TRUE(
        BundleDesktopEntry::write("/elsewhere/Veyra.app", "/elsewhere/Veyra.app/Contents/MacOS/veyra"));
    EXPECT_NE(readText(entry).find("Exec=\"/elsewhere/Veyra.app/Contents/MacOS/veyra\""), std::string::npos);
    EXPECT_EQ(readText(entry).find("Icon="), std::string::npos);
}

TEST(BundleDesktopEntryTest, ALinkInTheEntrysPlaceIsReplacedAndWhatItPointsAtIsNot)
{
    TempUserFolders folders;
    TempDir apps;
    makeBundle(apps / "Veyra.app", "1.0");
    const std::string bundle = (apps / "Veyra.app").string();
    const std::string exe = bundle + "/Contents/MacOS/veyra";
    const fs::path entry = folders.root() / "data/applications/local.qol.vorela.desktop";
    // This first write supplies the text expected in every case below, and leaves the folder in
    // place for the links. The entry is then removed because create_symlink fails on a name that
    // exists.
    ASSERT_TRUE(BundleDesktopEntry::write(bundle, exe));
    const std::string ours = readText(entry);
    fs::remove(entry);

    struct Case {
        const char* name;
        std::string target; // what the planted link points at; empty: nothing
        std::string targetText;
    };
    // The second target already holds the exact text of the entry. Comparing contents through the
    // link would find nothing to do, so write has to notice the link itself. The third target does
    // not exist and must not be created by writing through the link.
    const std::vector<Case> cases = {
        { "a file of the user's", (folders.root() / "notes.txt").string(), "the user's notes\n" },
        { "a file that says what the entry would", (folders.root() / "copy.desktop").string(), ours },
        { "nothing", (folders.root() / "nowhere.desktop").string(), "" },
    };
    for (const auto& c : cases) {
        if (!c.targetText.empty())
            writeText(c.target, c.targetText);
        fs::create_symlink(c.target, entry);
        ASSERT_TRUE(BundleDesktopEntry::write(bundle, exe)) << c.name;
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(entry))) << c.name;
        // symlink_status looks at the entry itself; plain status would follow a link and report on
        // its target.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry))) << c.name;
        EXPECT_EQ(readText(entry), ours) << c.name;
        if (c.targetText.empty())
            EXPECT_FALSE(fs::exists(c.target)) << c.name;
        else
            EXPECT_EQ(readText(c.target), c.targetText) << c.name;
        fs::remove(entry);
    }
}

// What the bundle writes is a desktop entry the desktop's own validator accepts, whatever the path
// holds (the menus skip an entry it rejects). Skipped where desktop-file-utils is not installed.
TEST(BundleDesktopEntryTest, WrittenEntriesPassTheDesktopFileValidator)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
    TempUserFolders folders;
    TempDir apps;
    struct Case {
        std::string bundle;
        bool icon;
    };
    // The last path holds a space and the characters $, %, backslash and double quote, which have
    // meanings of their own in an Exec value and must be escaped there.
    const std::vector<Case> cases {
        { "Veyra.app", true },
        { "Veyra.app", false },
        { "My $Apps/50% \\ \"x\"/Veyra.app", true },
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // Each case gets a numbered folder. Without it the first two would share Veyra.app, and
        // the icon of case 0 would still be there in case 1, which is meant to have none.
        const fs::path bundle = apps / std::to_string(i) / c.bundle;
        makeBundle(bundle, "1.0");
        if (c.icon)
            writeText(bundle / "Contents/Resources/veyra.svg", "<svg/>");
        ASSERT_TRUE(BundleDesktopEntry::write(bundle.string(), (bundle / "Contents/MacOS/veyra").string()));
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(validator, { QString::fromStdString(BundleDesktopEntry::path()) });
        // -1 waits without a time limit.
        ASSERT_TRUE(validate.waitForFinished(-1));
        const std::string said = validate.readAll().trimmed().toStdString();
        EXPECT_EQ(validate.exitCode(), 0) << c.bundle << ": " << said;
        // Remarks that leave the exit code at 0 still fail here; the merged channels bring in what
        // is printed to either stream.
        EXPECT_EQ(said, "") << c.bundle;
    }
}

TEST(UpdateConfigTest, WhatEachKindOfCopyGets)
{
    // The two copies differ only in their folder: the one in Applications may be updated in place,
    // the one in Downloads may not.
    TempDir home;
    makeBundle(home / "Applications/Veyra.app", "1.4");
    makeBundle(home / "Downloads/Veyra.app", "1.4");
    const std::string installed = (home / "Applications/Veyra.app").string();
    const std::vector<std::string> keys { makeKeys().publicKey };
    const std::string site = "https://veyra.example";

    const auto bundle
        = UpdateConfig::settingsFor(installed + "/Contents/MacOS/veyra", home.path().string(), site, keys);
    ASSERT_EQ(bundle.manifestURLs.size(), 2u);
    EXPECT_EQ(bundle.manifestURLs[0].toString(), "https://veyra.example/latest.json");
    EXPECT_EQ(bundle.manifestURLs[1].toString(), "https://veyra.example/downloads/latest.json");
    EXPECT_EQ(bundle.defaultPageURL.toString(), "https://veyra.example/");
    // The bundle was made as 1.4, and that is the version reported; the packaged program further
    // down has no bundle and reports buildVersion() instead.
    EXPECT_EQ(bundle.runningVersion, "1.4");
    ASSERT_TRUE(bundle.installer);
    EXPECT_EQ(bundle.installer->installedBundle, installed); // the running bundle's own path
    EXPECT_EQ(bundle.installer->publicKeys, keys);

    // Without keys, in a package, or outside an applications folder: no installing, only the page.
    EXPECT_FALSE(
        UpdateConfig::settingsFor(installed + "/Contents/MacOS/veyra", home.path().string(), site, {})
            .installer);
    const auto packaged = UpdateConfig::settingsFor("/usr/bin/veyra", home.path().string(), site, keys);
    EXPECT_FALSE(packaged.installer);
    EXPECT_EQ(packaged.runningVersion, UpdateConfig::buildVersion());
    EXPECT_FALSE(UpdateConfig::settingsFor(
        (home / "Downloads/Veyra.app/Contents/MacOS/veyra").string(), home.path().string(), site, keys)
                     .installer);
    // No website: no updater at all.
    EXPECT_TRUE(UpdateConfig::settingsFor(installed + "/Contents/MacOS/veyra", home.path().string(), "", keys)
                    .manifestURLs.empty());
}

} // namespace
} // namespace veyra
