/*
 * Checks how the app index is built from fake sources and then queried. collect() gathers bundles
 * from the roots, adds desktop entries, drops excluded and repeated items, picks a shown name for
 * each and sorts the result. Those steps affect each other: the order of gathering decides which
 * duplicate survives, and sorting happens on the shown name, so expected lists are in name order
 * rather than in the order of adding. The last cases use an AppIndex object, which holds such a
 * list and answers name lookups from it.
 */
#include "core/discovery/app_index.h"

#include "fake_sources.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace veyra;
using test::FakeSources;
using V = std::vector<std::string>;

namespace {

class AppIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Name order is the environment's; these cases use the root collation.
        ::setenv("LC_ALL", "C", 1);
    }

    static V names(const std::vector<IndexedApp>& apps)
    {
        V out;
        for (const auto& app : apps)
            out.push_back(app.name);
        return out;
    }
    static V paths(const std::vector<IndexedApp>& apps)
    {
        V out;
        for (const auto& app : apps)
            out.push_back(app.path);
        return out;
    }

    // Made anew for each test, since the framework builds a new fixture object every time; an
    // entry added in one test is not seen by another.
    FakeSources sources;
};

TEST_F(AppIndexTest, RootsDecideWhichCopyOfAnIdentifierWins)
{
    sources.bundle("/home/u/Applications/Notes.app", "com.example.notes");
    sources.bundle("/Applications/Notes Copy.app", "com.example.notes");
    sources.bundle("/System/Applications/Notes.app", "com.example.notes");
    const auto apps = AppIndex::collect("", sources);
    ASSERT_EQ(apps.size(), 1u);
    // The home copy was added first, yet this one wins: the order of the roots decides, not the
    // order of adding. The surviving path also shows that the differing file name "Notes Copy"
    // plays no part in spotting the duplicate.
    EXPECT_EQ(apps[0].path, "/Applications/Notes Copy.app");
    EXPECT_EQ(apps[0].bundleID, "com.example.notes");
}

TEST_F(AppIndexTest, ItemsWithoutIdentifiersAreNeverDuplicates)
{
    sources.bundle("/Applications/One.app");
    sources.bundle("/home/u/Applications/One.app");
    sources.tree.add("/Applications/Plain.app", EntryKind::other);
    const auto apps = AppIndex::collect("", sources);
    // Two apps named One both stay, because without an identifier only an equal path makes a
    // duplicate. Their names tie in the sort, so they keep the order of their roots.
    EXPECT_EQ(paths(apps),
        (V { "/Applications/One.app", "/home/u/Applications/One.app", "/Applications/Plain.app" }));
    EXPECT_FALSE(apps[2].bundleID);
}

TEST_F(AppIndexTest, ExclusionIsByPathAndRecordsNoIdentifier)
{
    sources.bundle("/Applications/Veyra.app", "local.qol.veyra");
    sources.bundle("/home/u/Applications/Veyra.app", "local.qol.veyra");
    const auto apps = AppIndex::collect("/Applications/Veyra.app", sources);
    // Had the excluded copy recorded its identifier, this second copy would be dropped as a
    // duplicate and the list would be empty.
    EXPECT_EQ(paths(apps), (V { "/home/u/Applications/Veyra.app" }));
}

TEST_F(AppIndexTest, RepeatedPathsIndexOnce)
{
    // Both spellings standardize to /Applications. A.app has no identifier, so the path alone must
    // reveal that it was already indexed.
    sources.discoveryRoots.walked = { "/Applications", "/Applications/../Applications/" };
    sources.bundle("/Applications/A.app");
    EXPECT_EQ(paths(AppIndex::collect("", sources)), (V { "/Applications/A.app" }));
}

