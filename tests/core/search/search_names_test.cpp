// Every name an app has: its shown name first, then its aliases, untranslated name, generic names,
// keywords and command, each below the same kind of match on a shown name.

#include "core/discovery/indexed_app.h"
#include "core/search/search_names.h"
#include "core/search/search_rank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace veyra;
using SearchRank::NameKind;

namespace {

class SearchNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("LC_ALL", "zh_CN.UTF-8", 1);
        SearchRank::clearCache();
    }
    void TearDown() override { unsetenv("LC_ALL"); }
};

IndexedApp app(const std::string& name, std::vector<SearchRank::OtherName> others = {})
{
    IndexedApp a("/apps/" + name + ".desktop", name);
    a.otherNames = std::move(others);
    return a;
}

std::string pathOf(const std::string& name)
{
    return "/apps/" + name + ".desktop";
}

struct Library {
    std::vector<IndexedApp> apps;
    SearchRank::AliasWords aliases;

    std::vector<std::string> search(std::string_view query) const
    {
        std::vector<SearchRank::NamedPath> named;
        for (const auto& a : apps)
            named.push_back({ a.path, a.name });
        return SearchRank::filter(named, query, {}, {}, {}, SearchRank::otherNamesOf(apps, aliases));
    }
};

std::vector<std::string> paths(std::initializer_list<const char*> names)
{
    std::vector<std::string> out;
    for (const char* name : names)
        out.push_back(pathOf(name));
    return out;
}

Library desktop()
{
    Library lib;
    lib.apps = {
        app("设置",
            { { NameKind::otherName, "Settings" }, { NameKind::keyword, "偏好" },
                { NameKind::keyword, "Preferences" }, { NameKind::command, "gnome-control-center" } }),
        app("终端",
            { { NameKind::otherName, "Terminal" }, { NameKind::genericName, "终端模拟器" },
                { NameKind::genericName, "Terminal Emulator" }, { NameKind::keyword, "shell" },
                { NameKind::keyword, "命令行" }, { NameKind::command, "gnome-terminal" } }),
        app("文本编辑器",
            { { NameKind::otherName, "Text Editor" }, { NameKind::keyword, "记事本" },
                { NameKind::command, "gedit" } }),
        app("Rhythmbox",
            { { NameKind::genericName, "音乐播放器" }, { NameKind::keyword, "音乐" },
                { NameKind::keyword, "Audio" } }),
        app("音乐"),
        app("Setup Tool"),
        app("企业微信"),
        app("微信"),
        app("Terminus Font Viewer"),
    };
    return lib;
}

TEST_F(SearchNamesTest, EveryNameFindsTheApp)
{
    const Library lib = desktop();
    EXPECT_EQ(lib.search("settings"), paths({ "设置" }));
    EXPECT_EQ(lib.search("gedit"), paths({ "文本编辑器" }));
    EXPECT_EQ(lib.search("shell"), paths({ "终端" }));
    EXPECT_EQ(lib.search("mingling"), paths({ "终端" })); // a localized keyword, by its pinyin
    EXPECT_EQ(lib.search("jishiben"), paths({ "文本编辑器" }));
    EXPECT_EQ(lib.search("pianhao"), paths({ "设置" }));
    EXPECT_EQ(lib.search("text editor"), paths({ "文本编辑器" }));
}

TEST_F(SearchNamesTest, OtherNamesRankBelowTheSameMatchOnAShownName)
{
    const Library lib = desktop();
    // "Setup Tool" begins with "set" as shown; 设置 only through its untranslated name.
    EXPECT_EQ(lib.search("set"), paths({ "Setup Tool", "设置" }));
    // Terminus begins with "termin" as shown; 终端's untranslated name also begins with it.
    EXPECT_EQ(lib.search("termin"), paths({ "Terminus Font Viewer", "终端" }));
    // 音乐 is spelled by its shown name; Rhythmbox by a keyword.
    EXPECT_EQ(lib.search("yinyue"), paths({ "音乐", "Rhythmbox" }));
    EXPECT_EQ(lib.search("音乐"), paths({ "音乐", "Rhythmbox" }));
}

