/*
 * Runs the recents code against real JSON files in a temporary user folder: recents.json,
 * pinned.json and launch-counts.json. Most tests either write a file and read it back through
 * Recents, or call Recents and look at the bytes it left. Since the state between calls lives in
 * those files, the order of calls within a test matters.
 */
#include "core/state/recents.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <limits>

namespace veyra {
namespace {

using testing::readText;
using testing::writeText;
using Paths = std::vector<std::string>;

class RecentsTest : public ::testing::Test {
protected:
    testing::TempUserFolders folders;
    std::filesystem::path file(const char* name) const { return folders.data() / name; }
};

TEST_F(RecentsTest, DisplayPutsKnownPinsFirstThenRecents)
{
    EXPECT_TRUE(Recents::display({ "A" }, 5).empty()) << "no files";
    // "gone" is missing from the known set below, so display skips it while the file keeps all six
    // entries.
    writeText(file("pinned.json"), R"(["P1","gone","P2","P3","P4","P5"])");
    writeText(file("recents.json"), R"(["R1","P2","R2","R3"])");
    const std::unordered_set<std::string> known { "P1", "P2", "P3", "P4", "P5", "R1", "R2", "R3" };

    EXPECT_EQ(Recents::display(known, 4), (Paths { "P1", "P2", "P3", "P4" }));
    // Five pins and R1 make six; P2 is next in the recents but already shown as a pin, so R2 takes
    // the seventh place.
    EXPECT_EQ(Recents::display(known, 7), (Paths { "P1", "P2", "P3", "P4", "P5", "R1", "R2" }));
    EXPECT_EQ(Recents::display(known, 20), (Paths { "P1", "P2", "P3", "P4", "P5", "R1", "R2", "R3" }));
    // The third argument stands in for pinned.json: P3 and P1 lead in that order, and the first
    // recent fills the last place.
    EXPECT_EQ(Recents::display(known, 3, Paths { "P3", "P1" }), (Paths { "P3", "P1", "R1" }));
    EXPECT_EQ(Recents::loadPinned().size(), 6u) << "unknown pins stay in the file";
}

TEST_F(RecentsTest, DisplayWithoutALimitIsEmpty)
{
    writeText(file("pinned.json"), R"(["A"])");
    writeText(file("recents.json"), R"(["B"])");
    EXPECT_TRUE(Recents::display({ "A", "B" }, 0).empty());
    EXPECT_TRUE(Recents::display({ "A", "B" }, -1).empty());
}

TEST_F(RecentsTest, RememberKeepsTheNewestTwentyFourAndCounts)
{
    Recents::remember("A");
    Recents::remember("A");
    EXPECT_EQ(Recents::load(), (Paths { "A" }));
    EXPECT_EQ(Recents::launchCounts().at("A"), 2);
    // With "A" that makes 26 names for 24 places, so "A" and "app0" fall off the end, while the
    // counts keep all 26.
    for (int i = 0; i < 25; ++i)
        Recents::remember("app" + std::to_string(i));
    auto recents = Recents::load();
    ASSERT_EQ(recents.size(), 24u);
    EXPECT_EQ(recents.front(), "app24");
    EXPECT_EQ(recents.back(), "app1");
    EXPECT_EQ(Recents::launchCounts().size(), 26u) << "counts are never pruned";
}

TEST_F(RecentsTest, CountAtTheLargestValueStaysThere)
{
    // "A" starts at the largest 64-bit signed value, where adding one would overflow; "B" shows
    // that ordinary counts in the same file still go up.
    writeText(file("launch-counts.json"), R"({"A":9223372036854775807,"B":41})");
    Recents::remember("A");
    Recents::remember("B");
    EXPECT_EQ(Recents::launchCounts().at("A"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Recents::launchCounts().at("B"), 42);
}

TEST_F(RecentsTest, CountsOfAnotherShapeReadAsEmpty)
{
    // One unusable value empties the whole map: a string, a fraction, a number beyond the signed
    // 64-bit range, a list on top, and cut-off JSON.
    for (const char* text :
        { R"({"A":"3"})", R"({"A":1.5})", R"({"A":18446744073709551615})", R"([1,2])", "{" }) {
        writeText(file("launch-counts.json"), text);
        EXPECT_TRUE(Recents::launchCounts().empty()) << text;
    }
    // A number written as 3.0 is whole and is accepted as 3; negative counts are kept too.
    writeText(file("launch-counts.json"), R"({"A":3.0,"B":-2})");
    EXPECT_EQ(Recents::launchCounts(), (JsonLists::Counts { { "A", 3 }, { "B", -2 } }));
}

TEST_F(RecentsTest, PinsHoldSixteenNewestFirst)
{
    for (int i = 0; i < 17; ++i)
        Recents::pin("p" + std::to_string(i));
    auto pins = Recents::loadPinned();
    ASSERT_EQ(pins.size(), 16u);
    EXPECT_EQ(pins.front(), "p16");
    EXPECT_EQ(pins.back(), "p1");
    // Pinning a name already in the list moves it to the front instead of adding a second one, so
    // nothing else is pushed out.
    Recents::pin("p5");
    EXPECT_EQ(Recents::loadPinned().front(), "p5");
    EXPECT_EQ(Recents::loadPinned().size(), 16u);
    EXPECT_TRUE(Recents::isPinned("p5"));
    EXPECT_FALSE(Recents::isPinned("p0"));
}

TEST_F(RecentsTest, ReorderPinned)
{
    writeText(file("pinned.json"), R"(["a","b","c"])");
    // Positions outside the list are clamped: 99 means the end and -3 the front.
    Recents::reorderPinned("a", 99);
    EXPECT_EQ(Recents::loadPinned(), (Paths { "b", "c", "a" }));
    Recents::reorderPinned("a", -3);
    EXPECT_EQ(Recents::loadPinned(), (Paths { "a", "b", "c" }));
    // The position counts in the list without the moved pin: taking "a" out leaves b, c, and
    // inserting at 1 gives b, a, c.
    Recents::reorderPinned("a", 1);
    EXPECT_EQ(Recents::loadPinned(), (Paths { "b", "a", "c" }));

    // The uneven spacing makes a rewrite with the same entries show up in the comparison.
    const std::string before = R"( [ "b" , "a","c" ] )";
    writeText(file("pinned.json"), before);
    Recents::reorderPinned("zzz", 0);
    EXPECT_EQ(readText(file("pinned.json")), before) << "not even rewritten";
}

TEST_F(RecentsTest, UnpinAndClear)
{
    // No pinned.json exists yet; removing an absent pin still writes an empty list.
    Recents::unpin("x");
    EXPECT_EQ(readText(file("pinned.json")), "[]");
    Recents::pin("P");
    Recents::remember("R");
    Recents::clear();
    EXPECT_EQ(readText(file("recents.json")), "[]");
    EXPECT_EQ(readText(file("launch-counts.json")), "{}");
    EXPECT_EQ(Recents::loadPinned(), (Paths { "P" }));
}

TEST_F(RecentsTest, AListOfAnotherShapeIsReplacedButKeptAside)
{
    writeText(file("recents.json"), R"({"not":"a list"})");
    EXPECT_TRUE(Recents::load().empty());
    Recents::remember("A");
    EXPECT_EQ(Recents::load(), (Paths { "A" }));
    EXPECT_EQ(readText(file("recents.json.unreadable")), R"({"not":"a list"})");
    // A single element that is not a string discards the list, as do a bare string, bytes that are
    // not UTF-8 and an empty file.
    for (const char* text : { R"(["a",1])", R"("a")", "\xff\xfe", "" }) {
        writeText(file("recents.json"), text);
        EXPECT_TRUE(Recents::load().empty()) << text;
    }
}

TEST_F(RecentsTest, EscapedSlashesReadLikePlainOnes)
{
    writeText(file("recents.json"), R"(["\/Applications\/A.app"])");
    EXPECT_EQ(Recents::load(), (Paths { "/Applications/A.app" }));
}

} // namespace
} // namespace veyra
