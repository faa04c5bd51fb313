/*
 * Compares TileSource, which keeps its lists between calls, with the pure functions of TileList,
 * which compute everything from the state they are given. A Session holds that state and changes
 * it step by step. Changes of layout or names are reported through invalidate() before the next
 * request, while a new query, open folder or set of pins must be noticed from the state alone.
 * Besides equal content, the tests check the number of builds and whether a returned list is the
 * very same one.
 */
#include "core/grid/tile_source.h"

#include "core/discovery/indexed_app.h"
#include "core/search/search_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace veyra;

namespace {

// Chinese, Latin and mixed names, so that one set of apps serves queries in pinyin, characters and
// Latin letters. The fixture's names function falls back to the file stem for a path not listed
// here.
const std::map<std::string, std::string> displayNames = {
    { "/apps/wechat.app", "微信" },
    { "/apps/wework.app", "企业微信" },
    { "/apps/netease.app", "网易云音乐" },
    { "/apps/qqmusic.app", "QQ音乐" },
    { "/apps/code.app", "Visual Studio Code" },
    { "/apps/safari.app", "Safari" },
    { "/apps/maps.app", "地图" },
    { "/apps/bank.app", "招商银行" },
    { "/apps/weather.app", "Weather" },
    { "/apps/terminal.app", "终端" },
};

// Holds each path of displayNames once: five at the top level, three in folder f1 and two in f2.
// The folder ids give the keys "folder:f1" and "folder:f2" that the steps open.
Layout fullLayout()
{
    return {
        Node::app("/apps/wechat.app"),
        Node::app("/apps/safari.app"),
        Node::folder("f1", "工具", { "/apps/code.app", "/apps/terminal.app", "/apps/wework.app" }),
        Node::app("/apps/netease.app"),
        Node::app("/apps/maps.app"),
        Node::folder("f2", "音乐", { "/apps/qqmusic.app", "/apps/weather.app" }),
        Node::app("/apps/bank.app"),
    };
}

// The same layout once 微信 is hidden: it leaves the layout.
Layout withoutWeChat()
{
    Layout nodes = fullLayout();
    // Relies on fullLayout() putting /apps/wechat.app first. With another order this would hide a
    // different app, and the tests that expect WeChat to be gone would fail.
    nodes.erase(nodes.begin());
    return nodes;
}

// One step of a session: a new query, or a change the owner reports before the next pass.
struct Step {
    // The kind decides how text is read: the query itself, "hide 微信" or anything else for the full
    // layout, the new alias of the bank app, or the key of the folder to open. closeFolder ignores
    // it.
    enum Kind { query, layout, aliases, openFolder, closeFolder } kind;
    std::string text;
};

struct Session {
    TileList::State state;
    SearchRank::AliasWords aliasWords;
    // The table is const and is replaced as a whole, so whoever still holds the old pointer keeps
    // an unchanged table.
    std::shared_ptr<const SearchRank::OtherNames> others;

    Session()
    {
        state.nodes = fullLayout();
        state.names = [](const std::string& path) {
            const auto it = displayNames.find(path);
            return it != displayNames.end() ? it->second : TileList::fileStem(path);
        };
        // Captures this and reads others at the time of the call, so a table swapped in by
        // refreshOthers() takes effect without setting the function again. A Session must
        // therefore not be copied or moved, or the function would still point at the old object.
        state.search = [this](const std::vector<TileList::NamedPath>& named, std::string_view query,
                           const std::vector<std::string>& recent, const std::vector<std::string>& pinned,
                           const JsonLists::Counts& counts) {
            return SearchRank::filterPlaces(named, query, recent, pinned, counts, others);
        };
        // Recents, pins and launch counts are fixed, so two sessions that replay the same steps
        // rank with the same tie-breaks.
        state.recents.load = [] { return std::vector<std::string> { "/apps/maps.app" }; };
        state.recents.loadPinned = [] { return std::vector<std::string> { "/apps/weather.app" }; };
        state.recents.launchCounts = [] { return JsonLists::Counts { { "/apps/netease.app", 3 } }; };
        refreshOthers();
    }

