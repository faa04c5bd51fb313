/*
 * Reduces names and queries to a case-folded, mark-free form for search and finds the words in it.
 * foldWords decodes the UTF-8 into classified code points, cuts them into runs and sends each run
 * through appendFolded, the step that fold applies to a whole text, so both share one set of
 * folding rules. hasNonLatinLetters and separateHan use the same decoding to look at scripts
 * without folding anything.
 */
#include "core/search/text_fold.h"

#include "core/search/han_tables.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstdlib>
#include <limits>

namespace veyra::TextFold {

namespace {

constexpr std::size_t maxOffset = std::numeric_limits<std::uint16_t>::max();

// An empty variable counts as unset, so an empty LC_ALL falls through to the category and then to
// LANG.
std::string localeVariable(const char* category)
{
    for (const char* name : { "LC_ALL", category, "LANG" }) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return {};
}

// "de_DE.UTF-8@euro" -> "de_DE"; the C locale has no language and maps to ICU's root.
std::string icuLocaleId(std::string posix)
{
    // Cutting comes before the comparison so that "C.UTF-8" is recognised as "C" too.
    const auto cut = posix.find_first_of(".@");
    if (cut != std::string::npos)
        posix.resize(cut);
    if (posix == "C" || posix == "POSIX")
        return {};
    return posix;
}

bool isAscii(std::string_view text)
{
    // Read as unsigned: where plain char is signed, bytes from 0x80 up would be negative and pass
    // for ASCII.
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

void appendLowerAscii(std::string& out, std::string_view text)
{
    for (char c : text)
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
}

void appendFolded(std::string& out, std::string_view text, bool turkic)
{
    // Plain ASCII folds to itself lowered, except in Turkic locales where I folds to ı.
    if (!turkic && isAscii(text)) {
        appendLowerAscii(out, text);
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Compatibility decomposition: full-width letters from an input method, ligatures and circled
    // digits read as their plain forms.
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // Without ICU's normalizers only A to Z are lowered; accents, widths and traditional
    // characters stay as they are, and the caller is not told.
    if (U_FAILURE(status) || !nfkd || !nfc) {
        appendLowerAscii(out, text);
        return;
    }
    icu::UnicodeString s
        = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Case first: Turkic İ must fold to i before its dot is stripped as a mark.
    s.foldCase(turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
    icu::UnicodeString decomposed = nfkd->normalize(s, status);
    // Some compatibility forms decompose to capitals (Ⓐ, ℡).
    decomposed.foldCase(turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
    icu::UnicodeString bare;
    // Only non-spacing marks go: é arrives as e plus U+0301 and leaves as e. Characters beyond
    // U+FFFF take two UTF-16 units, hence the step by U16_LENGTH.
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            bare.append(static_cast<UChar32>(HanTables::simplified(static_cast<char32_t>(c))));
        i += U16_LENGTH(c);
    }
    // Recompose what the marks did not account for (Hangul syllables, for one).
    icu::UnicodeString composed = nfc->normalize(bare, status);
    if (U_FAILURE(status))
        composed = bare;
    composed.toUTF8String(out);
}

enum class CharClass { separator, mark, letter, digit };

// Numbers of every kind count as digits, ² and Ⅳ as well as 7. Malformed UTF-8 arrives as a
// negative value and becomes a separator, so it ends a word.
CharClass classify(UChar32 c)
{
    if (c < 0)
        return CharClass::separator;
    const auto mask = U_GET_GC_MASK(c);
    if (mask & U_GC_M_MASK)
        return CharClass::mark;
    if (mask & U_GC_N_MASK)
        return CharClass::digit;
    if (mask & U_GC_L_MASK)
        return CharClass::letter;
    return CharClass::separator;
}

// Scripts that are written together without spaces count as one, Common and Inherited as none.
int scriptGroup(UChar32 c)
{
    // Callers take -1 as no script at all, so it never causes a cut: the long-vowel sign ー is
    // Common and stays with the kana before it.
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(c, &status);
    if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED)
        return -1;
    if (script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA || script == USCRIPT_KATAKANA_OR_HIRAGANA
        || script == USCRIPT_BOPOMOFO)
        return USCRIPT_HAN;
    return script;
}

// Titlecase letters such as the single character ǅ count as capitals, so they too start a word
// after a lower-case letter.
bool isUpper(UChar32 c)
{
    return u_isupper(c) || u_istitle(c);
}

// One decoded character with its byte range [begin, end) in the source; c is negative where the
// bytes are not valid UTF-8.
struct CodePoint {
    UChar32 c;
    int32_t begin;
    int32_t end;
    CharClass kind;
};

std::vector<CodePoint> decode(std::string_view text)
{
    std::vector<CodePoint> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t begin = i;
        UChar32 c;
        // U8_NEXT moves i past at least one byte even on malformed input, so the loop ends and the
        // ranges cover the text without gaps.
        U8_NEXT(s, i, length, c);
        out.push_back({ c, begin, i, classify(c) });
    }
    return out;
}

} // namespace

LocaleIds localeFromEnvironment()
{
    return { icuLocaleId(localeVariable("LC_CTYPE")), icuLocaleId(localeVariable("LC_COLLATE")) };
}

bool isTurkic(std::string_view localeId)
{
    const auto language = localeId.substr(0, localeId.find_first_of("_-"));
    return language == "tr" || language == "az";
}

std::string fold(std::string_view text, bool turkic)
{
    std::string out;
    out.reserve(text.size());
    appendFolded(out, text, turkic);
    return out;
}

Worded foldWords(std::string_view original, bool turkic)
{
    const std::vector<CodePoint> cps = decode(original);
    Worded result;
    result.text.reserve(original.size());

    // Cut the original into runs, each a word or a stretch of separators, then fold run by run so
    // that the word offsets refer to the folded text.
    std::size_t runStart = 0; // index into cps
    bool runIsWord = false;
    std::size_t lastBase = std::numeric_limits<std::size_t>::max(); // last letter or digit of the run
    // Folds the code points [runStart, end) and appends them. Offsets are taken from the folded
    // text because lengths change: "ﬁ" is three bytes and becomes two. The early return also
    // covers an empty text, where cps[end - 1] would be out of range.
    auto flush = [&](std::size_t end) {
        if (end == runStart)
            return;
        const auto from = static_cast<std::size_t>(cps[runStart].begin);
        const auto to = static_cast<std::size_t>(cps[end - 1].end);
        const std::size_t before = result.text.size();
        appendFolded(result.text, original.substr(from, to - from), turkic);
        // Text past the limit is still appended; only its span is left out, which keeps both casts
        // from truncating.
        if (runIsWord && result.text.size() > before && result.text.size() <= maxOffset)
            result.words.push_back(
                { static_cast<std::uint16_t>(before), static_cast<std::uint16_t>(result.text.size()) });
    };

    for (std::size_t i = 0; i < cps.size(); ++i) {
        const CodePoint& cp = cps[i];
        if (cp.kind == CharClass::mark)
            continue; // a mark belongs to whatever it follows
        const bool word = cp.kind != CharClass::separator;
        bool cut = i == 0 || word != runIsWord;
        if (!cut && word && lastBase < cps.size()) {
            const CodePoint& prev = cps[lastBase];
            if ((prev.kind == CharClass::digit) != (cp.kind == CharClass::digit))
                cut = true;
            else if (!isUpper(prev.c) && u_islower(prev.c) && isUpper(cp.c))
                cut = true;
            else if (isUpper(prev.c) && isUpper(cp.c)) {
                // In "XMLParser", M and L are followed by capitals and do not cut; P is followed
                // by a, so the run ends before it, giving xml [0, 3) and parser [3, 9). Marks are
                // skipped so that an accent on the capital does not hide the next letter.
                std::size_t next = i + 1;
                while (next < cps.size() && cps[next].kind == CharClass::mark)
                    ++next;
                cut = next < cps.size() && cps[next].kind == CharClass::letter && u_islower(cps[next].c);
            }
            if (!cut) {
                const int a = scriptGroup(prev.c);
                const int b = scriptGroup(cp.c);
                cut = a >= 0 && b >= 0 && a != b;
            }
        }
        if (cut) {
            flush(i);
            runStart = i;
            runIsWord = word;
        }
        // Marks never get here, so e plus a combining accent followed by T is still judged as e
        // against T.
        lastBase = word ? i : std::numeric_limits<std::size_t>::max();
    }
    flush(cps.size());
    return result;
}

bool hasNonLatinLetters(std::string_view text)
{
    if (isAscii(text))
        return false;
    for (const CodePoint& cp : decode(text)) {
        // Digits are checked too, since some belong to a script: a Devanagari digit makes the
        // answer true, while an ASCII one is Common and does not.
        if (cp.kind != CharClass::letter && cp.kind != CharClass::digit)
            continue;
        const int group = scriptGroup(cp.c);
        if (group >= 0 && group != USCRIPT_LATIN)
            return true;
    }
    return false;
}

std::string separateHan(std::string_view text)
{
    if (isAscii(text))
        return std::string(text);
    const std::vector<CodePoint> cps = decode(text);
    std::string out;
    out.reserve(text.size() + text.size() / 3);
    for (std::size_t i = 0; i < cps.size(); ++i) {
        out.append(text.substr(
            static_cast<std::size_t>(cps[i].begin), static_cast<std::size_t>(cps[i].end - cps[i].begin)));
        if (cps[i].c < 0 || i + 1 == cps.size())
            continue;
        UErrorCode status = U_ZERO_ERROR;
        if (uscript_getScript(cps[i].c, &status) != USCRIPT_HAN)
            continue;
        // In "微信WeChat" both Han characters are followed by a letter and get a space; before
        // punctuation or an existing space none is added.
        const CharClass next = cps[i + 1].kind;
        if (next == CharClass::letter || next == CharClass::digit)
            out.push_back(' ');
    }
    return out;
}

} // namespace veyra::TextFold
