#include "core/search/search_rank.h"

#include "core/search/text_fold.h"
#include "core/util/text.h"

#include <unicode/coll.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace veyra::SearchRank {

namespace {

// Distinct names kept across calls, at least: the cache grows with the lists it is given, to
// cacheSlack times the longest, so an index of any size stays cached whole while a stream of ever
// new names (renames, locale switches) still cannot grow it without end.
constexpr std::size_t cacheCapacity = 16384;
constexpr std::size_t cacheSlack = 2;
// Names folded per hold of the lock while warming.
constexpr std::size_t warmChunk = 32;
// Longest query and most words the abbreviation search handles; longer ones skip that tier.
constexpr std::size_t abbreviationLimit = 64;

// Letters of other scripts to Latin; Latin, Common and Inherited characters are left alone, which
// keeps the transform cheap for the many names that need none of it.
constexpr const char* scriptRule = "[[:^Latin:]&[:^Common:]&[:^Inherited:]] Any-Latin";
// Then what is left outside ASCII (æ, ø, ł, fullwidth forms) to ASCII.
constexpr const char* asciiRule = "[:^ASCII:] Latin-ASCII";

// Sort key fields, most significant first: tier, unpinned, launch-count rank, recency rank,
// collation rank.
constexpr int recencyBits = 12;
constexpr int countBits = 20;
constexpr int collationBits = 28;
constexpr std::uint64_t recencyMax = (1ULL << recencyBits) - 1;
constexpr std::uint64_t countMax = (1ULL << countBits) - 1;
constexpr std::uint64_t collationMax = (1ULL << collationBits) - 1;
constexpr int tierShift = 1 + countBits + recencyBits + collationBits;
constexpr std::size_t tierCount = static_cast<std::size_t>(MatchTier::subsequence) + 1;

struct Transliterators {
    std::unique_ptr<icu::Transliterator> script;
    std::unique_ptr<icu::Transliterator> ascii;
};

std::once_flag transliteratorsOnce;
Transliterators transliteratorStore;

std::unique_ptr<icu::Transliterator> makeTransliterator(const char* rule)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
        icu::UnicodeString::fromUTF8(rule), UTRANS_FORWARD, parseError, status));
    if (U_FAILURE(status))
        return nullptr;
    return t;
}

// Created once, by whichever thread first needs them; concurrent callers wait for that one.
// Without ICU's transform data the Latin form is the folded name.
const Transliterators& transliterators()
{
    std::call_once(transliteratorsOnce, [] {
        transliteratorStore.script = makeTransliterator(scriptRule);
        transliteratorStore.ascii = makeTransliterator(asciiRule);
    });
    return transliteratorStore;
}

// Equality of two byte ranges of the same length, inlined: a call per name to memcmp costs more
// than the comparison of a typical name.
inline bool sameBytes(const char* a, const char* b, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            return false;
    }
    for (; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One bit per letter a-z and digit, the remaining 28 shared by all other characters. A name can
// only match when it has every bit of the query, which rejects most names before any search.
std::uint64_t characterMask(std::string_view text)
{
    std::uint64_t mask = 0;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = s[i];
        if (c < 0x80) {
            ++i;
        } else {
            U8_NEXT(s, i, length, c);
        }
        if (c >= 'a' && c <= 'z')
            mask |= 1ULL << (c - 'a');
        else if (c >= '0' && c <= '9')
            mask |= 1ULL << (26 + c - '0');
        else if (c != ' ' && c >= 0)
            mask |= 1ULL << (36 + static_cast<std::uint32_t>(c) % 28);
    }
    return mask;
}

struct Entry {
    std::string folded;
    std::vector<std::uint16_t> wordStarts; // in `folded`
    std::string latin; // empty when it would equal `folded`
    std::string joined; // the Latin form's words without separators
    std::vector<std::uint16_t> joinedStarts; // where each word begins in `joined`
    std::string sortKey; // collation key of the name
    std::uint64_t mask = 0;
    std::uint32_t collationRank = 0;
    bool latinSame = true;
};

void joinWords(Entry& entry, const TextFold::Worded& worded)
{
    for (const auto& w : worded.words) {
        if (entry.joined.size() + (w.end - w.begin) > std::numeric_limits<std::uint16_t>::max())
            break;
        entry.joinedStarts.push_back(static_cast<std::uint16_t>(entry.joined.size()));
        entry.joined.append(worded.text, w.begin, w.end - w.begin);
    }
}

