#pragma once
// Ranking of applications against a typed query: which names match and in what order.
//
// A name matches in one of these tiers, best first (the query trimmed and folded, see TextFold):
//   namePrefix            0   the folded name begins with the query
//   wordPrefix            1   one of the name's words begins with it ("code" in "Visual Studio Code")
//   containsOrLatinPrefix 2   the folded name contains it, or the Latin form begins with it
//   latinContains         3   the Latin form contains it
//   latinWords            3⅓  spelled out by whole Latin words from a word start, the last one
//                             possibly cut short ("weixin", "wangyi", "yunyin" for 网易云音乐)
//   latinInitials         3⅔  spelled by consecutive Latin words, each giving a non-empty prefix of
//                             itself: initials ("wx", "wyy", "vsc") or a mix ("wangyy", "vscode")
//   subsequence           4   the query's characters occur in order in the folded name or Latin form
// The two word tiers and the subsequence tier ignore white space in the query ("wei xin", "vs code").
// The Latin form is the name with letters of other scripts transformed to Latin, reduced to ASCII
// and folded. Each Han character is a word of its own, first spelled by the reading of the longest
// known word it is part of (音乐 "yin yue", 银行 "yin hang"), else by its customary reading (HanTables).
// In the two word tiers a Han word may also be spelled by any other reading of the character, "u"
// for "v" ("lu" for 绿 "lv"), or the character itself, so mixed queries match ("wei信", "微x").
// Words are split as TextFold::foldWords says (spaces and punctuation, case changes, digit runs,
// script changes). Folding makes full-width forms plain and traditional characters simplified, so
// "ｗｅｉｘｉｎ" and "網易雲" match too.
//
// Within a tier, a match on the shown name goes before one on another name of an app (NameKind
// order); then a match through common readings before one that needed a reading seldom used for
// its character (and not the reading of the word it is in); then, in the two word tiers, a match
// from the first word before one from a later word (微信 before 企业微信 for "wx"). Then pinned
// before unpinned, then more launches first, then more recently launched first, then by the shown
// names' collation order in the current locale (secondary strength, numbers by value), then in the
// order of the given list.
//
// An app's other names (OtherNames) match in the tiers above down to latinInitials, never as a
// subsequence: an untranslated name beginning with the query ranks after every shown name beginning
// with it, and before any shown name with a word beginning with it.
//
// Thread safety: every function may be called from any thread; they share one cache behind a lock.
// The cache keeps the folded form, Latin form, words and collation key of each distinct name across
// calls (bounded; emptied when the locale in the environment changes). Names of scripts other than
// Latin and Han need an ICU transliterator that takes a noticeable time to create: call `warm` from a
// background thread when the app index is built so that neither happens during a keystroke.

#include "core/search/search_names.h"
#include "core/state/json_lists.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veyra::SearchRank {

enum class MatchTier {
    namePrefix,
    wordPrefix,
    containsOrLatinPrefix,
    latinContains,
    latinWords,
    latinInitials,
    subsequence
};

// (path, display name)
using NamedPath = std::pair<std::string, std::string>;

// The paths of the pairs whose names (or other names) match `query`, best first. The query is taken
// untrimmed; a query that is empty once trimmed of white space and line breaks (or once folded)
// matches nothing. Each pair gives at most one result; pairs are expected to have distinct paths.
// Pass the same `others` object again while it has not changed: its names are looked up when it is
// a different object than the last call's.
std::vector<std::string> filter(const std::vector<NamedPath>& named, std::string_view query,
    const std::vector<std::string>& recent, const std::vector<std::string>& pinned,
    const JsonLists::Counts& launchCounts, std::shared_ptr<const OtherNames> others = nullptr);
// The same matches as their places in `named`, so a caller that keeps the list copies no path.
std::vector<std::size_t> filterPlaces(const std::vector<NamedPath>& named, std::string_view query,
    const std::vector<std::string>& recent, const std::vector<std::string>& pinned,
    const JsonLists::Counts& launchCounts, std::shared_ptr<const OtherNames> others = nullptr);

// How `name` matches `query` as a shown name; absent when it does not match.
struct Match {
    MatchTier tier;
    bool rareReading = false; // spelled with a reading seldom used for a character
    bool laterWord = false; // spelled from a word other than the first (the two word tiers)

    friend bool operator==(const Match&, const Match&) = default;
};
std::optional<Match> match(std::string_view name, std::string_view query);

// The tier `name` matches `query` in; absent when it does not match.
std::optional<MatchTier> tier(std::string_view name, std::string_view query);

// Fills the cache for `names` (creating the transliterator if one needs it). The lock is taken for a few
// names at a time, so a concurrent `filter` waits for a moment at most.
void warm(const std::vector<std::string>& names = {});

struct CacheStats {
    std::size_t entries = 0;
    std::size_t bytes = 0; // estimate of the heap the cache holds, keys included
};
CacheStats cacheStats();

// Empties the cache (the transliterator stays). For measurements and tests.
void clearCache();

} // namespace veyra::SearchRank
