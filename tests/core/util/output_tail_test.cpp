/*
 * Feeds text in pieces to a buffer that keeps a bounded number of bytes from the end and counts
 * the rest as dropped. The second test then asks it for the last readable lines.
 */
#include "core/util/output_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veyra {
namespace {

TEST(OutputTailTest, KeepsOnlyTheLastBytesHoweverTheyArrive)
{
    // Pieces smaller than, equal to and larger than the bound.
    for (const std::size_t piece : { std::size_t(7), std::size_t(64), std::size_t(1000) }) {
        OutputTail tail(64);
        std::string all;
        for (int i = 0; all.size() < 5000; ++i) {
            // The letter changes with every piece, so bytes kept from the wrong place would show.
            // With pieces of 1000 the text reaches 5000 bytes, of which 4936 are dropped.
            const std::string chunk(piece, char('a' + i % 26));
            all += chunk;
            tail.append(chunk);
            ASSERT_LE(tail.bytes().size(), 64u) << "piece " << piece;
        }
        EXPECT_EQ(tail.bytes(), all.substr(all.size() - 64)) << "piece " << piece;
        EXPECT_EQ(tail.dropped(), all.size() - 64) << "piece " << piece;
    }
}

TEST(OutputTailTest, TheLastLinesWithTextInThem)
{
    struct Case {
        const char* name;
        std::size_t capacity;
        std::vector<std::string> pieces;
        std::size_t lines, characters;
        std::string expected;
    };
    // The character limit includes the ellipsis: five characters of "abcdefghij" are "…ghij". A
    // carriage return ends a line like a line feed does. With a capacity of 8 the buffer holds
    // "xxx", a line break, "end" and another break; "xxx" is the rest of a cut line, so only "end"
    // is returned.
    const std::vector<Case> cases = {
        { "blank lines and spaces go", 1024, { "one\n\n  two  \n\t\n", "three\n\n" }, 6, 600,
            "one\ntwo\nthree" },
        { "only the last few", 1024, { "1\n2\n3\n4\n5\n" }, 2, 600, "4\n5" },
        { "a progress meter's redraws are lines", 1024, { "10%\r50%\r100%\rerror: in use\n" }, 2, 600,
            "100%\nerror: in use" },
        { "a long text loses its beginning", 1024, { "abcdefghij\n" }, 6, 5, "…ghij" },
        { "characters, not bytes", 1024, { "无法卸载应用\n" }, 6, 4, "…载应用" },
        { "the line cut by the bound is left out", 8, { "xxxxxxxxxxxxxxxxxx\nend\n" }, 6, 600, "end" },
        { "a cut inside a character is left out", 6, { "卸载卸载\nok" }, 6, 600, "ok" },
        { "nothing but space", 1024, { " \n\n\t" }, 6, 600, "" },
        { "nothing at all", 1024, {}, 6, 600, "" },
    };
    for (const auto& c : cases) {
        OutputTail tail(c.capacity);
        for (const auto& p : c.pieces)
            tail.append(p);
        EXPECT_EQ(tail.lastLines(c.lines, c.characters), c.expected) << c.name;
    }
}

} // namespace
} // namespace veyra
