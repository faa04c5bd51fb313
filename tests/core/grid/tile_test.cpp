/*
 * Checks how TileList turns a layout, a query and an open folder into the list of tiles to show,
 * and how it builds the row of recents. A query with visible characters goes to the search
 * function and wins over an open folder; otherwise the folder's members appear, or the whole
 * layout. The fakes stand in for search and stored recents and record what they were asked, so the
 * tests can check the inputs as well as the tiles.
 */
#include "core/grid/tile.h"

#include <gtest/gtest.h>

using namespace veyra;
using namespace veyra::TileList;

namespace {

// Three nodes but four apps, so a test can tell whether folder members were counted: the grid has
// 3 tiles, a search is offered 4 names.
Layout sampleLayout()
{
    return {
        Node::app("/Applications/Safari.app"),
        Node::folder("f1", "工具", { "/Applications/Notes.app", "/Applications/微信.app" }),
        Node::app("/Applications/Mail.app"),
    };
}

// A search that returns every offered app whose name contains the trimmed query, in reverse order,
// and records what it was given.
struct FakeSearch {
    // Stays empty until the search runs, which lets a test prove that it was never called.
    std::vector<NamedPath> lastNamed;
    std::string lastQuery;
    std::vector<std::string> lastRecent;
    SearchFunction function()
    {
        // Captures this, so the FakeSearch must outlive each State that holds the function. The
        // tests declare it before the State for that reason.
        return [this](const std::vector<NamedPath>& named, std::string_view query,
                   const std::vector<std::string>& recent, const std::vector<std::string>&,
                   const JsonLists::Counts&) {
            lastNamed = named;
            lastQuery = std::string(query);
            lastRecent = recent;
            std::string needle(query);
            // For a query of spaces only, find_first_not_of gives npos and the whole string goes.
            // The next line then computes npos + 1 = 0 and erases nothing more, so an empty needle
            // is left, which matches every name.
            needle.erase(0, needle.find_first_not_of(' '));
            needle.erase(needle.find_last_not_of(' ') + 1);
            std::vector<std::size_t> out;
            // Runs backwards so that the result differs from the layout order; tiles put back into
            // layout order would then fail the tests.
            for (std::size_t i = named.size(); i-- > 0;) {
                if (named[i].second.find(needle) != std::string::npos)
                    out.push_back(i);
            }
            return out;
        };
    }
};

// The lambdas hold their own copies of the list, so the source may outlive the argument.
// askedLimit is kept as a bare pointer: its target must live as long as the source is used, and
// null means the limit is not recorded.
RecentsSource fixedRecents(std::vector<std::string> recents, long* askedLimit = nullptr)
{
    RecentsSource source;
    source.load = [recents] { return recents; };
    source.loadPinned = [] { return std::vector<std::string> {}; };
    source.launchCounts = [] { return JsonLists::Counts {}; };
    source.display = [recents, askedLimit](const std::unordered_set<std::string>& known, long limit) {
        if (askedLimit)
            *askedLimit = limit;
        std::vector<std::string> out;
        for (const auto& path : recents) {
            // The size is cast to long so that the comparison is signed; a negative limit then
            // gives an empty list instead of an unlimited one.
            if (known.count(path) && static_cast<long>(out.size()) < limit)
                out.push_back(path);
        }
        return out;
    };
    return source;
}

} // namespace

TEST(TileNames, FallBackToTheFileNameWithoutExtension)
{
    EXPECT_EQ(fileStem("/Applications/Safari.app"), "Safari");
    // Only the last extension goes, so dots inside the name survive.
    EXPECT_EQ(fileStem("/Applications/My.Tool.app"), "My.Tool");
    EXPECT_EQ(fileStem("/usr/share/applications/org.gnome.Maps.desktop"), "org.gnome.Maps");
    // A trailing slash, as on a bundle's directory path, must not lead to an empty name.
    EXPECT_EQ(fileStem("/Applications/Safari.app/"), "Safari");
    // A leading dot begins the name, not an extension; cutting there would leave nothing.
    EXPECT_EQ(fileStem("/opt/.hidden"), ".hidden");
    EXPECT_EQ(fileStem("plain"), "plain");
    EXPECT_EQ(displayName("/x/A.app", nullptr), "A");
    EXPECT_EQ(displayName("/x/A.app", [](const std::string&) { return std::string("Named"); }), "Named");
}

