// Chinese names as people type them: word readings, every reading of a character, initials, "v" for
// ü, full-width and traditional queries, half-converted queries, and the order among them.

#include "core/search/search_rank.h"

#include "core/search/search_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace veyra;
using SearchRank::Match;
using SearchRank::MatchTier;

namespace {

using veyra::testing::apps;
using veyra::testing::paths;
using veyra::testing::search;

// The fixture hands the base class the locale name zh_CN.UTF-8, so the readings below are checked
// as for a Chinese user. The tests that call expectMatches compare bare names and queries; the
// later ones search a list of apps and check the order of what comes back.
class SearchReadingsTest : public veyra::testing::SearchTest {
protected:
    SearchReadingsTest()
        : SearchTest("zh_CN.UTF-8")
    {
    }
};

// One row of a table: the match that the query must give for the name, or nullopt where the two
// must not match.
struct Case {
    const char* name;
    const char* query;
    std::optional<Match> match;
};

// The whole optional is compared, so a right tier with a wrong flag fails too. EXPECT lets the
// remaining rows run after a failure, and the message names the pair that broke.
void expectMatches(const std::vector<Case>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(SearchRank::match(c.name, c.query), c.match) << c.name << " / " << c.query;
}

// Of the two flags after the tier, the first marks a match that needs a seldom used reading and
// the second one that starts at a later word of the name. Where they are left out, both count as
// false.
constexpr Match words { MatchTier::latinWords };
constexpr Match initials { MatchTier::latinInitials };
constexpr Match laterWords { MatchTier::latinWords, false, true };
constexpr Match laterInitials { MatchTier::latinInitials, false, true };
constexpr Match rareWords { MatchTier::latinWords, true, false };
constexpr Match rareInitials { MatchTier::latinInitials, true, false };

TEST_F(SearchReadingsTest, WordsReadAsWords)
{
    // A query that runs to whole syllables gives latinWords, and one that uses first letters gives
    // latinInitials. The last row mixes them: yingxiong spells out two characters, l and m stand
    // for the other two, and the result is initials. A typed space can change the tier: yinyue
    // reads as words, while yin yue gives containsOrLatinPrefix.
    expectMatches({
        // Maps
        { "地图", "ditu", words },
        { "地图", "dt", initials },
        { "百度地图", "bddt", initials },
        { "高德地图", "gaode", words },
        { "百度地图", "ditu", laterWords },
        // Music
        { "音乐", "yinyue", words },
        { "音乐", "yin yue", Match { MatchTier::containsOrLatinPrefix } },
        { "音乐", "yy", initials },
        { "网易云音乐", "yinyue", laterWords },
        { "QQ音乐", "qqyy", initials },
        { "QQ音乐", "qq yinyue", words },
        // Banks
        { "银行", "yinhang", words },
        { "招商银行", "zsyh", initials },
        { "招商银行", "yinhang", laterWords },
        { "中国银行", "zgyh", initials },
        { "建设银行", "jsyh", initials },
        // Places
        { "长沙地铁", "changsha", words },
        { "长沙地铁", "csdt", initials },
        { "重庆", "chongqing", words },
        { "厦门航空", "xiamen", words },
        { "厦门航空", "xmhk", initials },
        // Games
        { "王者荣耀", "wzry", initials },
        { "和平精英", "hpjy", initials },
        { "英雄联盟", "yingxionglm", initials },
    });
}

TEST_F(SearchReadingsTest, AnyReadingOfACharacterFits)
{
    // 乐 is yue in 音乐 but le elsewhere, and 行 is hang in 银行 but xing elsewhere, and both readings
    // give the same match. The reading heng for 行 still matches, but sets the rare flag, even when
    // only he of it has been typed.
    expectMatches({
        // The character's own common readings count as much as the word's.
        { "音乐", "yinle", words }, { "银行", "yinxing", words }, { "长沙", "zhangsha", words },
        { "行", "hang", words },
        // A reading seldom used at all ranks lower.
        { "银行", "yinheng", rareWords }, { "银行", "yinhe", rareWords }, // the last word cut short
    });
}

TEST_F(SearchReadingsTest, VStandsForUmlautU)
{
    // The syllable lü cannot be typed on a plain keyboard, so lv and lu must both reach 绿 with the
    // same rank. The typed space again moves lv zhou to the other tier.
    expectMatches({
        { "绿洲", "lvzhou", words },
        { "绿洲", "luzhou", words },
        { "绿洲", "lz", initials },
        { "女神", "nvshen", words },
        { "女神", "nushen", words },
        { "绿洲", "lv zhou", Match { MatchTier::containsOrLatinPrefix } },
    });
}

TEST_F(SearchReadingsTest, FullWidthTraditionalAndMixedQueries)
{
    // A half-converted query keeps the tier that its letters earn. In 微x the x is the last
    // syllable cut short, so it still reads as words. In w易y the w stands for all of 网 with more
    // to follow, so the match is one of initials. A query wholly in Han characters matches the
    // name itself and gives namePrefix, whichever script either side uses.
    expectMatches({
        { "微信", "ｗｅｉｘｉｎ", words },
        { "微信", "ＷＸ", initials },
        { "网易云音乐", "網易雲", Match { MatchTier::namePrefix } },
        { "網易雲音樂", "网易云", Match { MatchTier::namePrefix } },
        { "網易雲音樂", "wangyiyun", words },
        { "網易雲音樂", "yinyue", laterWords },
        { "微信", "wei信", words },
        { "微信", "微x", words },
        { "微信", "微xin", words },
        { "网易云音乐", "网易yun", words },
        { "网易云音乐", "w易y", initials },
        { "QQ音乐", "qq音yue", words },
        { "微信", "ｗｅｉ信", words },
    });
}

TEST_F(SearchReadingsTest, FalseFriendsDoNotMatch)
{
    // Near misses. All the letters must be used up: weixing leaves a g after weixin, and nvsheng
    // leaves one after nvshen. Syllables must come in the order of the name, which rules out
    // xinwei, and 信w fails because 微信 has no character after 信.
    expectMatches({
        { "微信", "weixing", std::nullopt },
        { "地图", "ditie", std::nullopt },
        { "音乐", "yinyuan", std::nullopt },
        { "微信", "xinwei", std::nullopt },
        { "微信", "信w", std::nullopt },
        { "银行", "yinghang", std::nullopt },
        { "女神", "nvsheng", std::nullopt },
    });
}

TEST_F(SearchReadingsTest, FirstWordBeforeLaterWord)
{
    // 企业微信 is listed first but must come last, since 微信 is a later word there. This shows that the
    // rank decides and not the order of the list.
    const auto named = apps({ "企业微信", "微信", "微信读书" });
    EXPECT_EQ(search(named, "weixin"), paths({ "微信", "微信读书", "企业微信" }));
    EXPECT_EQ(search(named, "wx"), paths({ "微信", "微信读书", "企业微信" }));
    const auto music = apps({ "网易云音乐", "QQ音乐", "音乐" });
    // All three names match, but only the first place is checked, so the order of the two
    // later-word matches is left open. The size is asserted first because front() on an empty
    // vector is undefined.
    const auto found = search(music, "yinyue");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found.front(), paths({ "音乐" }).front());
}

