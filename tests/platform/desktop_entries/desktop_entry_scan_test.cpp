// Rescans that start from the entries of an earlier scan (or of the saved index): unchanged files
// are taken as they were, changed, new and removed ones are seen.
#include "platform/discovery/desktop_entries.h"

#include "support/bundle_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace veyra;

namespace {

std::string entry(const std::string& name, const std::string& icon, const std::string& extra = "")
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\nIcon=" + icon + "\n" + extra;
}

class DesktopEntryScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.file("applications/a.desktop", entry("Alpha", "alpha"));
        tree.file("applications/b.desktop", entry("Beta", "beta"));
        tree.file("applications/c.desktop", entry("Gamma", "gamma"));
        first = scan({});
    }
    DesktopEntries::Scan scan(const std::vector<CachedDesktopEntry>& previous) const
    {
        return DesktopEntries::scan({ tree.path("applications") }, previous);
    }
    static std::map<std::string, std::pair<std::string, std::string>> shown(const DesktopEntries::Scan& s)
    {
        std::map<std::string, std::pair<std::string, std::string>> out;
        for (const auto& app : s.apps)
            out[app.identifier] = { app.name, app.icon };
        return out;
    }
    // Gives a file new contents with its old size and times, as a copy keeping them would.
    void rewriteKeepingTimes(const std::string& relative, const std::string& contents) const
    {
        const auto path = tree.path(relative);
        const auto time = std::filesystem::last_write_time(path);
        tree.file(relative, contents);
        std::filesystem::last_write_time(path, time);
    }

    test::BundleTree tree { "desktop-scan" };
    DesktopEntries::Scan first;
};

TEST_F(DesktopEntryScan, AFirstScanReadsEveryFile)
{
    EXPECT_EQ(first.filesRead, 3u);
    EXPECT_EQ(first.entries.size(), 3u);
    EXPECT_EQ(shown(first).at("b.desktop"), std::make_pair(std::string("Beta"), std::string("beta")));
}

TEST_F(DesktopEntryScan, UnchangedFilesAreNotReadAgain)
{
    // The cached name differs from the file's: a re-read would bring "Beta" back.
    auto previous = first.entries;
    previous[1].name = "Beta as cached";
    const auto again = scan(previous);
    EXPECT_EQ(again.filesRead, 0u);
    EXPECT_EQ(shown(again).at("b.desktop").first, "Beta as cached");
}

TEST_F(DesktopEntryScan, AChangedFileIsReadAgain)
{
    tree.file("applications/b.desktop", entry("Beta Two", "beta"));
    const auto again = scan(first.entries);
    EXPECT_EQ(again.filesRead, 1u);
    EXPECT_EQ(shown(again).at("b.desktop").first, "Beta Two");
}

TEST_F(DesktopEntryScan, AReplacedIconIsSeen)
{
    // Same length as before, so only the times and the inode tell.
    std::filesystem::remove(tree.path("applications/c.desktop"));
    tree.file("applications/c.desktop", entry("Gamma", "delta"));
    const auto again = scan(first.entries);
    EXPECT_EQ(shown(again).at("c.desktop").second, "delta");
}

TEST_F(DesktopEntryScan, AFileRewrittenWithItsOldTimesIsStillSeen)
{
    rewriteKeepingTimes("applications/a.desktop", entry("Omega", "alpha"));
    const auto again = scan(first.entries);
    EXPECT_EQ(shown(again).at("a.desktop").first, "Omega");
}

TEST_F(DesktopEntryScan, RemovedAndNewFilesAndFilesNowHidden)
{
    std::filesystem::remove(tree.path("applications/a.desktop"));
    tree.file("applications/d.desktop", entry("Delta", "delta"));
    tree.file("applications/c.desktop", entry("Gamma", "gamma", "NoDisplay=true\n"));
    const auto again = scan(first.entries);
    const auto apps = shown(again);
    EXPECT_FALSE(apps.count("a.desktop"));
    EXPECT_FALSE(apps.count("c.desktop"));
    EXPECT_EQ(apps.at("d.desktop").first, "Delta");
    EXPECT_EQ(apps.at("b.desktop").first, "Beta");
    // The hidden one is still remembered, so the next scan need not read it either.
    EXPECT_EQ(again.entries.size(), 3u);
    EXPECT_EQ(scan(again.entries).filesRead, 0u);
}

TEST_F(DesktopEntryScan, AnEntryComesAndGoesWithItsProgram)
{
    const std::string tool = tree.path("bin/tool");
    tree.file("applications/t.desktop", entry("Tool", "tool", "TryExec=" + tool + "\n"));
    const auto without = scan({});
    EXPECT_FALSE(shown(without).count("t.desktop"));
    // Unchanged file, unchanged answer: nothing to read.
    EXPECT_EQ(scan(without.entries).filesRead, 0u);

    tree.file("bin/tool", "#!/bin/sh\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    const auto with = scan(without.entries);
    EXPECT_EQ(with.filesRead, 1u);
    EXPECT_TRUE(shown(with).count("t.desktop"));

    std::filesystem::remove(tool);
    EXPECT_FALSE(shown(scan(with.entries)).count("t.desktop"));
}

TEST_F(DesktopEntryScan, AnotherFolderTakingOverAnIdIsSeen)
{
    tree.file("home/applications/b.desktop", entry("Beta Mine", "beta"));
    const auto again
        = DesktopEntries::scan({ tree.path("home/applications"), tree.path("applications") }, first.entries);
    EXPECT_EQ(shown(again).at("b.desktop").first, "Beta Mine");
    EXPECT_EQ(again.filesRead, 1u);
}

} // namespace