TEST(CurrentTiles, OneTilePerNodeInLayoutOrder)
{
    State state;
    state.nodes = sampleLayout();
    const auto tiles = currentTiles(state);
    ASSERT_EQ(tiles.size(), 3u);
    // The key is "app:" plus the path, or "folder:" plus the id for a folder, so the two kinds
    // cannot collide.
    EXPECT_EQ(tiles[0],
        (Tile { "app:/Applications/Safari.app", "Safari", false, "/Applications/Safari.app", {}, {} }));
    // A folder tile carries its members and id but no path.
    EXPECT_EQ(tiles[1],
        (Tile { "folder:f1", "工具", true, std::nullopt,
            { "/Applications/Notes.app", "/Applications/微信.app" }, "f1" }));
    EXPECT_EQ(tiles[2].key, "app:/Applications/Mail.app");
    EXPECT_TRUE(tiles[2].folderPaths.empty());
    EXPECT_FALSE(tiles[2].folderID);
}

TEST(CurrentTiles, EmptyLayoutGivesNoTiles)
{
    State state;
    EXPECT_TRUE(currentTiles(state).empty());
}

TEST(CurrentTiles, QueryOfOnlyWhiteSpaceShowsTheGrid)
{
    FakeSearch search;
    State state;
    state.nodes = sampleLayout();
    state.search = search.function();
    // The last entry is the ideographic space, which takes three bytes in UTF-8, so a test of
    // single ASCII characters would take it for a real query.
    for (const char* query : { " ", "  \t", "\n", "\u3000" }) {
        state.query = query;
        EXPECT_EQ(currentTiles(state).size(), 3u) << "query [" << query << "]";
    }
    // The layout has apps to offer, so an empty record means that the search was not called at
    // all.
    EXPECT_TRUE(search.lastNamed.empty());
}

TEST(CurrentTiles, SearchOffersEveryAppWithItsNameAndKeepsTheRankingOrder)
{
    FakeSearch search;
    State state;
    state.nodes = sampleLayout();
    state.search = search.function();
    state.recents = fixedRecents({ "/Applications/Mail.app" });
    state.query = " a ";
    // The needle becomes "a", which is in Safari and Mail but not in Notes or 微信. The fake returns
    // them backwards, so Mail comes first.
    const auto tiles = currentTiles(state);
    // Folder members are searched too; names come from the file names.
    ASSERT_EQ(search.lastNamed.size(), 4u);
    EXPECT_EQ(search.lastNamed[1], (NamedPath { "/Applications/Notes.app", "Notes" }));
    EXPECT_EQ(search.lastQuery, " a "); // untrimmed
    EXPECT_EQ(search.lastRecent, std::vector<std::string> { "/Applications/Mail.app" });
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(
        tiles[0], (Tile { "app:/Applications/Mail.app", "Mail", false, "/Applications/Mail.app", {}, {} }));
    EXPECT_EQ(tiles[1].key, "app:/Applications/Safari.app");
}

TEST(CurrentTiles, OpenFolderShowsItsMembersUntilASearchReplacesThem)
{
    FakeSearch search;
    State state;
    state.nodes = sampleLayout();
    state.search = search.function();
    state.openFolderKey = "folder:f1";
    auto tiles = currentTiles(state);
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].key, "app:/Applications/Notes.app");
    EXPECT_EQ(tiles[1].title, "微信");

    // The folder key is still set, and Mail lies outside that folder: the search covers the whole
    // layout and not just the open folder.
    state.query = "Mail";
    tiles = currentTiles(state);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].key, "app:/Applications/Mail.app");
}

