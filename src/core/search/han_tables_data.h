#pragma once
// The arrays behind HanTables, generated at build time by scripts/gen-han-tables (see there for the
// sources and the layout). Read them through HanTables only.

#include <cstddef>
#include <cstdint>

namespace veyra::HanTablesData {

// Syllables in lower-case ASCII without tones ("lv" for lü), concatenated; syllable i is
// syllableText[syllableStarts[i] .. syllableStarts[i + 1]).
extern const char syllableText[];
extern const std::size_t syllableTextSize;
extern const std::uint16_t syllableStarts[];
extern const std::size_t syllableStartsCount;

// Characters with readings, ascending; character i's readings are
// charReadings[charFirst[i] .. charFirst[i + 1]), the customary one first. A reading is a syllable
// index, with rareBit set when the reading is seldom used.
extern const std::uint32_t charCodes[];
extern const std::size_t charCodesCount;
extern const std::uint32_t charFirst[];
extern const std::size_t charFirstCount;
extern const std::uint16_t charReadings[];
extern const std::size_t charReadingsCount;
constexpr std::uint16_t rareBit = 0x8000;

// Traditional (and other variant) characters, ascending, and the simplified ones they fold to.
extern const std::uint32_t foldFrom[];
extern const std::size_t foldFromCount;
extern const std::uint32_t foldTo[];
extern const std::size_t foldToCount;

// Words in folded (simplified) UTF-8, sorted by bytes; word i is
// wordText[wordStarts[i] .. wordStarts[i + 1]) and reads
// wordReadings[wordReadingStarts[i] .. wordReadingStarts[i + 1]), one syllable per character.
extern const char wordText[];
extern const std::size_t wordTextSize;
extern const std::uint32_t wordStarts[];
extern const std::size_t wordStartsCount;
extern const std::uint32_t wordReadingStarts[];
extern const std::size_t wordReadingStartsCount;
extern const std::uint16_t wordReadings[];
extern const std::size_t wordReadingsCount;
extern const std::size_t wordMaxChars;

} // namespace veyra::HanTablesData