std::size_t heapBytes(const std::string& s)
{
    return s.capacity() > 15 ? s.capacity() + 1 : 0;
}

template <class T> std::size_t heapBytes(const std::vector<T>& v)
{
    return v.capacity() * sizeof(T);
}

struct Standing {
    bool pinned = false;
    std::uint64_t countRank = countMax;
    std::uint64_t recencyRank = recencyMax;
};

std::unordered_map<std::string_view, Standing> makeStandings(const std::vector<std::string>& recent,
    const std::vector<std::string>& pinned, const JsonLists::Counts& launchCounts)
{
    std::unordered_map<std::string_view, Standing> out;
    for (const auto& path : pinned)
        out[path].pinned = true;
    for (std::size_t i = 0; i < recent.size(); ++i) {
        auto& s = out[recent[i]];
        s.recencyRank = std::min<std::uint64_t>(s.recencyRank, std::min<std::uint64_t>(i, recencyMax - 1));
    }
    // More launches rank first; a path never launched (or with a count of zero or less) ranks
    // after all launched ones.
    std::vector<std::int64_t> distinct;
    for (const auto& [path, count] : launchCounts)
        if (count > 0)
            distinct.push_back(count);
    std::sort(distinct.begin(), distinct.end(), std::greater<>());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (const auto& [path, count] : launchCounts) {
        if (count <= 0)
            continue;
        const auto rank = static_cast<std::uint64_t>(
            std::lower_bound(distinct.begin(), distinct.end(), count, std::greater<>()) - distinct.begin());
        out[path].countRank = std::min(rank, countMax - 1);
    }
    return out;
}

class Engine {
public:
    std::mutex mutex;

    // Empties the cache when the locale in the environment is not the one it was built for.
    void refreshLocale()
    {
        TextFold::LocaleIds ids = TextFold::localeFromEnvironment();
        if (haveLocale && ids == locale)
            return;
        clear();
        locale = std::move(ids);
        haveLocale = true;
        turkic = TextFold::isTurkic(locale.ctype);
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale icuLocale
            = locale.collate.empty() ? icu::Locale::getRoot() : icu::Locale(locale.collate.c_str());
        collator.reset(icu::Collator::createInstance(icuLocale, status));
        if (U_FAILURE(status)) {
            collator.reset();
            return;
        }
        collator->setStrength(icu::Collator::SECONDARY);
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    }

    bool isTurkic() const { return turkic; }

    // Room for a list of `names` names, and cacheSlack times that, kept from now on.
    void fitList(std::size_t names) { capacity = std::max(capacity, names * cacheSlack); }

    void clear()
    {
        store.clear();
        byName.clear();
        slots.clear();
        lastNames.clear();
        ordered.clear();
        ranksStale = false;
        orderStale = true;
    }

    const Entry& entry(std::uint32_t index) const { return store[index]; }

    const Entry& entryFor(const std::string& name)
    {
        auto it = byName.find(name);
        if (it == byName.end()) {
            if (byName.size() >= capacity)
                clear();
            it = byName.emplace(name, static_cast<std::uint32_t>(store.size())).first;
            store.push_back(build(name));
            ranksStale = true;
        }
        return store[it->second];
    }

    // One name of the last list given to `slotsFor`: where it lies in `lastNames`, its entry and the
    // entry's character mask, side by side so that a search runs through memory in order.
    struct Slot {
        std::size_t offset;
        std::size_t length;
        std::uint32_t entry;
    };

    // The same names in collation order (then list order), with what a search looks at first.
    struct Ordered {
        std::uint64_t mask;
        std::uint32_t entry;
        std::uint32_t index; // in the caller's list
    };

    // The call's names in collation order. Rebuilt only when the names or the ranks change.
    const std::vector<Ordered>& orderedFor(const std::vector<NamedPath>& named)
    {
        slotsFor(named);
        refreshRanks();
        if (orderStale) {
            ordered.clear();
            for (std::size_t i = 0; i < slots.size(); ++i)
                ordered.push_back(
                    { store[slots[i].entry].mask, slots[i].entry, static_cast<std::uint32_t>(i) });
            std::sort(ordered.begin(), ordered.end(), [&](const Ordered& a, const Ordered& b) {
                const auto ra = store[a.entry].collationRank;
                const auto rb = store[b.entry].collationRank;
                return ra != rb ? ra < rb : a.index < b.index;
            });
            orderStale = false;
        }
        return ordered;
    }

