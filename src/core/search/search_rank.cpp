#include "core/search/search_rank.h"

#include "core/search/han_tables.h"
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
#include <system_error>
#include <thread>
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
// A long list is scanned in slices of at least this many names, on up to this many threads.
constexpr std::size_t scanSlice = 4096;
constexpr std::size_t scanThreads = 4;
// Longest query and most words the abbreviation search handles; longer ones skip that tier.
constexpr std::size_t abbreviationLimit = 64;
// Longest text the Latin form keeps alternative spellings for; the rest has its first spellings.
constexpr std::size_t alternativesLimit = std::numeric_limits<std::uint16_t>::max();

// Letters of scripts other than Han (which the reading tables cover) to Latin; Latin, Common and
// Inherited characters are left alone, which keeps the transform cheap.
constexpr const char* scriptRule = "[[:^Latin:]&[:^Common:]&[:^Inherited:]] Any-Latin";
// Then what is left outside ASCII (æ, ø, ł, fullwidth forms) to ASCII.
constexpr const char* asciiRule = "[:^ASCII:] Latin-ASCII";

// Sort key fields, most significant first: grade (tier, reading, word, kind of name), unpinned,
// launch-count rank, recency rank, collation rank.
constexpr int recencyBits = 12;
constexpr int countBits = 16;
constexpr int collationBits = 24;
constexpr std::uint64_t recencyMax = (1ULL << recencyBits) - 1;
constexpr std::uint64_t countMax = (1ULL << countBits) - 1;
constexpr std::uint64_t collationMax = (1ULL << collationBits) - 1;
constexpr int gradeShift = 1 + countBits + recencyBits + collationBits;
constexpr std::size_t tierCount = static_cast<std::size_t>(MatchTier::subsequence) + 1;
constexpr std::size_t kindCount = static_cast<std::size_t>(NameKind::command) + 1;
// Within a tier: the shown name before the other names, in NameKind's order; then common readings
// before rare ones; then a match from the first word before one from a later word.
constexpr std::size_t gradeCount = tierCount * 2 * 2 * kindCount;
static_assert(gradeCount < (1u << (64 - gradeShift)));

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

// One more spelling of a word of the Latin form: another reading of a Han character, "lu" for "lv",
// or the character itself (so that "wei信" spells 微信).
struct Alternative {
    std::uint16_t offset; // in Entry::altText
    std::uint8_t length;
    bool rare;
};

struct Entry {
    std::string folded;
    std::vector<std::uint16_t> wordStarts; // in `folded`
    std::string latin; // empty when it would equal `folded`
    std::string joined; // the Latin form's words, each in its first spelling, without separators
    std::vector<std::uint16_t> joinedStarts; // where each word begins in `joined`
    // Word k's other spellings are alternatives[altFirst[k] .. altFirst[k + 1]); both empty when no
    // word has any.
    std::vector<std::uint16_t> altFirst;
    std::vector<Alternative> alternatives;
    // Every spelling of every word, word after word: what the lattice can spell lies in it in order.
    std::string altText;
    std::string sortKey; // collation key of the name
    std::uint64_t mask = 0;
    std::uint32_t collationRank = 0;
    bool latinSame = true;
    bool anyRare = false;
};

// Appends a word, in its first spelling, to the joined words.
bool appendWord(Entry& e, std::string_view spelling)
{
    if (spelling.empty() || e.joined.size() + spelling.size() > std::numeric_limits<std::uint16_t>::max())
        return false;
    e.joinedStarts.push_back(static_cast<std::uint16_t>(e.joined.size()));
    e.joined.append(spelling);
    return true;
}

// The same, keeping the lattice's bookkeeping for words that may get other spellings.
bool addWord(Entry& e, std::string_view spelling)
{
    if (!appendWord(e, spelling))
        return false;
    e.altFirst.push_back(static_cast<std::uint16_t>(e.alternatives.size()));
    if (e.altText.size() + spelling.size() <= alternativesLimit)
        e.altText.append(spelling);
    return true;
}