TEST(CurrentTiles, AVanishedOpenFolderFallsBackToTheLayout)
{
    State state;
    state.nodes = sampleLayout();
    // The key names a folder that is not in the layout, as when a folder is removed while open;
    // the grid must appear instead of an empty page.
    state.openFolderKey = "folder:gone";
    EXPECT_EQ(currentTiles(state).size(), 3u);
}

TEST(CurrentTiles, SearchResultsStayUniqueAndInsideTheLayout)
{
    State state;
    state.nodes = { Node::app("/A.app"), Node::folder("f", "F", { "/A.app", "/B.app" }) };
    std::vector<NamedPath> offered;
    state.search = [&](const std::vector<NamedPath>& named, std::string_view, const std::vector<std::string>&,
                       const std::vector<std::string>&, const JsonLists::Counts&) {
        offered = named;
        // B, a place past the list, B again, A.
        return std::vector<std::size_t> { 1, 2, 1, 0, 99 };
    };
    state.query = "x";
    const auto tiles = currentTiles(state);
    // /A.app stands in the layout twice but is offered once, so the valid places are 0 and 1. Of {
    // 1, 2, 1, 0, 99 } that leaves 1 and 0, which are B and A.
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[1].first, "/B.app");
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].key, "app:/B.app");
    EXPECT_EQ(tiles[1].key, "app:/A.app");
}

TEST(CurrentTiles, WithoutASearchFunctionASearchFindsNothing)
{
    State state;
    state.nodes = sampleLayout();
    state.query = "Safari";
    // A search that cannot run gives an empty list and does not fall back to the grid.
    EXPECT_TRUE(currentTiles(state).empty());
}

TEST(RecentTiles, LimitFollowsThePreferenceWithinOneRow)
{
    struct Case {
        long maxCount;
        int columns;
        long expected;
    };
    // The limit is the smaller of the preference and the columns. A preference of 0 or less means
    // a full row, so -2 with 5 columns gives 5, and 0 columns still count as one, so 4 with 0
    // gives 1.
    for (const Case& c : { Case { 0, 7, 7 }, Case { 3, 7, 3 }, Case { 12, 7, 7 }, Case { 7, 7, 7 },
             Case { -2, 5, 5 }, Case { 4, 0, 1 } }) {
        EXPECT_EQ(recentsLimit(c.maxCount, c.columns), c.expected) << c.maxCount << " with " << c.columns;

        // No case expects -1, so the check below also fails when the display function is never
        // called.
        long asked = -1;
        State state;
        state.nodes = sampleLayout();
        state.recents = fixedRecents({ "/Applications/Mail.app" }, &asked);
        recentTiles(state, c.columns, true, c.maxCount);
        EXPECT_EQ(asked, c.expected);
    }
}

TEST(RecentTiles, OnlyKnownAppsAndNothingWhenSwitchedOff)
{
    State state;
    state.nodes = sampleLayout();
    state.recents = fixedRecents({ "/Gone.app", "/Applications/微信.app", "/Applications/Safari.app" });
    // The order is that of the recents, not of the layout: 微信 comes before Safari although it sits
    // in a folder behind it. /Gone.app is in no node and drops out.
    const auto tiles = recentTiles(state, 7, true, 0);
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(
        tiles[0], (Tile { "app:/Applications/微信.app", "微信", false, "/Applications/微信.app", {}, {} }));
    EXPECT_TRUE(recentTiles(state, 7, false, 0).empty());
}

TEST(RecentTiles, APreviewStandsInForTheStoredListButKeepsTheLimit)
{
    State state;
    state.nodes = sampleLayout();
    state.recents = fixedRecents({ "/Applications/Safari.app" });
    // None of these paths is in the layout, yet they become tiles: a preview is not filtered by
    // the known apps. The row of 2 columns still cuts the three paths to two.
    const auto tiles
        = recentTiles(state, 2, true, 0, std::vector<std::string> { "/a.app", "/b.app", "/c.app" });
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].key, "app:/a.app");
}
