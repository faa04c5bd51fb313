/*
 * Checks the lookups from Han characters and words to pinyin syllables, and the folding of
 * traditional characters to simplified ones. Small helpers copy each lookup's result into a vector
 * of strings, so the cases can compare whole readings; an empty vector stands for no reading.
 */
#include "core/search/han_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace veyra;

namespace {

// Keeps the table's order, which lets a test take front() as the customary reading.
std::vector<std::string> syllables(char32_t c)
{
    std::vector<std::string> out;
    const auto r = HanTables::readings(c);
    for (std::size_t i = 0; i < r.size(); ++i)
        out.emplace_back(r[i].syllable);
    return out;
}

bool has(const std::vector<std::string>& list, const std::string& s)
{
    return std::find(list.begin(), list.end(), s) != list.end();
}

// A word's reading is a run of count entries starting at first, and each entry has to go through
// syllable() to become text.
std::vector<std::string> wordSyllables(std::string_view word)
{
    std::vector<std::string> out;
    const auto w = HanTables::wordReading(word);
    for (std::size_t i = 0; i < w.count; ++i)
        out.emplace_back(HanTables::syllable(w.first[i]));
    return out;
}

TEST(HanTables, CharactersCarryEveryReadingTheCustomaryOneFirst)
{
    struct Case {
        char32_t c;
        const char* first;
        std::vector<std::string> others;
    };
    const Case cases[] = {
        { U'行', "xing", { "hang", "heng" } },
        { U'乐', "le", { "yue" } },
        { U'长', "zhang", { "chang" } },
        { U'重', "zhong", { "chong" } },
        { U'绿', "lv", { "lu" } },
        { U'女', "nv", {} },
        { U'厦', "sha", { "xia" } },
        { U'微', "wei", {} },
    };
    for (const auto& c : cases) {
        const auto all = syllables(c.c);
        // Stops the test before front() is called on an empty vector, which would be undefined.
        ASSERT_FALSE(all.empty()) << static_cast<std::uint32_t>(c.c);
        EXPECT_EQ(all.front(), c.first) << static_cast<std::uint32_t>(c.c);
        for (const auto& other : c.others)
            EXPECT_TRUE(has(all, other)) << static_cast<std::uint32_t>(c.c) << " " << other;
    }
}

TEST(HanTables, SeldomUsedReadingsAreMarked)
{
    const auto r = HanTables::readings(U'行');
    // All three start false, so a reading that is absent fails like one marked wrongly. For heng
    // the mark is inverted: it must be present and not common.
    bool xing = false, hang = false, heng = false;
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (r[i].syllable == "xing")
            xing = r[i].common;
        if (r[i].syllable == "hang")
            hang = r[i].common;
        if (r[i].syllable == "heng")
            heng = !r[i].common;
    }
    EXPECT_TRUE(xing);
    EXPECT_TRUE(hang);
    EXPECT_TRUE(heng);
}

TEST(HanTables, NonHanTextHasNoReadings)
{
    EXPECT_TRUE(HanTables::readings(U'a').empty());
    EXPECT_TRUE(HanTables::readings(U'ア').empty());
    // The highest Unicode code point, and 0 below, try both ends of the lookup's range.
    EXPECT_TRUE(HanTables::readings(0x10FFFF).empty());
    EXPECT_TRUE(HanTables::readings(0).empty());
}

TEST(HanTables, WordsReadAsWords)
{
    struct Case {
        const char* word;
        std::vector<std::string> reading;
    };
    // A word settles what a lone character leaves open: 乐 reads "le" first by itself but "yue" in
    // 音乐, and 长 turns from "zhang" to "chang" in 长沙.
    const Case cases[] = {
        { "音乐", { "yin", "yue" } },
        { "银行", { "yin", "hang" } },
        { "长沙", { "chang", "sha" } },
        { "重庆", { "chong", "qing" } },
        { "厦门", { "xia", "men" } },
        { "音樂", {} }, // the table is keyed by folded text
        { "", {} },
        { "\xff\xfe", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(wordSyllables(c.word), c.reading) << c.word;
    EXPECT_GE(HanTables::maxWordChars(), 4u);
}

TEST(HanTables, TraditionalFoldsToSimplified)
{
    EXPECT_EQ(HanTables::simplified(U'網'), U'网');
    EXPECT_EQ(HanTables::simplified(U'樂'), U'乐');
    EXPECT_EQ(HanTables::simplified(U'网'), U'网');
    EXPECT_EQ(HanTables::simplified(U'a'), U'a');
    // Unlike 網, this character must come through the folding unchanged.
    EXPECT_EQ(HanTables::simplified(U'著'), U'著');
}

} // namespace