TEST_F(AppIndexTest, TheFinderJoinsOnlyWhenItIsThere)
{
    sources.bundle("/Applications/A.app");
    EXPECT_EQ(names(AppIndex::collect("", sources)), (V { "A" }));
    sources.bundle("/System/Library/CoreServices/Finder.app", "com.apple.finder");
    EXPECT_EQ(names(AppIndex::collect("", sources)), (V { "A", "Finder" }));
}

TEST_F(AppIndexTest, NamesComeFromTheDeclaredNameElseTheFileName)
{
    sources.bundle("/Applications/Upper.APP");
    sources.bundle("/Applications/Notes.app", "n", "记事本");
    sources.bundle("/Applications/Tool.app", "t", "Tool.App");
    sources.bundle("/Applications/Blank.app", "b", "  ");
    // Upper has no declared name, so its file name is used without the suffix. A declared name
    // loses the suffix too, and one made of blanks counts as none. The root collation puts Han
    // after Latin.
    EXPECT_EQ(names(AppIndex::collect("", sources)), (V { "Blank", "Tool", "Upper", "记事本" }));
}

TEST_F(AppIndexTest, ABundleShowingAnotherNameIsAlsoFoundByItsFileName)
{
    sources.bundle("/Applications/Notes.app", "n", "记事本");
    sources.bundle("/Applications/Tool.app", "t", "Tool.App");
    const auto apps = AppIndex::collect("", sources);
    ASSERT_EQ(names(apps), (V { "Tool", "记事本" }));
    // Names are compared after the suffix is removed: the declared "Tool.App" and the file name
    // "Tool.app" both give "Tool", so nothing is left to add.
    EXPECT_TRUE(apps[0].otherNames.empty()) << "the same name once";
    EXPECT_EQ(apps[1].otherNames,
        (std::vector<SearchRank::OtherName> { { SearchRank::NameKind::otherName, "Notes" } }));
}

TEST_F(AppIndexTest, DesktopAppsKeepTheirOtherNames)
{
    using SearchRank::NameKind;
    sources.desktop = {
        { "/usr/share/applications/term.desktop", "终端", "term.desktop", "",
            { { NameKind::otherName, "Terminal" }, { NameKind::keyword, "终端" },
                { NameKind::command, "xterm" } } },
    };
    const auto apps = AppIndex::collect("", sources);
    ASSERT_EQ(apps.size(), 1u);
    // The dropped keyword shows that the comparison ignores the kind; the remaining names keep
    // their kinds and their order.
    EXPECT_EQ(apps[0].otherNames,
        (std::vector<SearchRank::OtherName> {
            { NameKind::otherName, "Terminal" }, { NameKind::command, "xterm" } }))
        << "a name equal to the shown one is left out";
}

TEST_F(AppIndexTest, SortsLikeAFileBrowserAndStably)
{
    for (const char* name : { "Zed", "app 10", "App 2", "éclair", "Eclair", "apple", "Apple" })
        sources.bundle(std::string("/Applications/") + name + ".app");
    // Digits compare by value, so 2 comes before 10. apple and Apple tie once case is ignored and
    // stay as added, while the accent is a real difference: Eclair moves ahead of éclair although
    // it was added later.
    EXPECT_EQ(names(AppIndex::collect("", sources)),
        (V { "App 2", "app 10", "apple", "Apple", "Eclair", "éclair", "Zed" }));
}

TEST_F(AppIndexTest, DesktopAppsFollowTheBundlesAndShareDeDuplication)
{
    sources.bundle("/Applications/Editor.app", "org.example.Editor.desktop");
    sources.desktop = {
        { "/usr/share/applications/org.example.Editor.desktop", "Editor (desktop)",
            "org.example.Editor.desktop", "" },
        { "/usr/share/applications/term.desktop", "Terminal", "term.desktop", "" },
        { "/usr/share/applications/./term.desktop", "Terminal again", "other.desktop", "" },
        { "/home/u/.local/share/applications/noid.desktop", "", "", "" },
    };
    // Of the four entries, the first falls to the bundle that has the same identifier. The third
    // has a new identifier but standardizes to the second one's path, so it goes too. The fourth
    // has neither name nor identifier; it is shown by its full file name and stores no identifier.
    const auto apps = AppIndex::collect("", sources);
    EXPECT_EQ(names(apps), (V { "Editor", "noid.desktop", "Terminal" }));
    EXPECT_EQ(apps[2].path, "/usr/share/applications/term.desktop");
    EXPECT_EQ(apps[2].bundleID, "term.desktop");
    EXPECT_FALSE(apps[1].bundleID);
}

