#pragma once
// Mandarin readings of Han characters and words, and the folding of traditional characters to
// simplified ones, for search. The tables are generated at build time from Unihan (unicode-data) and
// the Luna Pinyin phrase list (rime-data-luna-pinyin) and compiled in as constant data: nothing is
// loaded or allocated at start-up, and only the pages a lookup touches become resident.
//
// Pure functions over constant data; any thread.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veyra::HanTables {

struct Reading {
    std::string_view syllable; // lower-case ASCII, no tone; "lv" for lü
    bool common = true; // the customary reading or one in frequent use
};

// The readings of code point `c` (folded, see `simplified`), the customary one first; an empty range
// when it has no Mandarin reading.
class Readings {
public:
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    Reading operator[](std::size_t i) const;

private:
    friend Readings readings(char32_t c);
    const std::uint16_t* first = nullptr;
    std::size_t count = 0;
};
Readings readings(char32_t c);

// The simplified form of a traditional (or other variant) character; `c` itself otherwise.
char32_t simplified(char32_t c);

// The reading of a word of folded Han text (UTF-8) as syllable indexes, one per character, when the
// phrase list reads it otherwise than its characters' customary readings; empty otherwise.
struct WordReading {
    const std::uint16_t* first = nullptr;
    std::size_t count = 0;
};
WordReading wordReading(std::string_view word);
// The longest word `wordReading` knows, in characters.
std::size_t maxWordChars();

// The syllable with index `index` (from a WordReading).
std::string_view syllable(std::uint16_t index);

// Bytes of constant data the tables occupy.
std::size_t dataBytes();

} // namespace veyra::HanTables