// Another spelling of the word added last, unless it has that spelling already.
void addAlternative(Entry& e, std::string_view spelling, bool rare)
{
    if (spelling.empty() || spelling.size() > std::numeric_limits<std::uint8_t>::max()
        || e.altText.size() + spelling.size() > alternativesLimit || e.altFirst.empty())
        return;
    const std::size_t word = e.joinedStarts.size() - 1;
    const std::size_t begin = e.joinedStarts[word];
    if (std::string_view(e.joined).substr(begin) == spelling)
        return;
    for (std::size_t i = e.altFirst.back(); i < e.alternatives.size(); ++i) {
        Alternative& a = e.alternatives[i];
        if (std::string_view(e.altText).substr(a.offset, a.length) == spelling) {
            a.rare = a.rare && rare;
            return;
        }
    }
    e.alternatives.push_back(
        { static_cast<std::uint16_t>(e.altText.size()), static_cast<std::uint8_t>(spelling.size()), rare });
    e.altText.append(spelling);
    e.anyRare = e.anyRare || rare;
}

struct HanChar {
    char32_t c;
    std::size_t begin; // byte offset in the run
};

// The code points of `text` when every one of them has a Mandarin reading; empty otherwise.
std::vector<HanChar> hanRun(std::string_view text)
{
    std::vector<HanChar> out;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t begin = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0 || HanTables::readings(static_cast<char32_t>(c)).empty())
            return {};
        out.push_back({ static_cast<char32_t>(c), static_cast<std::size_t>(begin) });
    }
    return out;
}

// Whether any character of `text` has a Mandarin reading.
bool hasReadings(std::string_view text)
{
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    for (int32_t i = 0; i < length;) {
        UChar32 c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        U8_NEXT(s, i, length, c);
        if (c >= 0 && !HanTables::readings(static_cast<char32_t>(c)).empty())
            return true;
    }
    return false;
}

