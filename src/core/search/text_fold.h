#pragma once
// Folding of names and queries for search: case- and diacritic-insensitive, locale-aware, and split
// into words. Pure functions of their arguments; any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veyra::TextFold {

// The locale facets the search depends on, read from the environment (LC_ALL, then the category's
// own variable, then LANG) as ICU locale IDs: "tr_TR" for "tr_TR.UTF-8"; empty (ICU's root locale)
// for C, POSIX or nothing set.
struct LocaleIds {
    std::string ctype; // case folding
    std::string collate; // order of equally ranked names

    friend bool operator==(const LocaleIds&, const LocaleIds&) = default;
};
LocaleIds localeFromEnvironment();
// Turkish and Azerbaijani fold I to dotless ı and İ to i.
bool isTurkic(std::string_view localeId);

// Case-folded (full folding, Turkic rules when asked), decomposed with the compatibility mappings
// (full-width "ｗｅｉ" is "wei", "ﬁ" is "fi"), stripped of non-spacing marks, traditional Han
// characters replaced by simplified ones ("網" is "网") and recomposed, as UTF-8. Invalid UTF-8
// becomes U+FFFD.
std::string fold(std::string_view text, bool turkic);

// A word of folded text: byte offsets [begin, end). Words that end beyond 65,535 bytes are not kept.
struct Span {
    std::uint16_t begin;
    std::uint16_t end;
};

struct Worded {
    std::string text; // folded
    std::vector<Span> words; // in order, never empty spans
};

// Splits `original` into words and folds it. Words are runs of letters, marks and digits, split
// further where lower case meets upper case ("FaceTime"), before the last capital of a run of
// capitals that goes on in lower case ("XMLParser"), between letters and digits ("Office365"), and
// where the script changes ("QQ音乐"; Han, Hiragana and Katakana count as one script). Everything else
// (spaces, punctuation, symbols) separates words and is kept, folded, in `text`.
Worded foldWords(std::string_view original, bool turkic);

// True when the text holds a letter of a script other than Latin (Han, Cyrillic, Kana, Hangul...):
// the names whose Latin form needs a script transform.
bool hasNonLatinLetters(std::string_view text);

// A space after every Han character that is directly followed by a letter or digit, so that each
// character's syllable becomes a word of its own once transformed ("微信WeChat" -> "微 信 WeChat").
std::string separateHan(std::string_view text);

} // namespace veyra::TextFold
