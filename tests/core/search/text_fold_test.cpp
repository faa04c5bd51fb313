#include "core/search/text_fold.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace veyra;

namespace {

// The spans are byte offsets into the folded text, with the end left out. For "visual studio code"
// they are 0 to 6, 7 to 13 and 14 to 18, so the second cuts out "studio". Applying them to the
// original text would go wrong wherever folding changes the length.
std::vector<std::string> wordsOf(const TextFold::Worded& w)
{
    std::vector<std::string> out;
    for (const auto& span : w.words)
        out.push_back(w.text.substr(span.begin, span.end - span.begin));
    return out;
}

TEST(TextFold, FoldsCaseAndDiacritics)
{
    struct Case {
        const char* text;
        const char* folded;
    };
    // Folding is more than lower case. ß becomes two letters, and the last letter of ΣΊΣΥΦΟΣ
    // becomes σ and not the final form ς, so a word folds alike wherever it is cut.
    const Case cases[] = {
        { "Safari", "safari" },
        { "Café Ünïcode", "cafe unicode" },
        { "ÉCOLE", "ecole" },
        { "Straße", "strasse" },
        { "İstanbul", "istanbul" },
        { "ΣΊΣΥΦΟΣ", "σισυφοσ" },
        { "微信", "微信" },
        { "카카오톡", "카카오톡" }, // Hangul recomposes after decomposition
        { "", "" },
    };
    // The second argument asks for the Turkic rules; with false, İ ends as a plain i.
    for (const auto& c : cases)
        EXPECT_EQ(TextFold::fold(c.text, false), c.folded) << c.text;
}

TEST(TextFold, CompatibilityFormsFoldToPlainOnes)
{
    struct Case {
        const char* text;
        const char* folded;
    };
    // The folded text can be much shorter than the input: the four full-width letters of the first
    // row take 12 bytes and their result takes 4.
    const Case cases[] = {
        { "Ｆｕｌｌ", "full" }, // full-width letters from an input method
        { "ｗｅｉｘｉｎ", "weixin" }, { "ＱＱ音乐", "qq音乐" }, { "Ｗｅｉ信", "wei信" },
        { "ﬁle", "file" }, // ligature
        { "①号店", "1号店" }, { "Ⓐpp", "app" }, // decomposes to a capital, folded too
        { "ｶﾒﾗ", "カメラ" }, // half-width katakana
        { "\uFA0C", "\u5140" }, // a compatibility ideograph is the unified one
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextFold::fold(c.text, false), c.folded) << c.text;
}

TEST(TextFold, TraditionalFoldsToSimplified)
{
    struct Case {
        const char* text;
        const char* folded;
    };
    // Folding goes character by character and knows no words. In 電腦遊戲 three characters change and
    // 遊 stays, so the expected text is not the usual simplified spelling.
    const Case cases[] = {
        { "網易雲音樂", "网易云音乐" },
        { "銀行", "银行" },
        { "地圖", "地图" },
        { "臺灣", "台湾" },
        { "電腦遊戲", "电脑遊戏" }, // 遊 is listed as its own simplified form too
        { "微信", "微信" }, // already simplified
        { "著作", "著作" }, // 著 is its own simplified form
        { "乾隆", "乾隆" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextFold::fold(c.text, false), c.folded) << c.text;
}

TEST(TextFold, TurkicDottedAndDotlessI)
{
    EXPECT_EQ(TextFold::fold("Iİ", true), "ıi");
    EXPECT_EQ(TextFold::fold("Iİ", false), "ii");
}

TEST(TextFold, InvalidUtf8DoesNotBreakFolding)
{
    // The literal is split in two because a hex escape takes in as many hex digits as follow, and
    // C is one: joined, \xfeC would be a single escape. The final \xe4 opens a three-byte
    // character that never comes.
    const std::string bad = "ab\xff\xfe"
                            "C\xe4";
    EXPECT_NO_THROW(TextFold::fold(bad, false));
    const auto w = TextFold::foldWords(bad, false);
    EXPECT_FALSE(w.words.empty());
}

TEST(TextFold, SplitsWords)
{
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    // A word ends at a space or punctuation, between letters and digits, where the script changes,
    // and where a capital follows a small letter. In XMLParser the last capital of the run belongs
    // to the next word. These breaks depend on case, so they must be found from the text before
    // folding removes it. A run of Han characters stays one word.
    const Case cases[] = {
        { "Visual Studio Code", { "visual", "studio", "code" } },
        { "FaceTime", { "face", "time" } },
        { "XMLParser", { "xml", "parser" } },
        { "Office365 Pro", { "office", "365", "pro" } },
        { "node.js-tools_x", { "node", "js", "tools", "x" } },
        { "QQ音乐", { "qq", "音乐" } },
        { "网易云音乐", { "网易云音乐" } },
        { "Ünïcode Éditeur", { "unicode", "editeur" } },
        { "  ", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(wordsOf(TextFold::foldWords(c.text, false)), c.words) << c.text;
    EXPECT_EQ(TextFold::foldWords("Visual Studio Code", false).text, "visual studio code");
}

TEST(TextFold, HanSeparation)
{
    // A space follows a Han character unless one is there already: 信 is parted from WeChat, but
    // the space before 2 is not doubled. Nothing is put in front, so QQ and 音 stay together.
    EXPECT_EQ(TextFold::separateHan("微信WeChat"), "微 信 WeChat");
    EXPECT_EQ(TextFold::separateHan("QQ音乐 2"), "QQ音 乐 2");
    EXPECT_EQ(TextFold::separateHan("Safari"), "Safari");
    EXPECT_TRUE(TextFold::hasNonLatinLetters("QQ音乐"));
    EXPECT_TRUE(TextFold::hasNonLatinLetters("Москва"));
    // Accented letters and Æ or ø are still Latin, so the check cannot simply look for bytes
    // beyond ASCII.
    EXPECT_FALSE(TextFold::hasNonLatinLetters("Café Ærø"));
}

TEST(TextFold, LocaleFromEnvironment)
{
    struct Case {
        const char* all;
        const char* ctype;
        const char* lang;
        const char* expected;
    };
    // The first variable that is not empty wins, in the order LC_ALL, LC_CTYPE, LANG. The encoding
    // and the modifier are cut off, so de_DE.UTF-8@euro gives de_DE. C and POSIX name no language
    // and give an empty result.
    const Case cases[] = {
        { "tr_TR.UTF-8", "de_DE.UTF-8", "", "tr_TR" },
        { "", "de_DE.UTF-8@euro", "en_US.UTF-8", "de_DE" },
        { "", "", "zh_CN.UTF-8", "zh_CN" },
        { "C", "", "", "" },
        { "", "", "POSIX", "" },
        { "", "", "", "" },
    };
    for (const auto& c : cases) {
        // All three are overwritten for each row, so neither the machine's own locale nor the row
        // before can decide the result.
        setenv("LC_ALL", c.all, 1);
        setenv("LC_CTYPE", c.ctype, 1);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(TextFold::localeFromEnvironment().ctype, c.expected)
            << c.all << "|" << c.ctype << "|" << c.lang;
    }
    EXPECT_TRUE(TextFold::isTurkic("tr_TR"));
    EXPECT_TRUE(TextFold::isTurkic("az"));
    // Tatar is a Turkic language too, but it does not have the Turkish pairs of I, so it must not
    // get their folding.
    EXPECT_FALSE(TextFold::isTurkic("tt_RU"));
    EXPECT_FALSE(TextFold::isTurkic(""));
}

} // namespace