    // The entries of one call's names, in order. Consecutive keystrokes pass the same names, so the
    // last list is compared first, name by name, before any hashing.
    const std::vector<Slot>& slotsFor(const std::vector<NamedPath>& named)
    {
        if (isLastList(named))
            return slots;
        fitList(named.size());
        std::vector<std::uint32_t> indexes(named.size());
        std::vector<std::size_t> missing;
        for (std::size_t i = 0; i < named.size(); ++i) {
            const auto it = byName.find(named[i].second);
            if (it == byName.end())
                missing.push_back(i);
            else
                indexes[i] = it->second;
        }
        if (!missing.empty()) {
            // Make room for the whole call at once; a call with more names than the capacity
            // keeps them all.
            if (!byName.empty() && byName.size() + missing.size() > capacity) {
                clear();
                return slotsFor(named);
            }
            for (std::size_t i : missing) {
                const auto [it, inserted]
                    = byName.try_emplace(named[i].second, static_cast<std::uint32_t>(store.size()));
                if (inserted)
                    store.push_back(build(named[i].second));
                indexes[i] = it->second;
            }
            ranksStale = true;
        }
        slots.clear();
        lastNames.clear();
        for (std::size_t i = 0; i < named.size(); ++i) {
            const std::string& name = named[i].second;
            slots.push_back({ lastNames.size(), name.size(), indexes[i] });
            lastNames += name;
        }
        orderStale = true;
        return slots;
    }

    // Pinned state, count and recency rank by path. Kept while the caller passes equal lists, which
    // it does for every keystroke of one search.
    const std::unordered_map<std::string_view, Standing>& standingsFor(const std::vector<std::string>& recent,
        const std::vector<std::string>& pinned, const JsonLists::Counts& launchCounts)
    {
        if (!haveStandings || recent != lastRecent || pinned != lastPinned || launchCounts != lastCounts) {
            lastRecent = recent;
            lastPinned = pinned;
            lastCounts = launchCounts;
            standings = makeStandings(lastRecent, lastPinned, lastCounts);
            haveStandings = true;
        }
        return standings;
    }

    // Buffers of `filter`, kept to save their allocations from keystroke to keystroke.
    struct Match {
        std::uint64_t key;
        std::uint32_t index;
    };
    std::vector<Match> lifted;
    std::array<std::vector<std::uint32_t>, tierCount> buckets;

    void refreshRanks()
    {
        if (!ranksStale)
            return;
        std::vector<std::uint32_t> order(store.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<std::uint32_t>(i);
        std::sort(order.begin(), order.end(),
            [&](std::uint32_t a, std::uint32_t b) { return store[a].sortKey < store[b].sortKey; });
        // The entries move into collation order too, so that a search, which visits names in that
        // order, reads the store front to back.
        std::vector<Entry> sorted;
        sorted.reserve(store.size());
        std::vector<std::uint32_t> moved(store.size());
        std::uint32_t rank = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            // Compared with the entry moved just before, whose key now lives in `sorted`.
            if (i > 0 && store[order[i]].sortKey != sorted.back().sortKey)
                ++rank;
            moved[order[i]] = static_cast<std::uint32_t>(i);
            sorted.push_back(std::move(store[order[i]]));
            sorted.back().collationRank
                = static_cast<std::uint32_t>(std::min<std::uint64_t>(rank, collationMax));
        }
        store = std::move(sorted);
        for (auto& [name, index] : byName)
            index = moved[index];
        for (auto& slot : slots)
            slot.entry = moved[slot.entry];
        ranksStale = false;
        orderStale = true;
    }

