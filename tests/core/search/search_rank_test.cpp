/*
 * Exercises the app search from single matches up to whole result lists. A name and a query give a
 * match tier; filter orders the matches by tier, then by pinned, launch count and recency, then by
 * collation of the names, and at last by list order. Names are prepared once and kept in a cache
 * shared by all searches, so many tests compare a warm cache with an emptied one, or change the
 * list, the locale or the thread in between.
 */
#include "core/search/search_rank.h"

#include "core/search/search_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <tuple>

using namespace veyra;
using SearchRank::MatchTier;

namespace {

using veyra::testing::apps;
using veyra::testing::paths;
using veyra::testing::search;

// Fixes the locale, since folding and collation depend on it. The base class sets LC_ALL and
// empties the cache before each test, so entry counts start from zero.
class SearchRankTest : public veyra::testing::SearchTest {
protected:
    SearchRankTest()
        : SearchTest("en_US.UTF-8")
    {
    }
};

TEST_F(SearchRankTest, Tiers)
{
    struct Case {
        const char* name;
        const char* query;
        std::optional<MatchTier> tier;
    };
    // The same letters can land in different tiers: for 微信, "wei xin" matches with its syllables
    // spaced, "weixin" as words run together, "wx" as initials and "wiin" only as letters in
    // order. "xw" has the initials reversed and finds nothing. Accents that fold away, as in Café,
    // still give a name prefix, while Łódź is reached by its Latin spelling and ranks lower.
    const Case cases[] = {
        { "Safari", "saf", MatchTier::namePrefix },
        { "Safari", "SAF", MatchTier::namePrefix },
        { "Visual Studio Code", "code", MatchTier::wordPrefix },
        { "Visual Studio Code", "studio c", MatchTier::wordPrefix },
        { "FaceTime", "time", MatchTier::wordPrefix },
        { "Office365", "365", MatchTier::wordPrefix },
        { "QQ音乐", "音乐", MatchTier::wordPrefix },
        { "Photo Booth", "oto", MatchTier::containsOrLatinPrefix },
        { "网易云音乐", "音乐", MatchTier::containsOrLatinPrefix },
        { "微信", "wei", MatchTier::containsOrLatinPrefix },
        { "微信", "wei xin", MatchTier::containsOrLatinPrefix },
        { "微信", "xin", MatchTier::latinContains },
        { "网易云音乐", "yun yin", MatchTier::latinContains },
        { "微信", "weixin", MatchTier::latinWords },
        { "微信", "WeiX", MatchTier::latinWords },
        { "网易云音乐", "wangyi", MatchTier::latinWords },
        { "网易云音乐", "yunyinle", MatchTier::latinWords },
        { "Visual Studio Code", "studioco", MatchTier::latinWords },
        { "微信", "wx", MatchTier::latinInitials },
        { "网易云音乐", "wyy", MatchTier::latinInitials },
        { "网易云音乐", "wangyy", MatchTier::latinInitials },
        { "Visual Studio Code", "vsc", MatchTier::latinInitials },
        { "Visual Studio Code", "vs code", MatchTier::latinInitials },
        { "Visual Studio Code", "vscode", MatchTier::latinInitials },
        { "微信WeChat", "xwc", MatchTier::latinInitials },
        { "Safari", "sfr", MatchTier::subsequence },
        { "网易云音乐", "网音", MatchTier::subsequence },
        { "微信", "wiin", MatchTier::subsequence },
        { "Safari", "safx", std::nullopt },
        { "Safari", "irafas", std::nullopt },
        { "微信", "xw", std::nullopt },
        { "Café Ünïcode", "cafe", MatchTier::namePrefix },
        { "Cafe Unicode", "CAFÉ", MatchTier::namePrefix },
        { "Ærø Tools", "aero", MatchTier::containsOrLatinPrefix },
        { "Łódź Maps", "lodz", MatchTier::containsOrLatinPrefix },
        { "Москва Метро", "moskva", MatchTier::containsOrLatinPrefix },
        { "Москва Метро", "mm", MatchTier::latinInitials },
        { "Visual 代码", "visual 代码", MatchTier::namePrefix },
        { "Visual 代码", "代码", MatchTier::wordPrefix },
        { "Visual 代码", "visual dai", MatchTier::containsOrLatinPrefix },
        { "Visual 代码", "vdm", MatchTier::latinInitials },
        { "Safari", "  saf\n", MatchTier::namePrefix },
        { "Safari", " \t\n", std::nullopt },
        { "Safari", "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchRank::tier(c.name, c.query), c.tier) << c.name << " / " << c.query;
}

TEST_F(SearchRankTest, EmptyQueriesMatchNothing)
{
    const auto named = apps({ "Safari", "Mail" });
    EXPECT_TRUE(search(named, "").empty());
    // The ideographic space U+3000 counts as white space too, so this query is empty once trimmed.
    EXPECT_TRUE(search(named, " \n\t\u3000").empty());
    EXPECT_TRUE(search(named, "\xcc\x81").empty()); // a lone combining accent folds to nothing
}

TEST_F(SearchRankTest, OrdersByTierThenName)
{
    // Three names begin with the query regardless of case, one has it at the start of a later
    // word, and Decoder and Xcode merely contain it. Within a tier the names collate, so "Code
    // Sign" comes before "Codex".
    const auto named = apps({ "Xcode", "Visual Studio Code", "Codex", "Decoder", "Code Sign", "cOdE" });
    EXPECT_EQ(search(named, "code"),
        paths({ "cOdE", "Code Sign", "Codex", "Visual Studio Code", "Decoder", "Xcode" }));
}

TEST_F(SearchRankTest, FindsChineseNamesByPinyin)
{
    const auto named = apps({ "微信", "网易云音乐", "WeChat Helper", "Wyyerd", "爱奇艺" });
    EXPECT_EQ(search(named, "wx"), paths({ "微信" }));
    EXPECT_EQ(search(named, "weixin"), paths({ "微信" }));
    EXPECT_EQ(search(named, "wei xin"), paths({ "微信" }));
    // Wyyerd begins with the typed letters, which beats 网易云音乐, matched by the initials of wang, yi
    // and yun.
    EXPECT_EQ(search(named, "wyy"), paths({ "Wyyerd", "网易云音乐" }));
    EXPECT_EQ(search(named, "wangyi"), paths({ "网易云音乐" }));
    EXPECT_EQ(search(named, "aiqiyi"), paths({ "爱奇艺" }));
    EXPECT_EQ(search(named, "微"), paths({ "微信" }));
}

TEST_F(SearchRankTest, TieBreaksPinnedThenCountsThenRecency)
{
    const auto named = apps({ "Alpha", "Beta", "Gamma", "Delta", "Epsilon" });
    const auto recent = paths({ "Epsilon", "Delta", "Beta" });
    const auto pinned = paths({ "Gamma" });
    // The ranking inputs disagree with the alphabet on purpose: Gamma is pinned but never
    // launched, Delta has 9 launches to Beta's 5, and Epsilon is the most recent without any
    // count.
    JsonLists::Counts counts;
    counts[paths({ "Beta" })[0]] = 5;
    counts[paths({ "Delta" })[0]] = 9;
    counts[paths({ "Alpha" })[0]] = -4; // counts as never launched
    // Every name holds an "a": all in the subsequence tier or better.
    const auto result = SearchRank::filter(named, "a", recent, pinned, counts);
    // "Alpha" is the only prefix match; the others contain "a".
    EXPECT_EQ(result, paths({ "Alpha", "Gamma", "Delta", "Beta" }));

    const auto all = SearchRank::filter(named, "l", recent, pinned, counts);
    // Alpha, Delta, Epsilon contain "l"; Delta has launches, Epsilon is recent, Alpha neither.
    EXPECT_EQ(all, paths({ "Delta", "Epsilon", "Alpha" }));
}

TEST_F(SearchRankTest, EqualNamesKeepTheListOrder)
{
    // The names differ only in case and so tie on everything. The paths are out of alphabetical
    // order to show that ties keep the list's order and are not sorted by path.
    std::vector<SearchRank::NamedPath> named { { "/b/Mail.app", "Mail" }, { "/a/Mail.app", "MAIL" },
        { "/c/Mail.app", "Mail" } };
    EXPECT_EQ(
        search(named, "mail"), (std::vector<std::string> { "/b/Mail.app", "/a/Mail.app", "/c/Mail.app" }));
}

TEST_F(SearchRankTest, NumbersCollateByValue)
{
    // Compared as plain text, "App 10" and "App 100" would both come before "App 9".
    const auto named = apps({ "App 10", "App 9", "App 100" });
    EXPECT_EQ(search(named, "app"), paths({ "App 9", "App 10", "App 100" }));
}

TEST_F(SearchRankTest, RepeatedAndChangingListsGiveFreshResults)
{
    auto named = apps({ "Safari", "Mail", "Maps" });
    EXPECT_EQ(search(named, "ma"), paths({ "Mail", "Maps" }));
    EXPECT_EQ(search(named, "ma"), paths({ "Mail", "Maps" }));
    // The list keeps its length and its query while one name changes, so results remembered by
    // either of these alone would be stale.
    named[0] = { "/apps/Mastodon.app", "Mastodon" };
    EXPECT_EQ(search(named, "ma"), paths({ "Mail", "Maps", "Mastodon" }));
    named.pop_back();
    EXPECT_EQ(search(named, "ma"), paths({ "Mail", "Mastodon" }));
    // Safari, Mail, Maps and Mastodon: each distinct name counts once, however often it was
    // searched, and names that left the list are still held.
    EXPECT_EQ(SearchRank::cacheStats().entries, 4u);
}

// Each sequence is typed once into one engine, which narrows from the last results while a query
// extends the last one, and once afresh with the cache emptied before every query.
TEST_F(SearchRankTest, TypingOnGivesWhatAFreshSearchGives)
{
    // The names mix scripts, traditional and simplified forms, full-width letters and accents,
    // because narrowing must keep every name that a longer query could still match in another way.
    const auto named = apps({ "微信", "企业微信", "網易雲音樂", "网易云音乐", "QQ音乐", "招商银行", "绿洲",
        "Visual Studio Code", "Safari", "Café Noir", "Łódź Maps", "Weather", "WeChat Work", "App 10", "App 9",
        "Ｗｅｉｘｉｎ Lite", "Music Player", "音乐", "Editor", "Terminal", "长沙地铁", "重庆 Metro",
        "a very long name made of many words to go past the limit of the abbreviation lattice here" });
    // The keys must equal the paths that apps() builds, or these names would belong to no app in
    // the list.
    auto others = std::make_shared<SearchRank::OtherNames>();
    (*others)["/apps/网易云音乐.app"] = { { SearchRank::NameKind::otherName, "NetEase Cloud Music" } };
    (*others)["/apps/Terminal.app"]
        = { { SearchRank::NameKind::keyword, "shell" }, { SearchRank::NameKind::command, "xterm" } };
    (*others)["/apps/招商银行.app"] = { { SearchRank::NameKind::alias, "cmb" } };
    const std::vector<std::string> recent { "/apps/Weather.app" };
    const std::vector<std::string> pinned { "/apps/企业微信.app" };
    const JsonLists::Counts counts { { "/apps/Safari.app", 4 } };
    // Besides typing on, the sequences delete letters, jump to unrelated queries and switch
    // between Latin and Han. After "weixin" comes "weixi", whose matches may be more than those
    // kept for the longer query, and "yinyue" is followed by "yinh", which does not extend it.
    const std::vector<std::vector<std::string>> sequences = {
        { "w", "we", "wei", "weix", "weixi", "weixin", "weixi", "wei", "w", "" },
        { "wei", "wei信", "wei", "微", "微信", "微" },
        { "ｗ", "ｗｅ", "ｗｅｉ", "wei", "網", "網易", "網易雲" },
        { "y", "yi", "yin", "yiny", "yinyu", "yinyue", "yinh", "yinha", "yinhang" },
        { "c", "ca", "caf", "café", "cafe", "cafe ", "cafe n", "cafe no" },
        { "l", "lo", "lod", "lodz", "lv", "lu", "luz", "lvzhou" },
        { "v", "vs", "vsc", "vs c", "vs co", "vscode", "s", "sh", "she", "shell", "x", "xt", "xterm" },
        { "c", "cm", "cmb", "z", "zs", "zsy", "zsyh" },
        { "app", "app ", "app 1", "app 10", "app 9" },
        { "  ", " w", " we ", "w e", "w ex" },
        { "a", "a very long name made of many words to go past the limit of the abbreviation",
            "a very long name made of many words to go past the limit of the abbreviation lattice",
            "avlnmomwtgptlotal" },
        { "zz", "zzz", "z", "zh", "zhong", "chongq", "chongqing" },
    };
    for (const auto& sequence : sequences) {
        // The whole sequence is typed before any fresh search is made. Emptying the cache between
        // two keystrokes would disturb the very state under test.
        std::vector<std::vector<std::string>> kept;
        for (const auto& query : sequence)
            kept.push_back(SearchRank::filter(named, query, recent, pinned, counts, others));
        for (std::size_t i = 0; i < sequence.size(); ++i) {
            SearchRank::clearCache();
            EXPECT_EQ(kept[i], SearchRank::filter(named, sequence[i], recent, pinned, counts, others))
                << "after typing \"" << sequence[i] << "\"";
        }
    }
}

// A list long enough to be scanned in slices on several threads gives what each name's own match
// says, in grade order and then in list order (the names collate by their leading numbers).
TEST_F(SearchRankTest, ALongListScannedInSlicesKeepsTheOrderOfOneScan)
{
    const char* const words[] = { "safari", "微信", "Studio Code", "网易云音乐", "Weather", "招商银行" };
    std::vector<SearchRank::NamedPath> named;
    // As many as the cache test below, which expects the cache sized for this count at most.
    for (int i = 0; i < 20000; ++i) {
        // Five digits and the closing null fit in eight bytes. Padding with zeros makes the
        // collation order equal the list order: index 7 becomes "00007 微信".
        char number[8];
        std::snprintf(number, sizeof number, "%05d", i);
        const std::string name = std::string(number) + " " + words[i % 6];
        named.push_back({ "/apps/" + std::to_string(i), name });
    }
    // Typed on, so the second and third queries scan the first one's matches in slices too.
    for (const char* query : { "0", "00", "001", "w", "wx", "s", "sc", "yy", "0 s" }) {
        // Holds a grade and a list index for each match. Tuples compare field by field and false
        // sorts before true, so within a tier a usual reading beats a rare one, and then an
        // earlier word beats a later one.
        std::vector<std::pair<std::tuple<int, bool, bool>, std::size_t>> expected;
        for (std::size_t i = 0; i < named.size(); ++i)
            if (const auto m = SearchRank::match(named[i].second, query))
                expected.push_back({ { static_cast<int>(m->tier), m->rareReading, m->laterWord }, i });
        // The sort has to be stable: it compares grades alone, and equal grades must stay in list
        // order.
        std::stable_sort(
            expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // This local hides the paths() helper within the loop body.
        std::vector<std::string> paths;
        for (const auto& [grade, i] : expected)
            paths.push_back(named[i].first);
        EXPECT_EQ(search(named, query), paths) << query;
        // Without this, a query that matched nothing on either side would pass and prove nothing.
        EXPECT_FALSE(paths.empty()) << query;
    }
}

TEST_F(SearchRankTest, CollationOrderHoldsAsTheCacheGrows)
{
    // Delta and Beta enter the cache first and Gamma next, so the longer list below mixes cached
    // names with new ones. Their order must be right across both groups, not just within each.
    EXPECT_EQ(search(apps({ "Delta", "Beta" }), "t"), paths({ "Beta", "Delta" }));
    EXPECT_EQ(SearchRank::tier("Gamma", "g"), MatchTier::namePrefix); // cached between the lists
    const auto named = apps({ "Echo", "Delta", "Alpha", "Gamma", "Beta", "Charlie" });
    // All but Charlie and Echo hold an "a" after their first letter: one tier, in collation order.
    EXPECT_EQ(search(named, "a"), paths({ "Alpha", "Beta", "Charlie", "Delta", "Gamma" }));
    EXPECT_EQ(search(named, "e"), paths({ "Echo", "Beta", "Charlie", "Delta" }));
}

TEST_F(SearchRankTest, CacheHoldsAWholeLargeIndexAndStaysBounded)
{
    std::vector<std::string> names;
    for (int i = 0; i < 20000; ++i)
        names.push_back("App " + std::to_string(i));
    SearchRank::warm(names);
    // Every name of the index stays cached, so the first keystroke builds nothing.
    EXPECT_EQ(SearchRank::cacheStats().entries, 20000u);
    // Ever new names of the same count never grow it past twice the longest list.
    for (int round = 1; round <= 4; ++round) {
        // Each round brings 20000 names not seen before, 80000 over the four rounds. The upper
        // bound shows that old entries are dropped, the lower one that the current list stays
        // whole.
        std::vector<std::string> renamed;
        for (int i = 0; i < 20000; ++i)
            renamed.push_back("Renamed " + std::to_string(round) + " " + std::to_string(i));
        SearchRank::warm(renamed);
        EXPECT_LE(SearchRank::cacheStats().entries, 40000u);
        EXPECT_GE(SearchRank::cacheStats().entries, 20000u);
    }
    SearchRank::warm(names);
    // A large list is searched as a whole.
    std::vector<SearchRank::NamedPath> named;
    for (const auto& name : names)
        named.push_back({ "/apps/" + name, name });
    EXPECT_EQ(search(named, "app 19999"), (std::vector<std::string> { "/apps/App 19999" }));
    // Eleven names begin with this: App 1999 itself and App 19990 to 19999, at indexes 0 to 10. A
    // size above 11 therefore means that looser matches follow them.
    const auto found = search(named, "app 1999");
    // The prefix matches first, in numeric order; then the subsequence matches (App 10999...).
    ASSERT_GT(found.size(), 11u);
    EXPECT_EQ(found[0], "/apps/App 1999");
    EXPECT_EQ(found[1], "/apps/App 19990");
    EXPECT_EQ(found[10], "/apps/App 19999");
}

TEST_F(SearchRankTest, LocaleChangeRebuildsTheCache)
{
    const auto named = apps({ "Işık", "Ilık" });
    EXPECT_EQ(search(named, "is"), paths({ "Işık" }));
    // The cache is not emptied by hand here, so the search itself must notice the new locale and
    // fold the same names again. TearDown unsets LC_ALL, which keeps Turkish out of the next test.
    setenv("LC_ALL", "tr_TR.UTF-8", 1);
    // Turkish folds I to dotless ı, so "is" no longer begins either name.
    EXPECT_EQ(search(named, "ıs"), paths({ "Işık" }));
    EXPECT_EQ(search(named, "il"), paths({}));
    EXPECT_EQ(search(named, "ıl"), paths({ "Ilık" }));
}

TEST_F(SearchRankTest, HostileInputDoesNotCrash)
{
    // An empty name, bytes that are not UTF-8, a word of 70000 letters, and 200 real null bytes,
    // which the length given to the string constructor preserves.
    std::vector<SearchRank::NamedPath> named { { "/x/1.app", "" }, { "/x/2.app", "\xff\xfe\xfd" },
        { "/x/3.app", std::string(70000, 'a') + " b" }, { "/x/4.app", std::string(200, '\0') } };
    // Builds "w0 w1 ... w299 ", a name with 300 words that all share one initial.
    std::string manyWords;
    for (int i = 0; i < 300; ++i)
        manyWords += "w" + std::to_string(i) + " ";
    named.push_back({ "/x/5.app", manyWords });
    EXPECT_NO_THROW(search(named, "a"));
    EXPECT_NO_THROW(search(named, "\xff"));
    // A hundred w's can be laid over 300 equal initials in an enormous number of ways, so a
    // matcher that tried each one would not finish.
    EXPECT_NO_THROW(search(named, std::string(100, 'w')));
    EXPECT_EQ(search(named, "ab"), (std::vector<std::string> { "/x/3.app" }));
    // The query runs across the space between two neighbouring words, "w1 w2".
    EXPECT_EQ(search(named, "w1w2"), (std::vector<std::string> { "/x/5.app" }));
}

TEST_F(SearchRankTest, WarmFromAnotherThreadWhileFiltering)
{
    std::vector<std::string> names;
    std::vector<SearchRank::NamedPath> named;
    for (int i = 0; i < 300; ++i) {
        // Every third name is Chinese, so 27 is 工具 27 while 217, not a multiple of 3, is "Tool
        // 217" and cannot match "gongju".
        names.push_back((i % 3 ? "Tool " : "工具 ") + std::to_string(i));
        named.push_back({ "/apps/" + std::to_string(i), names.back() });
    }
    // The thread reads names by reference, so the vector must stay unchanged and alive until the
    // join. The searches use the separate list named.
    std::thread warmer([&] { SearchRank::warm(names); });
    for (int i = 0; i < 20; ++i) {
        // The result must be the same in each of the 20 passes, however much the other thread has
        // cached by then. EXPECT rather than ASSERT matters here: returning before the join would
        // destroy a running thread object and end the program.
        const auto found = search(named, "gongju 27");
        // Spelled out: 工具 27 and 工具 270... 279; then as a subsequence 工具 207, 237, 267, 297.
        EXPECT_EQ(found,
            (std::vector<std::string> { "/apps/27", "/apps/270", "/apps/273", "/apps/276", "/apps/279",
                "/apps/207", "/apps/237", "/apps/267", "/apps/297" }));
    }
    warmer.join();
    // Checked after the join, when warming is complete. The byte count must exceed 19200, which is
    // 64 for each of the 300 names.
    EXPECT_GE(SearchRank::cacheStats().entries, 300u);
    EXPECT_GT(SearchRank::cacheStats().bytes, 300u * 64);
}

} // namespace