TEST_F(AppIndexTest, EmptyTreeGivesEmptyIndex)
{
    EXPECT_TRUE(AppIndex::collect("", sources).empty());
}

TEST_F(AppIndexTest, ScanExcludesTheOwnBundle)
{
    sources.bundle("/Applications/Veyra.app", "local.qol.veyra");
    sources.bundle("/Applications/Other.app");
    // The deleter does nothing because the fixture owns sources; a default one would delete a
    // member of the fixture. The fixture outlives this local index, so the pointer stays valid.
    AppIndex index(std::shared_ptr<const AppSources>(&sources, [](const AppSources*) {}));
    index.scan();
    // Unlike collect(), scan() is given no path to leave out and must work out the own bundle
    // itself.
    EXPECT_EQ(index.sortedPaths(), (V { "/Applications/Other.app" }));
}

TEST_F(AppIndexTest, VeyrasOwnDesktopEntryIsLeftOutLikeItsBundle)
{
    sources.desktop = {
        { "/home/u/.local/share/applications/local.qol.vorela.desktop", "Veyra", "local.qol.vorela.desktop" },
        { "/usr/share/applications/local.qol.vorela.desktop", "Veyra", "local.qol.vorela.desktop" },
        { "/usr/share/applications/local.qol.vorela-tools.desktop", "Veyra Tools",
            "local.qol.vorela-tools.desktop" },
    };
    // The own entry is left out in whichever folder it lies, even with no path to exclude. The
    // tools entry only shares the beginning of the identifier and must stay, so a prefix match
    // would be wrong here.
    EXPECT_EQ(names(AppIndex::collect("", sources)), (V { "Veyra Tools" }));
}

TEST_F(AppIndexTest, NameForAnswersIndexedPathsFromTheMapAndOthersOnTheSpot)
{
    AppIndex index(std::shared_ptr<const AppSources>(&sources, [](const AppSources*) {}));
    index.replace({ { "/b/Beta.app", "Beta", std::nullopt }, { "/a/Alpha.app", "Alpha", "id.a" } });
    // replace() takes the list as it is: Beta stays ahead of Alpha, so the caller must pass apps
    // already sorted.
    EXPECT_EQ(index.sortedPaths(), (V { "/b/Beta.app", "/a/Alpha.app" }));
    EXPECT_EQ(index.name("/a/Alpha.app"), "Alpha");
    // An indexed path is answered without reading any bundle facts.
    EXPECT_EQ(sources.factCalls, 0);
    EXPECT_EQ(index.name("/x/Old Thing.app"), "Old Thing");
    // The path is not in the index, so facts added now show up at the next lookup.
    sources.facts["/x/Localized.app"] = { "id", "本地" };
    EXPECT_EQ(index.name("/x/Localized.app"), "本地");
    // The lookups of unindexed bundles above may have read facts, so the check below compares
    // against this count instead of zero.
    const int calls = sources.factCalls;
    EXPECT_EQ(index.name("/home/u/.local/share/applications/gone.desktop"), "gone.desktop");
    EXPECT_EQ(sources.factCalls, calls) << "only bundles have facts to read";

    index.replace({});
    EXPECT_TRUE(index.apps().empty());
    EXPECT_TRUE(index.sortedPaths().empty());
    EXPECT_EQ(index.name("/a/Alpha.app"), "Alpha"); // worked out from the path again
}

} // namespace