    CacheStats stats() const
    {
        CacheStats s;
        s.entries = store.size();
        s.bytes = store.capacity() * sizeof(Entry) + byName.bucket_count() * sizeof(void*)
            + slots.capacity() * sizeof(Slot) + heapBytes(lastNames);
        for (const auto& [name, index] : byName) {
            // A node: the key, the index, the next pointer and the cached hash.
            s.bytes += sizeof(name) + sizeof(index) + 2 * sizeof(void*) + heapBytes(name);
            const Entry& e = store[index];
            s.bytes += heapBytes(e.folded) + heapBytes(e.wordStarts) + heapBytes(e.latin)
                + heapBytes(e.joined) + heapBytes(e.joinedStarts) + heapBytes(e.sortKey);
        }
        return s;
    }

private:
    Entry build(const std::string& name)
    {
        Entry e;
        TextFold::Worded folded = TextFold::foldWords(name, turkic);
        e.folded = std::move(folded.text);
        e.wordStarts.reserve(folded.words.size());
        for (const auto& w : folded.words)
            e.wordStarts.push_back(w.begin);

        if (isAscii(name) && !turkic) {
            // Already Latin and ASCII: the Latin form is the folded name, with the same words.
            TextFold::Worded same { e.folded, std::move(folded.words) };
            joinWords(e, same);
        } else {
            std::string latin = latinOf(name);
            TextFold::Worded latinWords = TextFold::foldWords(latin, turkic);
            joinWords(e, latinWords);
            if (latinWords.text != e.folded) {
                e.latin = std::move(latinWords.text);
                e.latinSame = false;
            }
        }
        e.mask = characterMask(e.folded) | (e.latinSame ? 0 : characterMask(e.latin));
        e.sortKey = sortKeyOf(name, e.folded);
        e.folded.shrink_to_fit();
        e.latin.shrink_to_fit();
        e.joined.shrink_to_fit();
        e.joinedStarts.shrink_to_fit();
        e.sortKey.shrink_to_fit();
        return e;
    }

    // The name in Latin letters, not yet folded; transforms run only on names that need them.
    static std::string latinOf(const std::string& name)
    {
        icu::UnicodeString s;
        bool transformed = false;
        if (TextFold::hasNonLatinLetters(name)) {
            const Transliterators& t = transliterators();
            if (t.script) {
                const std::string spaced = TextFold::separateHan(name);
                s = icu::UnicodeString::fromUTF8(spaced);
                t.script->transliterate(s);
                transformed = true;
            }
        }
        if (!transformed)
            s = icu::UnicodeString::fromUTF8(name);
        std::string out;
        s.toUTF8String(out);
        if (!isAscii(out)) {
            const Transliterators& t = transliterators();
            if (t.ascii) {
                t.ascii->transliterate(s);
                out.clear();
                s.toUTF8String(out);
            }
        }
        return out;
    }