    void refreshOthers()
    {
        std::vector<IndexedApp> apps;
        others = SearchRank::otherNamesOf(apps, aliasWords);
        // The shared table is const, so the extra names go into a copy, which then takes its
        // place. They are added on every refresh, because the table is built anew from the aliases
        // each time.
        auto extended = std::make_shared<SearchRank::OtherNames>(*others);
        (*extended)["/apps/netease.app"].push_back(
            { SearchRank::NameKind::otherName, "NetEase Cloud Music" });
        (*extended)["/apps/terminal.app"].push_back({ SearchRank::NameKind::keyword, "shell" });
        (*extended)["/apps/qqmusic.app"].push_back({ SearchRank::NameKind::genericName, "Music Player" });
        others = std::move(extended);
    }

    // Applies a step; true when the source must be told.
    bool apply(const Step& step)
    {
        switch (step.kind) {
        case Step::query:
            state.query = step.text;
            // Not reported: the source has to see the new query by comparing the state it is
            // given.
            return false;
        case Step::layout:
            state.nodes = step.text == "hide 微信" ? withoutWeChat() : fullLayout();
            return true;
        case Step::aliases:
            // Assigns the whole list instead of adding to it, so after "cmb" the earlier
            // "zhaohang" is no longer an alias. The search reads only others, so the change has no
            // effect until refreshOthers() has run.
            aliasWords["/apps/bank.app"] = { step.text };
            refreshOthers();
            return true;
        case Step::openFolder:
            state.openFolderKey = step.text;
            return false;
        case Step::closeFolder:
            state.openFolderKey.reset();
            return false;
        }
        // Each of the five kinds returns inside the switch; this gives the function a value on the
        // remaining path.
        return false;
    }
};

std::vector<Step> typed(std::initializer_list<const char*> queries)
{
    std::vector<Step> steps;
    for (const char* q : queries)
        steps.push_back({ Step::query, q });
    return steps;
}

std::vector<Step> concat(std::initializer_list<std::vector<Step>> parts)
{
    std::vector<Step> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

class TileSourceSearch : public veyra::testing::SearchTest {
protected:
    TileSourceSearch()
        : SearchTest("zh_CN.UTF-8")
    {
    }
};

} // namespace

// Each session runs once through one kept source, and once computed afresh at every step with the
// ranking's cache emptied first; every step's tiles must be the same.
TEST_F(TileSourceSearch, KeptListsGiveWhatAFreshComputationGives)
{
    const struct {
        const char* name;
        std::vector<Step> steps;
    } sessions[] = {
        { "typing pinyin forward and back",
            typed({ "w", "we", "wei", "weix", "weixi", "weixin", "weixi", "wei", "w", "" }) },
        { "initials, then Chinese characters",
            typed({ "w", "wy", "wyy", "", "微", "微信", "微", "", "音", "音乐" }) },
        { "mixed pinyin and characters",
            typed({ "wei", "wei信", "wei", "yin", "yinh", "yinha", "yinhang" }) },
        { "Latin words and subsequences", typed({ "c", "co", "cod", "code", "vsc", "vs code", "v", "sfi" }) },
        { "other names and keywords",
            typed({ "n", "ne", "net", "netease", "m", "mu", "mus", "music", "sh", "shell" }) },
        { "white space", typed({ " ", "  w", "w ", "w x", "wx", " ", "" }) },
        { "no match, then one", typed({ "zz", "zzz", "z", "", "x", "xi", "xin" }) },
        { "a hidden app leaves while typing",
            concat({ typed({ "w", "we" }), { { Step::layout, "hide 微信" } }, typed({ "wei", "", "wx" }),
                { { Step::layout, "show" } }, typed({ "wxx", "wx", "" }) }) },
        { "an alias added between keys",
            concat(
                { typed({ "z", "zh" }), { { Step::aliases, "zhaohang" } }, typed({ "zha", "zhao", "zhaoh" }),
                    { { Step::aliases, "cmb" } }, typed({ "zhaoh", "c", "cm", "cmb" }) }) },
        { "folders open and closed around a search",
            concat({ { { Step::openFolder, "folder:f1" } }, typed({ "", "t", "te" }),
                { { Step::closeFolder, "" } }, typed({ "", "q" }), { { Step::openFolder, "folder:f2" } },
                typed({ "" }), { { Step::closeFolder, "" } } }) },
    };
    for (const auto& session : sessions) {
        SCOPED_TRACE(session.name);
        Session kept;
        TileSource source;
        // Holds a copy of each step's tiles, so later steps and invalidations cannot change what
        // is compared afterwards.
        std::vector<std::vector<Tile>> incremental;
        for (const Step& step : session.steps) {
            // The report has to come before the tiles of this step are requested, or the kept
            // lists would still describe the state before the change.
            if (kept.apply(step))
                source.invalidate();
            incremental.push_back(source.currentTiles(kept.state).get());
        }
        // Every session finds something somewhere, so the comparisons are not all of empty lists.
        EXPECT_TRUE(
            std::any_of(incremental.begin(), incremental.end(), [](const auto& t) { return !t.empty(); }));
        // A second session replays the steps from the beginning, because the first one already
        // stands at the end state. The result of apply() can be dropped here, since the pure
        // function keeps no lists to invalidate.
        Session fresh;
        for (std::size_t i = 0; i < session.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i) + " \"" + session.steps[i].text + "\"");
            fresh.apply(session.steps[i]);
            // The first run may have filled the cache. Without clearing it, a wrong cached ranking
            // could turn up on both sides and the comparison would still pass.
            SearchRank::clearCache();
            const std::vector<Tile> expected = TileList::currentTiles(fresh.state);
            EXPECT_EQ(incremental[i], expected);
        }
    }
}