TEST_F(SearchNamesTest, AnOtherNameInABetterTierGoesFirst)
{
    const Library lib = desktop();
    // "audio" begins a keyword of Rhythmbox; nothing else has it.
    EXPECT_EQ(lib.search("audio"), paths({ "Rhythmbox" }));
    // The untranslated "Terminal" begins with "term": better than a shown name only holding it.
    Library more = desktop();
    more.apps.push_back(app("Xterm"));
    EXPECT_EQ(more.search("term"), paths({ "Terminus Font Viewer", "终端", "Xterm" }));
}

TEST_F(SearchNamesTest, OtherNamesAreNeverASubsequence)
{
    const Library lib = desktop();
    // g-n-m in order is in "gnome-terminal", but only a shown name may match so loosely.
    EXPECT_EQ(lib.search("gnmtrm"), paths({}));
}

TEST_F(SearchNamesTest, AliasesFindTheAppAndRankRightAfterTheShownName)
{
    Library lib = desktop();
    lib.aliases[pathOf("企业微信")] = { "工作", "办公" };
    EXPECT_EQ(lib.search("工作"), paths({ "企业微信" }));
    EXPECT_EQ(lib.search("gongzuo"), paths({ "企业微信" }));
    EXPECT_EQ(lib.search("bg"), paths({ "企业微信" }));
    lib.aliases[pathOf("Rhythmbox")] = { "Music" };
    lib.aliases[pathOf("不在这里")] = { "ghost" };
    EXPECT_EQ(lib.search("ghost"), paths({}));
}

TEST_F(SearchNamesTest, OtherNamesOfTheIndex)
{
    const Library lib = desktop();
    const auto names = SearchRank::otherNamesOf(lib.apps, { { pathOf("微信"), { "聊天" } } });
    ASSERT_TRUE(names->count(pathOf("微信")));
    EXPECT_EQ(
        names->at(pathOf("微信")), (std::vector<SearchRank::OtherName> { { NameKind::alias, "聊天" } }));
    EXPECT_FALSE(names->count(pathOf("企业微信")));
    const auto all = SearchRank::allNames(lib.apps);
    EXPECT_NE(std::find(all.begin(), all.end(), "gedit"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "微信"), all.end());
}

// The search reads the index's lists of other names instead of copying them; the user's words and a
// change of one holder's list touch no other holder.
TEST_F(SearchNamesTest, OtherNamesAreSharedWithTheIndexAndChangedOnlyWhereChanged)
{
    Library lib = desktop();
    const IndexedApp& gedit = *std::find_if(
        lib.apps.begin(), lib.apps.end(), [](const IndexedApp& a) { return a.otherNames.size() > 1; });
    const auto before = gedit.otherNames.items();
    auto names = SearchRank::otherNamesOf(lib.apps, {});
    EXPECT_TRUE(names->at(gedit.path).sharesWith(gedit.otherNames));

    names = SearchRank::otherNamesOf(lib.apps, { { gedit.path, { "mine" } } });
    const auto& merged = names->at(gedit.path);
    ASSERT_EQ(merged.size(), before.size() + 1);
    EXPECT_EQ(merged[0], (SearchRank::OtherName { NameKind::alias, "mine" }));
    EXPECT_EQ(gedit.otherNames, before) << "the index's list is left as it was";

    SearchRank::OtherNameList copy = gedit.otherNames;
    copy.push_back({ NameKind::keyword, "added" });
    EXPECT_EQ(copy.size(), before.size() + 1);
    EXPECT_EQ(gedit.otherNames, before);
    EXPECT_FALSE(copy.sharesWith(gedit.otherNames));
}

// A rescan that gives an app other names replaces what the search finds it by.
TEST_F(SearchNamesTest, OtherNamesOfANewScanReplaceTheOldOnes)
{
    Library lib = desktop();
    lib.apps.push_back(app("Notes", { { NameKind::keyword, "jotter" } }));
    ASSERT_EQ(lib.search("jotter"), paths({ "Notes" }));
    lib.apps.back().otherNames = { { NameKind::keyword, "scribble" } };
    EXPECT_EQ(lib.search("scribble"), paths({ "Notes" }));
    EXPECT_EQ(lib.search("jotter"), paths({}));
}

} // namespace