// A run of Han characters (folded), one word each: the reading of the longest known word that
// covers the character first, then its other word readings and its own readings (rare ones marked),
// "u" for every "v", and the character itself. The first spellings go to `latin`, space-separated.
void addHanRun(Entry& e, std::string& latin, std::string_view run, const std::vector<HanChar>& chars)
{
    const std::size_t n = chars.size();
    auto bytes = [&](std::size_t from, std::size_t to) {
        const std::size_t end = to < n ? chars[to].begin : run.size();
        return run.substr(chars[from].begin, end - chars[from].begin);
    };
    std::vector<std::string_view> first(n);
    std::vector<std::size_t> cover(n, 0);
    std::vector<std::vector<std::string_view>> fromWords(n);
    const std::size_t longest = HanTables::maxWordChars();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (std::size_t length = std::min(longest, n - i); length >= 2; --length) {
            const HanTables::WordReading word = HanTables::wordReading(bytes(i, i + length));
            if (word.count != length)
                continue;
            for (std::size_t j = 0; j < length; ++j) {
                const std::string_view syllable = HanTables::syllable(word.first[j]);
                auto& known = fromWords[i + j];
                if (std::find(known.begin(), known.end(), syllable) == known.end())
                    known.push_back(syllable);
                if (cover[i + j] < length) {
                    cover[i + j] = length;
                    first[i + j] = syllable;
                }
            }
        }
    }
    std::string u;
    for (std::size_t j = 0; j < n; ++j) {
        const HanTables::Readings readings = HanTables::readings(chars[j].c);
        if (first[j].empty())
            first[j] = readings[0].syllable;
        if (j > 0)
            latin.push_back(' ');
        latin.append(first[j]);
        if (!addWord(e, first[j]))
            return;
        for (const std::string_view syllable : fromWords[j])
            addAlternative(e, syllable, false);
        for (std::size_t r = 0; r < readings.size(); ++r) {
            const HanTables::Reading reading = readings[r];
            const bool inWord
                = std::find(fromWords[j].begin(), fromWords[j].end(), reading.syllable) != fromWords[j].end();
            addAlternative(e, reading.syllable, !reading.common && !inWord);
        }
        // "lv" is also typed "lu".
        auto spellU = [&](std::string_view syllable, bool rare) {
            if (syllable.find('v') == std::string_view::npos)
                return;
            u.assign(syllable);
            std::replace(u.begin(), u.end(), 'v', 'u');
            addAlternative(e, u, rare);
        };
        spellU(first[j], false);
        const std::size_t altEnd = e.alternatives.size();
        for (std::size_t a = e.altFirst.back(); a < altEnd; ++a) {
            const Alternative alt = e.alternatives[a];
            spellU(std::string_view(e.altText).substr(alt.offset, alt.length), alt.rare);
        }
        addAlternative(e, bytes(j, j + 1), false);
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
        otherSlots.clear();
        lastOthers.reset();
        lastNames.clear();
        ordered.clear();
        matchedValid = false;
        ranksStale = false;
        orderStale = true;
        slotStandingsStale = true;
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
        std::uint32_t otherFirst; // in `otherSlots`
        std::uint32_t otherCount;
    };
    // One of an app's other names.
    struct OtherSlot {
        std::uint32_t entry;
        NameKind kind;
    };
    const std::vector<OtherSlot>& otherNameSlots() const { return otherSlots; }

    // The same names in collation order (then list order), with what a search looks at first.
    struct Ordered {
        std::uint64_t mask; // of all the app's names
        std::uint32_t entry;
        std::uint32_t index; // in the caller's list
        std::uint32_t otherFirst;
        std::uint32_t otherCount;
    };

    // The call's names in collation order. Rebuilt only when the names or the ranks change.
    const std::vector<Ordered>& orderedFor(
        const std::vector<NamedPath>& named, const std::shared_ptr<const OtherNames>& others)
    {
        slotsFor(named, others);
        refreshRanks();
        if (orderStale) {
            matchedValid = false;
            ordered.clear();
            for (std::size_t i = 0; i < slots.size(); ++i) {
                const Slot& slot = slots[i];
                std::uint64_t mask = store[slot.entry].mask;
                for (std::uint32_t k = 0; k < slot.otherCount; ++k)
                    mask |= store[otherSlots[slot.otherFirst + k].entry].mask;
                ordered.push_back(
                    { mask, slot.entry, static_cast<std::uint32_t>(i), slot.otherFirst, slot.otherCount });
            }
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
    const std::vector<Slot>& slotsFor(
        const std::vector<NamedPath>& named, const std::shared_ptr<const OtherNames>& others)
    {
        if (others == lastOthers && isLastList(named))
            return slots;
        // Every name of the call: the shown ones first, then the others, app by app.
        std::vector<const std::string*> wanted;
        std::vector<OtherSlot> kinds;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> otherRanges(named.size(), { 0, 0 });
        wanted.reserve(named.size());
        for (const auto& [path, name] : named)
            wanted.push_back(&name);
        if (others) {
            for (std::size_t i = 0; i < named.size(); ++i) {
                const auto it = others->find(named[i].first);
                if (it == others->end())
                    continue;
                otherRanges[i].first = static_cast<std::uint32_t>(kinds.size());
                for (const OtherName& other : it->second) {
                    if (other.kind == NameKind::shown || other.text.empty())
                        continue;
                    wanted.push_back(&other.text);
                    kinds.push_back({ 0, other.kind });
                }
                otherRanges[i].second = static_cast<std::uint32_t>(kinds.size()) - otherRanges[i].first;
            }
        }
        fitList(wanted.size());
        std::vector<std::uint32_t> indexes(wanted.size());
        std::vector<std::size_t> missing;
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            const auto it = byName.find(*wanted[i]);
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
                return slotsFor(named, others);
            }
            for (std::size_t i : missing) {
                const auto [it, inserted]
                    = byName.try_emplace(*wanted[i], static_cast<std::uint32_t>(store.size()));
                if (inserted)
                    store.push_back(build(*wanted[i]));
                indexes[i] = it->second;
            }
            ranksStale = true;
        }
        slots.clear();
        lastNames.clear();
        otherSlots = std::move(kinds);
        for (std::size_t k = 0; k < otherSlots.size(); ++k)
            otherSlots[k].entry = indexes[named.size() + k];
        for (std::size_t i = 0; i < named.size(); ++i) {
            const std::string& name = named[i].second;
            slots.push_back(
                { lastNames.size(), name.size(), indexes[i], otherRanges[i].first, otherRanges[i].second });
            lastNames += name;
        }
        lastOthers = others;
        orderStale = true;
        slotStandingsStale = true;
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
            slotStandingsStale = true;
        }
        return standings;
    }

    // The standing of each name of the last list, or null: looked up once per list and standings,
    // not once per match and keystroke.
    const std::vector<const Standing*>& slotStandings(const std::vector<NamedPath>& named)
    {
        if (slotStandingsStale) {
            slotStanding.assign(named.size(), nullptr);
            for (std::size_t i = 0; i < named.size(); ++i)
                if (const auto it = standings.find(named[i].first); it != standings.end())
                    slotStanding[i] = &it->second;
            slotStandingsStale = false;
        }
        return slotStanding;
    }
    std::vector<const Standing*> slotStanding;
    bool slotStandingsStale = true;

    // What the scan of one run of places found, in visiting order: the matches with a standing
    // (lifted), the others by grade, and the places of all. Kept to save their allocations from
    // keystroke to keystroke.
    struct Match {
        std::uint64_t key;
        std::uint32_t index;
    };
    struct Found {
        std::vector<Match> lifted;
        std::array<std::vector<std::uint32_t>, gradeCount> buckets;
        std::vector<std::uint32_t> places;
        void clear()
        {
            lifted.clear();
            for (auto& bucket : buckets)
                bucket.clear();
            places.clear();
        }
    };
    std::vector<Found> found; // one per slice of the scan
    std::vector<Match> lifted;

    // The last call's matches, as places in `ordered` (ascending), and the query they answer. A query
    // whose folded and compact forms extend those (typing on) can only match among them: every tier
    // looks for the query, or its characters in order, and finds a shorter query wherever it finds
    // a longer one. Valid while `ordered` stays as it is.
    std::vector<std::uint32_t> matched;
    std::vector<std::uint32_t> matching; // the current call's, swapped in when it ends
    std::string matchedFolded;
    std::string matchedCompact;
    bool matchedValid = false;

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
        for (auto& slot : otherSlots)
            slot.entry = moved[slot.entry];
        ranksStale = false;
        orderStale = true;
    }

    CacheStats stats() const
    {
        CacheStats s;
        s.entries = store.size();
        s.bytes = store.capacity() * sizeof(Entry) + byName.bucket_count() * sizeof(void*)
            + slots.capacity() * sizeof(Slot) + otherSlots.capacity() * sizeof(OtherSlot)
            + heapBytes(lastNames);
        for (const auto& [name, index] : byName) {
            // A node: the key, the index, the next pointer and the cached hash.
            s.bytes += sizeof(name) + sizeof(index) + 2 * sizeof(void*) + heapBytes(name);
            const Entry& e = store[index];
            s.bytes += heapBytes(e.folded) + heapBytes(e.wordStarts) + heapBytes(e.latin)
                + heapBytes(e.joined) + heapBytes(e.joinedStarts) + heapBytes(e.altFirst)
                + heapBytes(e.alternatives) + heapBytes(e.altText) + heapBytes(e.sortKey);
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
            for (const auto& w : folded.words)
                appendWord(e, std::string_view(e.folded).substr(w.begin, w.end - w.begin));
        } else {
            buildLatin(e, name, folded.words);
        }
        e.mask
            = characterMask(e.folded) | (e.latinSame ? 0 : characterMask(e.latin)) | characterMask(e.altText);
        e.sortKey = sortKeyOf(name, e.folded);
        e.folded.shrink_to_fit();
        e.latin.shrink_to_fit();
        e.joined.shrink_to_fit();
        e.joinedStarts.shrink_to_fit();
        e.altFirst.shrink_to_fit();
        e.alternatives.shrink_to_fit();
        e.altText.shrink_to_fit();
        e.sortKey.shrink_to_fit();
        return e;
    }

    // The Latin form, word by word: Han runs from the reading tables, other scripts through the
    // transliterator, Latin words as they are (reduced to ASCII). Separators are kept; a space
    // parts words of different scripts that touch ("qq yin yue" for QQ音乐).
    void buildLatin(Entry& e, const std::string& name, const std::vector<TextFold::Span>& words) const
    {
        const std::string_view folded = e.folded;
        std::vector<std::vector<HanChar>> runs(words.size());
        for (std::size_t k = 0; k < words.size(); ++k)
            runs[k] = hanRun(folded.substr(words[k].begin, words[k].end - words[k].begin));
        if (!hasReadings(folded)) {
            // The whole name at once, from the original: a Turkic capital I must reach the ASCII
            // reduction before it is folded to a dotless ı.
            const TextFold::Worded t = TextFold::foldWords(latinOf(name), turkic);
            for (const auto& tw : t.words)
                appendWord(e, std::string_view(t.text).substr(tw.begin, tw.end - tw.begin));
            if (t.text != e.folded) {
                e.latin = t.text;
                e.latinSame = false;
            }
            return;
        }
        std::string latin;
        latin.reserve(folded.size() * 2);
        std::size_t pos = 0;
        bool previousLatin = true;
        for (std::size_t k = 0; k < words.size(); ++k) {
            const TextFold::Span w = words[k];
            const std::string_view word = folded.substr(w.begin, w.end - w.begin);
            const std::vector<HanChar>& han = runs[k];
            const bool plain = han.empty() && isAscii(word);
            if (w.begin > pos)
                latin.append(folded.substr(pos, w.begin - pos));
            else if (k > 0 && (!plain || !previousLatin))
                latin.push_back(' ');
            if (!han.empty()) {
                addHanRun(e, latin, word, han);
            } else if (plain) {
                latin.append(word);
                addWord(e, word);
            } else {
                const TextFold::Worded t = TextFold::foldWords(latinOf(std::string(word)), turkic);
                std::size_t at = 0;
                for (const auto& tw : t.words) {
                    latin.append(t.text, at, tw.end - at);
                    addWord(e, std::string_view(t.text).substr(tw.begin, tw.end - tw.begin));
                    at = tw.end;
                }
                latin.append(t.text, at);
            }
            previousLatin = plain;
            pos = w.end;
        }
        latin.append(folded.substr(pos));
        if (e.alternatives.empty()) {
            e.altFirst.clear();
            e.altText.clear();
        } else {
            e.altFirst.push_back(static_cast<std::uint16_t>(e.alternatives.size()));
        }
        if (latin != folded) {
            e.latin = std::move(latin);
            e.latinSame = false;
        }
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
    std::vector<OtherSlot> otherSlots;
    std::shared_ptr<const OtherNames> lastOthers;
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

enum class Spelling {
    words, // whole words, the last one possibly cut short
    prefixes // a non-empty prefix of each word
};

struct Speller {
    const Entry& e;
    const std::string& q;
    Spelling mode;
    bool allowRare;
    std::vector<std::uint64_t>& failed; // (word, qPos) states known to fail, a bit per qPos

    std::size_t wordCount() const { return e.joinedStarts.size(); }

    // Tries one spelling of a word at qPos.
    bool tryWith(std::string_view spelling, std::size_t word, std::size_t qPos) const
    {
        std::size_t common = 0;
        while (common < spelling.size() && qPos + common < q.size() && spelling[common] == q[qPos + common])
            ++common;
        if (common == 0)
            return false;
        if (mode == Spelling::words || static_cast<unsigned char>(spelling[0]) >= 0x80) {
            // A character stands for itself whole; a word is spelled whole unless the query ends.
            if (common == spelling.size())
                return spells(word + 1, qPos + common);
            return mode == Spelling::words && qPos + common == q.size();
        }
        for (std::size_t take = common; take > 0; --take)
            if (spells(word + 1, qPos + take))
                return true;
        return false;
    }

    // Whether q, from qPos on, is spelled by words `word`, `word + 1`, ...
    bool spells(std::size_t word, std::size_t qPos) const
    {
        if (qPos == q.size())
            return true;
        if (word >= wordCount() || (failed[word] >> qPos & 1))
            return false;
        const std::size_t begin = e.joinedStarts[word];
        const std::size_t end = word + 1 < wordCount() ? e.joinedStarts[word + 1] : e.joined.size();
        if (tryWith(std::string_view(e.joined).substr(begin, end - begin), word, qPos))
            return true;
        if (!e.altFirst.empty()) {
            for (std::size_t i = e.altFirst[word]; i < e.altFirst[word + 1]; ++i) {
                const Alternative& a = e.alternatives[i];
                if ((allowRare || !a.rare)
                    && tryWith(std::string_view(e.altText).substr(a.offset, a.length), word, qPos))
                    return true;
            }
        }
        failed[word] |= 1ULL << qPos;
        return false;
    }

    bool startsWith(std::size_t word, char c) const
    {
        if (e.joined[e.joinedStarts[word]] == c)
            return true;
        if (e.altFirst.empty())
            return false;
        for (std::size_t i = e.altFirst[word]; i < e.altFirst[word + 1]; ++i)
            if (e.altText[e.alternatives[i].offset] == c)
                return true;
        return false;
    }
};

struct Spelled {
    bool rare;
    bool later;
};

// Whether q is spelled from some word on, preferring common readings, then the first word. With
// `loosest`, one search by any reading, for a quick no.
std::optional<Spelled> spellOut(const Entry& e, const std::string& q, Spelling mode, bool loosest = false)
{
    const std::size_t words = e.joinedStarts.size();
    if (words == 0 || q.size() >= abbreviationLimit
        || (mode == Spelling::prefixes && words > abbreviationLimit))
        return std::nullopt;
    thread_local std::vector<std::uint64_t> failed;
    const int firstPass = loosest ? 1 : 0;
    const int lastPass = loosest || e.anyRare ? 1 : 0;
    for (int pass = firstPass; pass <= lastPass; ++pass) {
        bool cleared = false;
        const Speller speller { e, q, mode, pass == 1, failed };
        for (std::size_t k = 0; k < words; ++k) {
            if (!speller.startsWith(k, q[0]))
                continue;
            if (!cleared) {
                failed.assign(words, 0);
                cleared = true;
            }
            if (speller.spells(k, 0))
                return Spelled { pass == 1, k > 0 };
        }
    }
    return std::nullopt;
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

struct Grade {
    MatchTier tier;
    bool rare = false;
    bool later = false;
};

// The caller has checked the character masks. `loose` allows the subsequence tier.
std::optional<Grade> classify(const Entry& e, const Query& q, bool loose)
{
    // Every tier needs the query's characters in order in the folded name, the Latin form or the
    // spellings of its words, so that cheap scan settles most names that do not match. For one
    // ASCII character the mask has settled it already.
    bool inFolded = true;
    bool inLatin = !e.latinSame;
    bool inSpellings = true;
    if (q.compact.size() > 1) {
        inFolded = isSubsequence(q.compact, e.folded);
        inLatin = inLatin && isSubsequence(q.compact, e.latin);
        inSpellings = !e.altText.empty() ? isSubsequence(q.compact, e.altText)
            : e.latinSame                ? inFolded
                                         : inLatin;
        if (!inFolded && !inLatin && !inSpellings)
            return std::nullopt;
    }
    if (inFolded) {
        const auto pos = e.folded.find(q.folded);
        if (pos == 0)
            return Grade { MatchTier::namePrefix };
        if (pos != std::string::npos)
            return Grade { occursAtWordStart(e.folded, e.wordStarts, q.folded)
                    ? MatchTier::wordPrefix
                    : MatchTier::containsOrLatinPrefix };
    }
    if (inLatin) {
        const auto latinPos = e.latin.find(q.folded);
        if (latinPos == 0)
            return Grade { MatchTier::containsOrLatinPrefix };
        if (latinPos != std::string::npos)
            return Grade { MatchTier::latinContains };
    }
    if (inSpellings) {
        if (q.compact.size() >= abbreviationLimit) {
            // Too long for the lattice: the words' first spellings alone.
            if (occursAtWordStart(e.joined, e.joinedStarts, q.compact))
                return Grade { MatchTier::latinWords };
        } else if (q.compact.size() == 1 || e.joinedStarts.size() > abbreviationLimit
            || spellOut(e, q.compact, Spelling::prefixes, true)) {
            // Spelled by prefixes at all (whole words are prefixes too, and for one character the
            // two are the same): now the best way.
            if (const auto s = spellOut(e, q.compact, Spelling::words))
                return Grade { MatchTier::latinWords, s->rare, s->later };
            if (q.compact.size() > 1)
                if (const auto s = spellOut(e, q.compact, Spelling::prefixes))
                    return Grade { MatchTier::latinInitials, s->rare, s->later };
        }
    }
    if (!loose)
        return std::nullopt;
    if (q.compact.size() > 1)
        return (inFolded || inLatin) ? std::optional<Grade>(Grade { MatchTier::subsequence }) : std::nullopt;
    if (isSubsequence(q.compact, e.folded) || (inLatin && isSubsequence(q.compact, e.latin)))
        return Grade { MatchTier::subsequence };
    return std::nullopt;
}

std::size_t gradeIndex(const Grade& g, NameKind kind)
{
    return ((static_cast<std::size_t>(g.tier) * kindCount + static_cast<std::size_t>(kind)) * 2
               + (g.rare ? 1 : 0))
        * 2
        + (g.later ? 1 : 0);
}

} // namespace

std::vector<std::string> filter(const std::vector<NamedPath>& named, std::string_view query,
    const std::vector<std::string>& recent, const std::vector<std::string>& pinned,
    const JsonLists::Counts& launchCounts, std::shared_ptr<const OtherNames> others)
{
    const std::vector<std::size_t> places
        = filterPlaces(named, query, recent, pinned, launchCounts, std::move(others));
    std::vector<std::string> paths;
    paths.reserve(places.size());
    for (const std::size_t place : places)
        paths.push_back(named[place].first);
    return paths;
}

std::vector<std::size_t> filterPlaces(const std::vector<NamedPath>& named, std::string_view query,
    const std::vector<std::string>& recent, const std::vector<std::string>& pinned,
    const JsonLists::Counts& launchCounts, std::shared_ptr<const OtherNames> others)
{
    Engine& en = engine();
    std::lock_guard lock(en.mutex);
    en.refreshLocale();
    const auto q = prepare(query, en.isTurkic());
    if (!q)
        return {};

    const auto& ordered = en.orderedFor(named, others);
    const auto& otherSlots = en.otherNameSlots();
    const bool anyStanding = !recent.empty() || !pinned.empty() || !launchCounts.empty();
    const auto* standing = anyStanding ? &en.standingsFor(recent, pinned, launchCounts) : nullptr;
    if (standing && standing->empty())
        standing = nullptr;
    const auto* bySlot = standing ? &en.slotStandings(named) : nullptr;

    // The names are visited in collation order and dropped into one bucket per grade, so that the
    // buckets come out sorted without a sort. Matches with a pin, launches or a recent launch are
    // few; they are lifted out, sorted by their full key, and go before the rest of their grade.
    const bool narrowing = en.matchedValid && q->folded.starts_with(en.matchedFolded)
        && q->compact.starts_with(en.matchedCompact);
    const auto visit = [&](std::uint32_t place, Engine::Found& f) {
        const auto& o = ordered[place];
        if (q->mask & ~o.mask)
            return;
        const Entry& entry = en.entry(o.entry);
        std::size_t grade = gradeCount;
        if (!(q->mask & ~entry.mask)) {
            if (const auto g = classify(entry, *q, true))
                grade = gradeIndex(*g, NameKind::shown);
        }
        for (std::uint32_t k = 0; k < o.otherCount; ++k) {
            const auto& other = otherSlots[o.otherFirst + k];
            // No match on this kind of name can beat what the app has.
            if (grade < gradeIndex(Grade { MatchTier::namePrefix }, other.kind))
                continue;
            const Entry& e = en.entry(other.entry);
            if (q->mask & ~e.mask)
                continue;
            if (const auto g = classify(e, *q, false))
                grade = std::min(grade, gradeIndex(*g, other.kind));
        }
        if (grade == gradeCount)
            return;
        f.places.push_back(place);
        if (standing) {
            if (const Standing* found = (*bySlot)[o.index]) {
                const Standing& s = *found;
                std::uint64_t key = grade;
                key = (key << 1) | (s.pinned ? 0 : 1);
                key = (key << countBits) | s.countRank;
                key = (key << recencyBits) | s.recencyRank;
                key = (key << collationBits) | std::min<std::uint64_t>(entry.collationRank, collationMax);
                f.lifted.push_back({ key, o.index });
                return;
            }
        }
        f.buckets[grade].push_back(o.index);
    };
    // A long list goes in consecutive slices to a few threads; joined in slice order, their finds are
    // what one scan from front to back finds. The scan only reads the cache, under the caller's lock.
    const std::size_t count = narrowing ? en.matched.size() : ordered.size();
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t slices = std::clamp<std::size_t>(count / scanSlice, 1, std::min(scanThreads, cores));
    auto& found = en.found;
    if (found.size() < slices)
        found.resize(slices);
    const auto scan = [&](std::size_t slice) {
        Engine::Found& f = found[slice];
        f.clear();
        const std::size_t from = count * slice / slices, to = count * (slice + 1) / slices;
        for (std::size_t i = from; i < to; ++i)
            visit(narrowing ? en.matched[i] : static_cast<std::uint32_t>(i), f);
    };
    std::vector<std::thread> helpers;
    for (std::size_t slice = 1; slice < slices; ++slice) {
        try {
            helpers.emplace_back(scan, slice);
        } catch (const std::system_error&) {
            scan(slice); // no thread to be had: this one does it
        }
    }
    scan(0);
    for (auto& helper : helpers)
        helper.join();

    auto& matching = en.matching;
    matching.clear();
    auto& lifted = en.lifted;
    lifted.clear();
    for (std::size_t slice = 0; slice < slices; ++slice) {
        matching.insert(matching.end(), found[slice].places.begin(), found[slice].places.end());
        lifted.insert(lifted.end(), found[slice].lifted.begin(), found[slice].lifted.end());
    }
    std::swap(en.matched, matching);
    en.matchedFolded = q->folded;
    en.matchedCompact = q->compact;
    en.matchedValid = true;
    std::sort(lifted.begin(), lifted.end(),
        [](const auto& a, const auto& b) { return a.key != b.key ? a.key < b.key : a.index < b.index; });

    std::vector<std::size_t> places;
    places.reserve(en.matched.size());
    std::size_t next = 0;
    for (std::size_t g = 0; g < gradeCount; ++g) {
        for (; next < lifted.size() && (lifted[next].key >> gradeShift) == g; ++next)
            places.push_back(lifted[next].index);
        for (std::size_t slice = 0; slice < slices; ++slice)
            places.insert(places.end(), found[slice].buckets[g].begin(), found[slice].buckets[g].end());
    }
    return places;
}

std::optional<Match> match(std::string_view name, std::string_view query)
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
    const auto g = classify(entry, *q, true);
    if (!g)
        return std::nullopt;
    return Match { g->tier, g->rare, g->later };
}

std::optional<MatchTier> tier(std::string_view name, std::string_view query)
{
    const auto m = match(name, query);
    if (!m)
        return std::nullopt;
    return m->tier;
}

void warm(const std::vector<std::string>& names)
{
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