TEST_F(TileSourceSearch, KeystrokesReuseTheLayoutsListsAndBackspaceReturnsTheFullGrid)
{
    Session session;
    TileSource source;
    const SharedTiles grid = source.currentTiles(session.state);
    EXPECT_EQ(grid.get(), TileList::currentTiles(session.state));
    // The comma operator makes both calls the loop body: each query is applied and its tiles
    // requested, so the source really passes through every step.
    for (const char* query : { "w", "we", "wei", "we", "微", "" })
        session.apply({ Step::query, query }), source.currentTiles(session.state);
    // Seven requests so far, one for the grid and six for the queries, share a single build.
    EXPECT_EQ(source.builds(), 1);
    // Back to the empty query: the kept list itself, not a new one.
    EXPECT_TRUE(source.currentTiles(session.state).isSameList(grid));

    // The same query asked again (a pass for a theme, an icon) gives the kept results.
    session.apply({ Step::query, "wei" });
    const SharedTiles results = source.currentTiles(session.state);
    EXPECT_TRUE(source.currentTiles(session.state).isSameList(results));
    // Other tie-breaks rank again.
    session.state.recents.loadPinned = [] { return std::vector<std::string> { "/apps/wework.app" }; };
    // No invalidate() here: the pins moved from the weather app to 企业微信, and the source must
    // notice that itself. Only the ranking runs again, so the build count below stays at 1.
    const SharedTiles reranked = source.currentTiles(session.state);
    EXPECT_FALSE(reranked.isSameList(results));
    EXPECT_EQ(reranked.get(), TileList::currentTiles(session.state));
    EXPECT_EQ(source.builds(), 1);
}

TEST_F(TileSourceSearch, AChangeTheOwnerReportsRebuildsTheLists)
{
    Session session;
    TileSource source;
    session.apply({ Step::query, "wei" });
    // An assertion, not an expectation, because front() on an empty list is undefined.
    ASSERT_FALSE(source.currentTiles(session.state).empty());
    EXPECT_EQ(source.currentTiles(session.state).front().title, "微信");

    // New names: kept lists still show the old ones until the owner says so.
    session.state.names = [](const std::string& path) { return "新" + TileList::fileStem(path); };
    source.invalidate();
    const SharedTiles renamed = source.currentTiles(session.state);
    EXPECT_EQ(renamed.get(), TileList::currentTiles(session.state));
    // The first request made build 1 and the request after invalidate() made build 2.
    EXPECT_EQ(source.builds(), 2);

    session.apply({ Step::query, "" });
    session.apply({ Step::layout, "hide 微信" });
    source.invalidate();
    EXPECT_EQ(source.currentTiles(session.state).get(), TileList::currentTiles(session.state));
    // WeChat stands only at the top level of the layout, so removing that node must also remove it
    // from the known apps.
    EXPECT_EQ(source.knownApps(session.state).count("/apps/wechat.app"), 0u);
    // Folder members are known apps too.
    EXPECT_EQ(source.knownApps(session.state).count("/apps/qqmusic.app"), 1u);
}