    std::string sortKeyOf(const std::string& name, const std::string& folded) const
    {
        if (!collator)
            return folded;
        const icu::UnicodeString s = icu::UnicodeString::fromUTF8(name);
        std::string key(64, '\0');
        int32_t length = collator->getSortKey(
            s, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
        if (length > static_cast<int32_t>(key.size())) {
            key.assign(static_cast<std::size_t>(length), '\0');
            length = collator->getSortKey(s, reinterpret_cast<uint8_t*>(key.data()), length);
        }
        // The key ends in a zero byte, which compares equal for all keys; drop it.
        key.resize(static_cast<std::size_t>(std::max(length - 1, 0)));
        return key;
    }

    bool isLastList(const std::vector<NamedPath>& named) const
    {
        if (named.size() != slots.size())
            return false;
        for (std::size_t i = 0; i < named.size(); ++i) {
            const std::string& name = named[i].second;
            const Slot& slot = slots[i];
            if (name.size() != slot.length
                || !sameBytes(lastNames.data() + slot.offset, name.data(), name.size()))
                return false;
        }
        return true;
    }

    std::vector<Entry> store;
    std::unordered_map<std::string, std::uint32_t> byName; // index into `store`
    std::size_t capacity = cacheCapacity;
    std::vector<Slot> slots;
    std::vector<Ordered> ordered;
    bool orderStale = true;
    std::string lastNames;
    std::vector<std::string> lastRecent;
    std::vector<std::string> lastPinned;
    JsonLists::Counts lastCounts;
    std::unordered_map<std::string_view, Standing> standings; // views into the lists above
    bool haveStandings = false;
    std::unique_ptr<icu::Collator> collator;
    TextFold::LocaleIds locale;
    bool haveLocale = false;
    bool turkic = false;
    bool ranksStale = false;
};

Engine& engine()
{
    static Engine instance;
    return instance;
}

struct Query {
    std::string folded; // trimmed and folded
    std::string compact; // and without white space
    std::uint64_t mask = 0;
};

std::optional<Query> prepare(std::string_view raw, bool turkic)
{
    const std::string trimmed = trimWhitespace(raw);
    if (trimmed.empty())
        return std::nullopt;
    Query q;
    q.folded = TextFold::fold(trimmed, turkic);
    const auto* s = reinterpret_cast<const uint8_t*>(q.folded.data());
    const auto length = static_cast<int32_t>(q.folded.size());
    for (int32_t i = 0; i < length;) {
        const int32_t begin = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            q.compact.append(q.folded, static_cast<std::size_t>(begin), static_cast<std::size_t>(i - begin));
    }
    if (q.compact.empty())
        return std::nullopt;
    q.mask = characterMask(q.compact);
    return q;
}

// Names have a few words, so trying each word start beats finding every occurrence.
bool occursAtWordStart(
    const std::string& text, const std::vector<std::uint16_t>& starts, const std::string& q)
{
    for (const std::size_t start : starts)
        if (start + q.size() <= text.size() && sameBytes(text.data() + start, q.data(), q.size()))
            return true;
    return false;
}

// Whether q, from qPos on, is spelled by words `word`, `word + 1`, ... of `joined`, each giving a
// non-empty prefix of itself. `failed` remembers (word, qPos) states already known to fail.
bool spells(const std::string& joined, const std::vector<std::uint16_t>& starts, std::size_t word,
    const std::string& q, std::size_t qPos, std::vector<std::uint64_t>& failed)
{
    if (qPos == q.size())
        return true;
    if (word >= starts.size() || (failed[word] >> qPos & 1))
        return false;
    const std::size_t begin = starts[word];
    const std::size_t end = word + 1 < starts.size() ? starts[word + 1] : joined.size();
    std::size_t common = 0;
    while (begin + common < end && qPos + common < q.size() && joined[begin + common] == q[qPos + common])
        ++common;
    for (std::size_t take = common; take > 0; --take)
        if (spells(joined, starts, word + 1, q, qPos + take, failed))
            return true;
    failed[word] |= 1ULL << qPos;
    return false;
}

bool abbreviates(const Entry& e, const std::string& q)
{
    if (q.size() >= abbreviationLimit || e.joinedStarts.size() > abbreviationLimit)
        return false;
    std::vector<std::uint64_t> failed;
    for (std::size_t k = 0; k < e.joinedStarts.size(); ++k) {
        if (e.joined[e.joinedStarts[k]] != q[0])
            continue;
        if (failed.empty())
            failed.assign(e.joinedStarts.size(), 0);
        if (spells(e.joined, e.joinedStarts, k, q, 0, failed))
            return true;
    }
    return false;
}

// Code point by code point: a whole UTF-8 sequence is only ever found where a character starts.
bool isSubsequence(const std::string& q, const std::string& text)
{
    std::size_t pos = 0;
    for (std::size_t i = 0; i < q.size();) {
        const auto lead = static_cast<unsigned char>(q[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::size_t n = std::min(length, q.size() - i);
        const std::size_t at = length == 1 ? text.find(q[i], pos) : text.find(q.data() + i, pos, n);
        if (at == std::string::npos)
            return false;
        pos = at + n;
        i += n;
    }
    return true;
}

// The caller has checked the character masks.
std::optional<MatchTier> classify(const Entry& e, const Query& q)
{
    // Every tier needs the query's characters in order in the folded name or in the Latin form, so
    // that cheap scan settles most names that do not match. For one ASCII character the mask has
    // settled it already.
    bool inFolded = true;
    bool inLatin = !e.latinSame;
    if (q.compact.size() > 1) {
        inFolded = isSubsequence(q.compact, e.folded);
        inLatin = inLatin && isSubsequence(q.compact, e.latin);
        if (!inFolded && !inLatin)
            return std::nullopt;
    }
    if (inFolded) {
        const auto pos = e.folded.find(q.folded);
        if (pos == 0)
            return MatchTier::namePrefix;
        if (pos != std::string::npos)
            return occursAtWordStart(e.folded, e.wordStarts, q.folded) ? MatchTier::wordPrefix
                                                                       : MatchTier::containsOrLatinPrefix;
    }
    if (inLatin) {
        const auto latinPos = e.latin.find(q.folded);
        if (latinPos == 0)
            return MatchTier::containsOrLatinPrefix;
        if (latinPos != std::string::npos)
            return MatchTier::latinContains;
    }
    // The Latin words are the folded name's own when there is no separate Latin form.
    if (e.latinSame ? inFolded : inLatin) {
        if (occursAtWordStart(e.joined, e.joinedStarts, q.compact))
            return MatchTier::latinWords;
        if (abbreviates(e, q.compact))
            return MatchTier::latinInitials;
    }
    if (q.compact.size() > 1)
        return MatchTier::subsequence; // established above
    if (isSubsequence(q.compact, e.folded) || (inLatin && isSubsequence(q.compact, e.latin)))
        return MatchTier::subsequence;
    return std::nullopt;
}

} // namespace

std::vector<std::string> filter(const std::vector<NamedPath>& named, std::string_view query,
    const std::vector<std::string>& recent, const std::vector<std::string>& pinned,
    const JsonLists::Counts& launchCounts)
{
    Engine& en = engine();
    std::lock_guard lock(en.mutex);
    en.refreshLocale();
    const auto q = prepare(query, en.isTurkic());
    if (!q)
        return {};

    const auto& ordered = en.orderedFor(named);
    const bool anyStanding = !recent.empty() || !pinned.empty() || !launchCounts.empty();
    const auto* standing = anyStanding ? &en.standingsFor(recent, pinned, launchCounts) : nullptr;
    if (standing && standing->empty())
        standing = nullptr;

    // The names are visited in collation order and dropped into one bucket per tier, so that the
    // buckets come out sorted without a sort. Matches with a pin, launches or a recent launch are
    // few; they are lifted out, sorted by their full key, and go before the rest of their tier.
    auto& lifted = en.lifted;
    auto& buckets = en.buckets;
    lifted.clear();
    for (auto& bucket : buckets)
        bucket.clear();
    for (const auto& o : ordered) {
        if (q->mask & ~o.mask)
            continue;
        const Entry& entry = en.entry(o.entry);
        const auto t = classify(entry, *q);
        if (!t)
            continue;
        if (standing) {
            const auto it = standing->find(named[o.index].first);
            if (it != standing->end()) {
                const Standing& s = it->second;
                std::uint64_t key = static_cast<std::uint64_t>(*t);
                key = (key << 1) | (s.pinned ? 0 : 1);
                key = (key << countBits) | s.countRank;
                key = (key << recencyBits) | s.recencyRank;
                key = (key << collationBits) | entry.collationRank;
                lifted.push_back({ key, o.index });
                continue;
            }
        }
        buckets[static_cast<std::size_t>(*t)].push_back(o.index);
    }
    std::sort(lifted.begin(), lifted.end(),
        [](const auto& a, const auto& b) { return a.key != b.key ? a.key < b.key : a.index < b.index; });

    std::size_t total = lifted.size();
    for (const auto& bucket : buckets)
        total += bucket.size();
    std::vector<std::string> paths;
    paths.reserve(total);
    std::size_t next = 0;
    for (std::size_t t = 0; t < tierCount; ++t) {
        for (; next < lifted.size() && (lifted[next].key >> tierShift) == t; ++next)
            paths.push_back(named[lifted[next].index].first);
        for (const auto index : buckets[t])
            paths.push_back(named[index].first);
    }
    return paths;
}

std::optional<MatchTier> tier(std::string_view name, std::string_view query)
{
    Engine& en = engine();
    std::lock_guard lock(en.mutex);
    en.refreshLocale();
    const auto q = prepare(query, en.isTurkic());
    if (!q)
        return std::nullopt;
    const Entry& entry = en.entryFor(std::string(name));
    if (q->mask & ~entry.mask)
        return std::nullopt;
    return classify(entry, *q);
}

void warm(const std::vector<std::string>& names)
{
    transliterators();
    {
        Engine& en = engine();
        std::lock_guard lock(en.mutex);
        en.fitList(names.size());
    }
    for (std::size_t from = 0; from < names.size(); from += warmChunk) {
        Engine& en = engine();
        std::lock_guard lock(en.mutex);
        en.refreshLocale();
        const std::size_t to = std::min(names.size(), from + warmChunk);
        for (std::size_t i = from; i < to; ++i)
            en.entryFor(names[i]);
    }
}

CacheStats cacheStats()
{
    Engine& en = engine();
    std::lock_guard lock(en.mutex);
    return en.stats();
}

void clearCache()
{
    Engine& en = engine();
    std::lock_guard lock(en.mutex);
    en.clear();
}

} // namespace veyra::SearchRank
