/*
 * Looks up syllables, character readings, simplified forms and word readings in constant tables.
 * Characters and words are found by binary search in sorted keys, and the position found indexes
 * the parallel tables. Items of varying length lie end to end, each bounded by its own start and
 * the next one's. Results with text or several readings point into the tables instead of copying.
 */
#include "core/search/han_tables.h"

#include "core/search/han_tables_data.h"

#include <algorithm>

namespace veyra::HanTables {

namespace D = HanTablesData;

namespace {

// Below this no character has a reading or a variant; most text never reaches the searches.
constexpr char32_t firstHan = 0x2E80;

} // namespace

std::string_view syllable(std::uint16_t index)
{
    const std::uint16_t i = index & static_cast<std::uint16_t>(~D::rareBit);
    // The end of a syllable is the next one's start, so the last start only closes the table: with
    // 5 starts, indexes 0 to 3 are valid and 4 gives an empty view.
    if (i + 1u >= D::syllableStartsCount)
        return {};
    return { D::syllableText + D::syllableStarts[i],
        static_cast<std::size_t>(D::syllableStarts[i + 1] - D::syllableStarts[i]) };
}

// `i` is not checked and must be below the count. The rare bit travels in the reading itself, and
// the second value is true when it is clear.
Reading Readings::operator[](std::size_t i) const
{
    const std::uint16_t r = first[i];
    return { syllable(r), (r & D::rareBit) == 0 };
}

Readings readings(char32_t c)
{
    Readings out;
    if (c < firstHan)
        return out;
    const auto* end = D::charCodes + D::charCodesCount;
    const auto* it = std::lower_bound(D::charCodes, end, static_cast<std::uint32_t>(c));
    if (it == end || *it != c)
        return out;
    const auto i = static_cast<std::size_t>(it - D::charCodes);
    out.first = D::charReadings + D::charFirst[i];
    // Starts of 10 and 12 mean two readings, at places 10 and 11 of charReadings.
    out.count = D::charFirst[i + 1] - D::charFirst[i];
    return out;
}

char32_t simplified(char32_t c)
{
    if (c < firstHan)
        return c;
    const auto* end = D::foldFrom + D::foldFromCount;
    const auto* it = std::lower_bound(D::foldFrom, end, static_cast<std::uint32_t>(c));
    if (it == end || *it != c)
        return c;
    return D::foldTo[it - D::foldFrom];
}

WordReading wordReading(std::string_view word)
{
    const std::size_t count = D::wordStartsCount - 1;
    auto key = [](std::size_t i) {
        return std::string_view(D::wordText + D::wordStarts[i], D::wordStarts[i + 1] - D::wordStarts[i]);
    };
    std::size_t lo = 0;
    std::size_t hi = count;
    // Words before `lo` sort below `word` and those from `hi` on do not, so the loop ends on the
    // first word not below it. This needs the table sorted by bytes, as string_view compares.
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (key(mid) < word)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The bound is tested first, because key(count) would read past the last start.
    if (lo == count || key(lo) != word)
        return {};
    return { D::wordReadings + D::wordReadingStarts[lo],
        D::wordReadingStarts[lo + 1] - D::wordReadingStarts[lo] };
}

std::size_t maxWordChars()
{
    return D::wordMaxChars;
}

// Adds up element counts times element sizes by hand, so a table added or given another element
// type has to be changed here too.
std::size_t dataBytes()
{
    return D::syllableTextSize + D::syllableStartsCount * sizeof(std::uint16_t)
        + D::charCodesCount * sizeof(std::uint32_t) + D::charFirstCount * sizeof(std::uint32_t)
        + D::charReadingsCount * sizeof(std::uint16_t) + D::foldFromCount * sizeof(std::uint32_t)
        + D::foldToCount * sizeof(std::uint32_t) + D::wordTextSize
        + D::wordStartsCount * sizeof(std::uint32_t) + D::wordReadingStartsCount * sizeof(std::uint32_t)
        + D::wordReadingsCount * sizeof(std::uint16_t);
}

} // namespace veyra::HanTables
