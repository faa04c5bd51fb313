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
// The Latin form is the name with letters of other scripts transformed to Latin (each Han character
// becomes its pinyin syllable, a word of its own), reduced to ASCII and folded. Words are split as
// TextFold::foldWords says (spaces and punctuation, case changes, digit runs, script changes).
//
// Matches are ordered by tier, then pinned before unpinned, then more launches first, then more
// recently launched first, then by the names' collation order in the current locale (secondary
// strength, numbers by value), then in the order of the given list.
//
// Thread safety: every function may be called from any thread; they share one cache behind a lock.
// The cache keeps the folded form, Latin form, words and collation key of each distinct name across
// calls (bounded; emptied when the locale in the environment changes). Building the Latin form needs
// an ICU transliterator that takes a noticeable time to create: call `warm` from a background thread
// when the app index is built so that neither happens during a keystroke.

#include "core/state/json_lists.h"

#include <cstddef>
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

// The paths of the pairs whose names match `query`, best first. The query is taken untrimmed; a
// query that is empty once trimmed of white space and line breaks (or once folded) matches nothing.
// Each pair gives at most one result; pairs are expected to have distinct paths.
std::vector<std::string> filter(const std::vector<NamedPath>& named, std::string_view query,
    const std::vector<std::string>& recent, const std::vector<std::string>& pinned,
    const JsonLists::Counts& launchCounts);

// The tier `name` matches `query` in; absent when it does not match.
std::optional<MatchTier> tier(std::string_view name, std::string_view query);

// Creates the transliterator and fills the cache for `names`. The lock is taken for a few names at a
// time, so a concurrent `filter` waits for a moment at most.
void warm(const std::vector<std::string>& names = {});

struct CacheStats {
    std::size_t entries = 0;
    std::size_t bytes = 0; // estimate of the heap the cache holds, keys included
};
CacheStats cacheStats();

// Empties the cache (the transliterator stays). For measurements and tests.
void clearCache();

} // namespace veyra::SearchRank