TEST_F(SearchReadingsTest, CommonReadingsBeforeRareOnes)
{
    // 银衡 reads "yin heng" with common readings; 银行 only with a reading 行 seldom has.
    const auto named = apps({ "银行", "银衡" });
    // The better match is listed second on purpose, so the list's own order cannot give this
    // result.
    EXPECT_EQ(search(named, "yinheng"), paths({ "银衡", "银行" }));
    // 衡 has no reading hang, so 银衡 drops out altogether and does not merely rank lower.
    EXPECT_EQ(search(named, "yinhang"), paths({ "银行" }));
}

TEST_F(SearchReadingsTest, PolyphonesFindTheirApps)
{
    // One list serves all the queries and each result is compared in full, so a reading that
    // wrongly pulls in another app fails as surely as one that finds nothing.
    const auto named = apps({ "地图", "音乐", "银行", "长沙公交", "重庆银行", "微信", "乐视视频" });
    EXPECT_EQ(search(named, "ditu"), paths({ "地图" }));
    EXPECT_EQ(search(named, "yinyue"), paths({ "音乐" }));
    // Both names hold 银行. The one that starts with it comes first, and 重庆银行 follows as a
    // later-word match.
    EXPECT_EQ(search(named, "yinhang"), paths({ "银行", "重庆银行" }));
    // 重 counts here with its reading chong, which gives the c of cqyh.
    EXPECT_EQ(search(named, "cqyh"), paths({ "重庆银行" }));
    EXPECT_EQ(search(named, "changsha"), paths({ "长沙公交" }));
    EXPECT_EQ(search(named, "leshi"), paths({ "乐视视频" }));
}

TEST_F(SearchReadingsTest, HostileHanInputDoesNotCrash)
{
    // At three bytes a character, this name has 60000 characters in 180000 bytes. The one built
    // after it has 4000 characters in 24000 bytes.
    std::string longHan;
    for (int i = 0; i < 30000; ++i)
        longHan += "银行";
    std::string someHan;
    for (int i = 0; i < 2000; ++i)
        someHan += "银行";
    // Besides the two long names there is a stray byte between two characters, a zero byte, and a
    // character cut off after two of its three bytes. The explicit length 7 (3 + 1 + 3) is needed
    // because a string built from the bare literal would end at the zero byte.
    std::vector<SearchRank::NamedPath> named { { "/x/1.app", longHan }, { "/x/2.app", "银\xff行" },
        { "/x/3.app", std::string("银\0行", 7) }, { "/x/4.app", "\xe9\x93" }, { "/x/5.app", someHan } };
    EXPECT_NO_THROW(search(named, "yinhang"));
    EXPECT_NO_THROW(search(named, "银\xffx"));
    EXPECT_NO_THROW(search(named, std::string(80, 'y')));
    // The query runs over two repeats of 银行, so the short broken names cannot satisfy it. The name
    // with 4000 characters must still be read by sound and come first.
    const auto found = search(named, "yinhangyinhang");
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), "/x/5.app");
    // The first and last names repeat the same text, yet just one of them may match this mixed
    // query. The count is checked, not which one it is.
    EXPECT_EQ(search(named, "yinhang银").size(), 1u);
}

} // namespace