TEST(TileSourceLists, DamagedLayoutsAndRecentsMatchThePureFunctions)
{
    TileList::State state;
    // A path twice (a damaged layout): one tile in the results, as the pure function gives.
    state.nodes = { Node::app("/x/A.app"), Node::folder("f", "F", { "/x/A.app", "/x/B.app" }),
        Node::app("/x/C.app") };
    // Ignores the query and returns every place in reverse order, plus bad entries that must not
    // become tiles. With three names offered the result is { 6, 2, 1, 0, 2 }, which leaves places
    // 2, 1 and 0.
    state.search
        = [](const std::vector<TileList::NamedPath>& named, std::string_view, const std::vector<std::string>&,
              const std::vector<std::string>&, const JsonLists::Counts&) {
              std::vector<std::size_t> out { named.size() + 3 }; // outside the list: no tile
              // Testing before the decrement lets the unsigned index reach 0 without wrapping
              // around.
              for (std::size_t i = named.size(); i-- > 0;)
                  out.push_back(i);
              out.push_back(named.size() - 1); // twice: one tile
              return out;
          };
    // /x/gone.app is in no node, so the display function below must skip it without using up the
    // limit: a limit of 2 gives B and C.
    std::vector<std::string> recents { "/x/B.app", "/x/gone.app", "/x/C.app", "/x/A.app" };
    state.recents.display = [&recents](const std::unordered_set<std::string>& known, long limit) {
        std::vector<std::string> out;
        for (const auto& path : recents)
            if (known.count(path) && static_cast<long>(out.size()) < limit)
                out.push_back(path);
        return out;
    };
    TileSource source;
    // The empty query comes first and last, so the plain grid is also checked after searches have
    // run on the same source.
    for (const char* query : { "", "a", "ab", "" }) {
        state.query = query;
        EXPECT_EQ(source.currentTiles(state).get(), TileList::currentTiles(state)) << query;
    }
    // Covers rows narrower and wider than the three known recents, with 0 meaning no limit besides
    // the row: 2 columns and at most 3 gives 2 tiles, 7 columns and at most 1 gives 1.
    for (int columns : { 1, 2, 7 })
        for (long most : { 0L, 1L, 3L })
            EXPECT_EQ(source.recentTiles(state, columns, true, most),
                TileList::recentTiles(state, columns, true, most));
    // With the pins and recents at hand, only those are looked up in the layout.
    state.recents.load = [&recents] { return recents; };
    // One pin is in the layout and one is not, so the lookup of a single path is tested for both
    // outcomes.
    state.recents.loadPinned = [] { return std::vector<std::string> { "/x/C.app", "/x/unknown.app" }; };
    for (int columns : { 1, 2, 7 })
        for (long most : { 0L, 1L, 3L })
            EXPECT_EQ(source.recentTiles(state, columns, true, most),
                TileList::recentTiles(state, columns, true, most));
    EXPECT_TRUE(source.recentTiles(state, 7, false, 0).empty());
    // The second path is not in the layout, so the source must treat unknown previews just as the
    // pure function does.
    const std::vector<std::string> preview { "/x/C.app", "/x/elsewhere.app" };
    EXPECT_EQ(
        source.recentTiles(state, 7, true, 0, preview), TileList::recentTiles(state, 7, true, 0, preview));
    state.search = nullptr;
    // Reports the removed search function before the query is set, so results ranked with the old
    // function cannot be given again.
    source.invalidate();
    state.query = "a";
    EXPECT_TRUE(source.currentTiles(state).empty());
}
