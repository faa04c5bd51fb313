// Search ranking over 2,000 names (a third Chinese, some accented; a third with other names such as
// keywords, generic and untranslated names, commands): the warm filter against a plain substring
// scan of the same already-folded names, the cold cache build, the cache's memory, and the Chinese
// reading tables' size, resident pages and first-use cost.

#include "bench_report.h"

#include "core/search/han_tables.h"
#include "core/search/han_tables_data.h"
#include "core/search/search_rank.h"
#include "core/search/text_fold.h"

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace veyra;

namespace {

// Number of apps, not of searchable names: with this value 667 apps carry six other names each, so
// `names` ends up with 2,000 + 667 * 6 = 6,002 strings.
constexpr int nameCount = 2000;
// Upper bound for warm filter time over substring floor time. It is only printed beside the
// measured ratio; missing it does not change the exit code.
constexpr double filterGoal = 3.0;

// The first sixteen as before; then pinyin over polyphones, initials, keywords, a full-width and a
// half-converted query.
const std::vector<std::string> queries { "a", "s", "w", "微", "co", "we", "wx", "ma", "vsc", "pho", "wyy",
    "sta", "code", "weix", "mail", "yinl", "yinyue", "ditu", "yinhang", "zsyh", "lvzhou", "chat", "edit",
    "music", "ｗｅｉ", "wei信", "yy", "dt" };

// `named`, `shown` and `folded` run in parallel, one element per app at the same index, and
// substringScan relies on it to turn a hit in `folded[i]` into the path `named[i].first`. `names`
// is longer and has no such index. `recent`, `pinned`, `counts` and `others` refer to apps by
// path.
struct Corpus {
    std::vector<SearchRank::NamedPath> named;
    std::shared_ptr<const SearchRank::OtherNames> others;
    std::vector<std::string> shown;
    std::vector<std::string> names; // shown and other
    std::vector<std::string> folded; // per app: the shown name and its other names, folded
    std::vector<std::string> recent;
    std::vector<std::string> pinned;
    JsonLists::Counts counts;
};

// Built on the first call and then shared by reference, so the benchmarks work on the same data. A
// benchmark calls this before its timing loop to keep the construction out of the measured time.
const Corpus& corpus()
{
    static const Corpus c = [] {
        Corpus c;
        // The fixed seed repeats the same names from run to run. The draws form one sequence, so
        // adding, removing or reordering a draw changes the names generated after it, and with
        // them the match counts and timings.
        std::mt19937 rng(20240611);
        // Returns a copy, which lets the callers join picks with `+`. The pool must not be empty,
        // since its size is the divisor.
        auto pick = [&](const auto& pool) { return pool[rng() % pool.size()]; };
        // Each element is a single character, so the lengths drawn below count characters and not
        // UTF-8 bytes.
        const std::vector<std::string> han { "微", "信", "网", "易", "云", "音", "乐", "爱", "奇", "艺", "腾",
            "讯", "视", "频", "百", "度", "地", "图", "支", "付", "宝", "钉", "淘", "京", "东", "美", "团",
            "饿", "了", "么", "抖", "快", "手", "知", "乎", "豆", "瓣", "小", "红", "书", "画", "笔", "记",
            "工", "具", "助", "理", "游", "戏", "相", "机", "日", "历", "邮", "件", "银", "行", "长", "沙",
            "重", "庆", "绿", "洲", "招", "商" };
        const std::vector<std::string> words { "Visual", "Studio", "Code", "Photo", "Booth", "Mail", "Maps",
            "Safari", "Terminal", "Notes", "Calendar", "Music", "Podcasts", "Stocks", "Weather", "Preview",
            "Keynote", "Numbers", "Pages", "Xcode", "Finder", "Docker", "Slack", "Zoom", "Office", "Word",
            "Excel", "Studio", "Pro", "Player", "Editor", "Manager", "Helper", "Tools", "Sync", "Cloud" };
        const std::vector<std::string> generic { "Browser", "Editor", "Player", "Viewer", "Client",
            "Manager" };
        const std::vector<std::string> keywords { "music", "chat", "edit", "text", "map", "bank", "game",
            "photo", "video", "mail", "音乐", "地图", "银行", "游戏", "聊天" };
        SearchRank::OtherNames others;
        const std::vector<std::string> accented { "Café", "Éditeur", "Ünïcode", "Straße", "Ærø", "Łódź",
            "Señor", "Crème", "Noël", "Größe" };
        // The remainder of i by 3 chooses the kind of app: 0 gives a Chinese name, 1 a Latin name
        // with other names attached, 2 a Latin name alone. That makes 667, 667 and 666 apps.
        for (int i = 0; i < nameCount; ++i) {
            std::string name;
            if (i % 3 == 0) {
                // Two to five characters; about one name in five then gets a Latin word after a
                // space, giving mixed-script names.
                const int length = 2 + static_cast<int>(rng() % 4);
                for (int k = 0; k < length; ++k)
                    name += pick(han);
                if (rng() % 5 == 0)
                    name += " " + pick(words);
            } else {
                const int length = 1 + static_cast<int>(rng() % 3);
                // The accented pool supplies only the first word, and only where i % 7 is 1. App 8
                // gets one; app 15 also leaves remainder 1 but is divisible by 3, so it has
                // already gone to the Chinese branch.
                for (int k = 0; k < length; ++k)
                    name += (k ? " " : "") + (i % 7 == 1 && k == 0 ? pick(accented) : pick(words));
                if (rng() % 4 == 0)
                    name += " " + std::to_string(rng() % 30);
            }
            // The index in the folder keeps paths distinct even when two apps draw the same name.
            // This matters because the path is the key in `others` and `counts`.
            const std::string path = "/Applications/App" + std::to_string(i) + "/" + name + ".app";
            c.named.push_back({ path, name });
            c.names.push_back(name);
            c.shown.push_back(name);
            // Folded with the same second argument as the queries in substringScan; the plain byte
            // search there only makes sense if both sides are folded alike.
            std::string folded = TextFold::fold(name, false);
            if (i % 3 == 1) {
                // A desktop entry's other names: untranslated name, generic name, keywords, command.
                auto& names = others[path];
                const std::string english = pick(words) + " " + pick(words);
                names.push_back({ SearchRank::NameKind::otherName, english });
                names.push_back({ SearchRank::NameKind::genericName, pick(words) + " " + pick(generic) });
                // The middle keyword is two random Chinese characters and the outer two come from
                // the keyword pool, so an app has at least one Chinese keyword.
                for (int k = 0; k < 3; ++k)
                    names.push_back(
                        { SearchRank::NameKind::keyword, k == 1 ? pick(han) + pick(han) : pick(keywords) });
                names.push_back(
                    { SearchRank::NameKind::command, "app" + std::to_string(i) + "-" + pick(keywords) });
                // Other names join the list that gets warmed and are also appended to the app's
                // folded text. The newline between them stops a query from matching across the end
                // of one name and the start of the next, and a single `find` per app covers all
                // its names, so an app counts once per query.
                for (const auto& other : names) {
                    c.names.push_back(other.text);
                    folded += "\n" + TextFold::fold(other.text, false);
                }
            }
            c.folded.push_back(std::move(folded));
        }
        // Moved into the shared pointer only once it is complete, because it is const from here
        // on.
        c.others = std::make_shared<const SearchRank::OtherNames>(std::move(others));
        // Fixed strides spread the chosen apps over the corpus without further random draws. The
        // recent ones are apps 0, 37, 74 up to 851, and the pinned ones 0, 101, 202 and 303.
        for (int i = 0; i < 24; ++i)
            c.recent.push_back(c.named[static_cast<std::size_t>(i * 37 % nameCount)].first);
        for (int i = 0; i < 4; ++i)
            c.pinned.push_back(c.named[static_cast<std::size_t>(i * 101 % nameCount)].first);
        // The stride wraps: i = 154 gives 2002 % 2000, app 2. As 13 and 2,000 share no factor, the
        // 200 apps are all different. Counts run from 1 to 17, and app 0 is recent, pinned and
        // counted at once.
        for (int i = 0; i < 200; ++i)
            c.counts[c.named[static_cast<std::size_t>(i * 13 % nameCount)].first] = 1 + i % 17;
        return c;
    }();
    return c;
}

// One iteration is a full pass over all the queries, so the reported time is for the pass; main
// divides it by the number of queries.
void BM_SearchFilterWarm(benchmark::State& state)
{
    const Corpus& c = corpus();
    // Warms shown and other names alike, since `filter` is also given `others`. Warming only
    // `shown` would leave work on the other names inside the timed loop.
    SearchRank::warm(c.names);
    // An untimed call with a query that is not in `queries`, so whatever the first call has to set
    // up stays out of the measurement.
    SearchRank::filter(c.named, "warm", c.recent, c.pinned, c.counts, c.others);
    std::size_t found = 0;
    for (auto _ : state) {
        for (const auto& q : queries) {
            auto result = SearchRank::filter(c.named, q, c.recent, c.pinned, c.counts, c.others);
            found += result.size();
            benchmark::DoNotOptimize(result.data());
        }
    }
    // `found` grows over all iterations, so dividing gives the matches of one pass. An app matched
    // by several queries counts once for each.
    state.counters["matches"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

// The floor: each query folded once, then every already-folded name scanned for it. The first variant
// hands back the matching paths as `filter` does (so both pay for the same copies), the second only
// their positions.
template <bool returnPaths> void substringScan(benchmark::State& state)
{
    const Corpus& c = corpus();
    std::size_t found = 0;
    for (auto _ : state) {
        for (const auto& query : queries) {
            // Folding stays inside the timed loop because `filter` receives its query unfolded
            // too.
            const std::string q = TextFold::fold(query, false);
            // Decided at compile time, so neither variant pays for a test of the flag while
            // scanning.
            if constexpr (returnPaths) {
                std::vector<std::string> paths;
                for (std::size_t i = 0; i < c.folded.size(); ++i)
                    if (c.folded[i].find(q) != std::string::npos)
                        paths.push_back(c.named[i].first);
                found += paths.size();
                benchmark::DoNotOptimize(paths.data());
            } else {
                std::vector<std::uint32_t> hits;
                for (std::size_t i = 0; i < c.folded.size(); ++i)
                    if (c.folded[i].find(q) != std::string::npos)
                        hits.push_back(static_cast<std::uint32_t>(i));
                found += hits.size();
                benchmark::DoNotOptimize(hits.data());
            }
        }
    }
    state.counters["matches"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void BM_SubstringFloor(benchmark::State& state)
{
    substringScan<true>(state);
}
void BM_SubstringPositions(benchmark::State& state)
{
    substringScan<false>(state);
}

// Clearing is part of the timed loop, so the result covers emptying the cache as well as filling
// it. Only the shown names are warmed, which is why main divides this time by `nameCount`.
void BM_SearchCacheCold(benchmark::State& state)
{
    const Corpus& c = corpus();
    SearchRank::warm();
    for (auto _ : state) {
        SearchRank::clearCache();
        SearchRank::warm(c.shown);
    }
}

// The same with every other name too.
void BM_SearchCacheColdAllNames(benchmark::State& state)
{
    const Corpus& c = corpus();
    for (auto _ : state) {
        SearchRank::clearCache();
        SearchRank::warm(c.names);
    }
    // Counts list elements, repeats included: many keywords and generic names occur more than
    // once.
    state.counters["names"] = static_cast<double>(c.names.size());
}

// Bytes of [data, data + size) in memory, by whole pages.
std::size_t residentBytes(const void* data, std::size_t size)
{
    // `mincore` needs a page-aligned start, so the range is widened to whole pages; the masks work
    // because a page size is a power of two. With 4,096-byte pages, 0x200 bytes at 0x1F00 become
    // 0x1000 to 0x3000, two pages.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size + page - 1) & ~(page - 1);
    std::vector<unsigned char> in((end - begin) / page);
    // A failed call reports 0, which in the output looks the same as nothing being resident.
    if (mincore(reinterpret_cast<void*>(begin), end - begin, in.data()) != 0)
        return 0;
    std::size_t pages = 0;
    // Only the lowest bit of each byte says whether the page is resident; the others are not
    // defined for use.
    for (const unsigned char p : in)
        pages += p & 1;
    return pages * page;
}

// The factors 2 and 4 are the element widths in bytes and must follow the tables' element types.
// Each table is rounded to pages by itself, so a page shared by two neighbouring tables is counted
// twice.
std::size_t tablesResident()
{
    namespace D = HanTablesData;
    return residentBytes(D::syllableText, D::syllableTextSize)
        + residentBytes(D::syllableStarts, D::syllableStartsCount * 2)
        + residentBytes(D::charCodes, D::charCodesCount * 4)
        + residentBytes(D::charFirst, D::charFirstCount * 4)
        + residentBytes(D::charReadings, D::charReadingsCount * 2)
        + residentBytes(D::foldFrom, D::foldFromCount * 4) + residentBytes(D::foldTo, D::foldToCount * 4)
        + residentBytes(D::wordText, D::wordTextSize) + residentBytes(D::wordStarts, D::wordStartsCount * 4)
        + residentBytes(D::wordReadingStarts, D::wordReadingStartsCount * 4)
        + residentBytes(D::wordReadings, D::wordReadingsCount * 2);
}

// `Repetitions(5)` adds "/repeats:5" to the benchmark's name, and main looks the times up under
// that full name. Changing the number here without changing it there makes the lookup return -1
// and the summary line disappear.
BENCHMARK(BM_SearchFilterWarm)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SubstringFloor)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SubstringPositions)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchCacheCold)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchCacheColdAllNames)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Set before the first search call, so code that reads the locale from the environment sees
    // the same one on every machine.
    setenv("LC_ALL", "en_US.UTF-8", 1);
    // The tables are constant data of the program: there is nothing to load, and the first lookups
    // only fault in the pages they touch.
    const std::size_t residentBefore = tablesResident();
    // Must stay after the resident size is taken and before anything else uses the tables, or the
    // lookups would no longer be the first.
    const auto tablesStart = std::chrono::steady_clock::now();
    std::size_t found = 0;
    // Characters are simplified before their readings are looked up; U'網' is the traditional form
    // that exercises that step.
    for (const char32_t c : { U'银', U'行', U'音', U'乐', U'網' })
        found += HanTables::readings(HanTables::simplified(c)).size();
    found += HanTables::wordReading("银行").count + HanTables::wordReading("音乐").count;
    const double tablesMs
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tablesStart).count();
    benchmark::DoNotOptimize(found);
    // Has to be the first warming in the process: these accented and Cyrillic names pay the
    // one-time creation cost, which would otherwise fall into a benchmark.
    const auto start = std::chrono::steady_clock::now();
    SearchRank::warm({ "Café", "Москва" });
    const double createMs
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    bench::RecordingReporter reporter;
    if (const int rc = bench::runBenchmarks(argc, argv, reporter))
        return rc;

    // A benchmark left out by a command-line filter yields -1, hence the `> 0` tests before the
    // results are used.
    const double warm = reporter.seconds("BM_SearchFilterWarm/repeats:5");
    const double floor = reporter.seconds("BM_SubstringFloor/repeats:5");
    const double positions = reporter.seconds("BM_SubstringPositions/repeats:5");
    const double cold = reporter.seconds("BM_SearchCacheCold/repeats:5");
    const double coldAll = reporter.seconds("BM_SearchCacheColdAllNames/repeats:5");
    // Turns seconds per pass into microseconds per query. With 28 queries, a pass of 0.0028 s
    // comes out as 100 us.
    const double perQuery = 1e6 / static_cast<double>(queries.size());
    if (warm > 0 && floor > 0) {
        std::printf("%d names, %zu queries a run: warm filter %.1f us a query, substring floor %.1f us "
                    "(returning paths) and %.1f us (positions only)\n",
            nameCount, queries.size(), warm * perQuery, floor * perQuery, positions * perQuery);
        bench::printGoal("warm filter vs substring floor", warm / floor, filterGoal);
        if (positions > 0)
            std::printf(
                "warm filter vs positions-only scan ratio %.2f (for information)\n", warm / positions);
    }
    // Refilled from empty so that the memory figures cover exactly the corpus names, whichever
    // benchmarks ran and whatever they left in the cache.
    SearchRank::clearCache();
    SearchRank::warm(corpus().names);
    const auto stats = SearchRank::cacheStats();
    std::printf("first non-Han, non-ASCII names (transliterator creation) %.1f ms\n", createMs);
    if (cold > 0)
        std::printf("cold cache build for %d names %.1f ms (%.1f us a name)\n", nameCount, cold * 1e3,
            cold * 1e6 / nameCount);
    if (coldAll > 0)
        std::printf("cold cache build for the %zu shown and other names %.1f ms\n", corpus().names.size(),
            coldAll * 1e3);
    std::printf("cache memory %zu entries, %.0f KiB (%.0f bytes a name)\n", stats.entries,
        static_cast<double>(stats.bytes) / 1024,
        static_cast<double>(stats.bytes) / static_cast<double>(stats.entries));
    // The second resident size is taken here, after the warming above, to compare with the one
    // from the start of main. The goal is only text in the output; nothing tests it.
    std::printf("reading tables: %.0f KiB of constant data in the program; resident %.0f KiB at start, "
                "%.0f KiB after warming the names (goal < 8 MiB)\n",
        static_cast<double>(HanTables::dataBytes()) / 1024, static_cast<double>(residentBefore) / 1024,
        static_cast<double>(tablesResident()) / 1024);
    std::printf("first lookups in the tables %.3f ms (goal < 20 ms; nothing to load)\n", tablesMs);
    return 0;
}
