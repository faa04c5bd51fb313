/*
 * Checks the extra search words a user gives to apps, from the typed text to the file on disk.
 * Typed text is split into words within fixed limits, and the file's JSON maps each app's path to
 * its words; entries that don't fit this form are skipped while the rest are kept. The last tests
 * go through FileStateStore, which loads, saves and refreshes the words as one part of the user's
 * state.
 */
#include "core/state/aliases.h"

#include "core/state/defaults_store.h"
#include "core/state/file_state_store.h"
#include "core/state/preferences.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

using testing::readText;
using testing::writeText;
using Words = std::vector<std::string>;

TEST(AliasesTest, ParseSplitsAtSpacesCommasAndChineseMarks)
{
    struct Case {
        const char* text;
        Words words;
    };
    const Case cases[] = {
        { "工作 办公", { "工作", "办公" } },
        { "工作，办公、聊天；会议", { "工作", "办公", "聊天", "会议" } },
        { " work, office ;; chat\t", { "work", "office", "chat" } },
        { "工作\u3000工作 办公", { "工作", "办公" } },
        { "", {} },
        { " ,，、 ", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Aliases::parse(c.text), c.words) << c.text;
    EXPECT_EQ(Aliases::join({ "工作", "办公" }), "工作 办公");
}

TEST(AliasesTest, HugeInputIsBounded)
{
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += "w" + std::to_string(i) + " ";
    EXPECT_EQ(Aliases::parse(many).size(), Aliases::maxWords);
    std::string longWord;
    // The character takes three bytes in UTF-8, so the word is 600 bytes long. A cut at a length
    // that is no multiple of 3 would leave half a character.
    for (int i = 0; i < 200; ++i)
        longWord += "长";
    const auto words = Aliases::parse(longWord);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_LE(words[0].size(), Aliases::maxWordBytes);
    EXPECT_EQ(words[0].size() % 3, 0u) << "cut between characters";
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    // Neither that nor the invalid byte 0xff may throw.
    EXPECT_NO_THROW(Aliases::parse(std::string("a\0b\xff,c", 6)));
}

TEST(AliasesTest, TheFilesFormRoundTripsAndSkipsWhatIsNotWords)
{
    const Aliases::Map map { { "/apps/企业微信.desktop", { "工作", "办公" } },
        { "/apps/Mail.app", { "post" } } };
    EXPECT_EQ(Aliases::decode(Aliases::encode(map)), map);
    // Only /b survives: its two entries are the same word once trimmed. One number spoils the
    // whole list of /a, an empty path names no app, /c is no list, and /d and /e hold no word.
    const auto document = nlohmann::json::parse(
        R"({"/a": ["x", 2], "/b": [" y ", "y"], "": ["z"], "/c": "w", "/d": [], "/e": [","]})");
    EXPECT_EQ(Aliases::decode(document), (Aliases::Map { { "/b", { "y" } } }));
    EXPECT_TRUE(Aliases::decode(nlohmann::json::array()).empty());
    EXPECT_TRUE(Aliases::accepts(nlohmann::json::object()));
    EXPECT_FALSE(Aliases::accepts(nlohmann::json::array()));
    // A path in the list that has no words adds no entry.
    EXPECT_EQ(Aliases::kept(map, { "/apps/Mail.app", "/other" }),
        (Aliases::Map { { "/apps/Mail.app", { "post" } } }));
}

TEST(AliasesTest, TheTextReaderSkipsWhatIsNotWordsWhateverItNests)
{
    // The key /f comes twice and the last one counts, so its earlier list is dropped as well.
    // Words from the file are split like typed ones: "v w" becomes two.
    const auto read = Aliases::decodeText(
        R"({"/a": ["x", {"y": ["z"]}], "/b": ["y", "v w"], "/c": {"d": ["e"]}, "/e": [["f"]], "/f": ["g"],)"
        R"( "/f": 1, "/g": [null]})");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, (Aliases::Map { { "/b", { "y", "v", "w" } } }));
    EXPECT_FALSE(Aliases::decodeText("[]").has_value());
    EXPECT_FALSE(Aliases::decodeText(R"("/a")").has_value());
    EXPECT_FALSE(Aliases::decodeText(R"({"/a": ["x"])").has_value());
    // Accepting looks at the outer form: an object will do, even when none of its entries holds
    // words.
    EXPECT_TRUE(Aliases::acceptsText(R"({"/a": 1})"));
    EXPECT_FALSE(Aliases::acceptsText("[1]"));
}

class AliasesFileTest : public ::testing::Test {
protected:
    // The preferences are kept in memory, so each test begins with empty ones.
    void SetUp() override { Preferences::useStore(std::make_shared<MemoryDefaultsStore>()); }
    testing::TempUserFolders folders;
    std::filesystem::path file() const { return folders.data() / "aliases.json"; }
};

TEST_F(AliasesFileTest, StoredInTheDataFolderDurablyAndReadBack)
{
    UserState state;
    state.aliases = { { "/apps/企业微信.desktop", { "工作" } } };
    {
        // The store goes out of scope without a flush, and the file has to be complete by then. A
        // second store reads it back, so the words can't come from the first one's memory.
        FileStateStore store;
        store.load();
        store.save(static_cast<unsigned>(StatePart::aliases), state);
    }
    EXPECT_EQ(readText(file()), R"({"/apps/企业微信.desktop":["工作"]})");
    FileStateStore store;
    EXPECT_EQ(store.load().aliases, state.aliases);
}

TEST_F(AliasesFileTest, AnUnreadableFileLoadsEmptyAndIsKeptAside)
{
    writeText(file(), "not json");
    FileStateStore store;
    UserState state = store.load();
    EXPECT_TRUE(state.aliases.empty());
    state.aliases = { { "/c", { "c" } } };
    store.save(static_cast<unsigned>(StatePart::aliases), state);
    // This store is still alive, so the save is forced out before the files are read.
    store.flush();
    EXPECT_EQ(readText(folders.data() / "aliases.json.unreadable"), "not json");
    EXPECT_EQ(FileStateStore::read().aliases, state.aliases);
}

TEST_F(AliasesFileTest, AChangeOnDiskIsReported)
{
    // The load comes first, to give the refresh something to compare the changed file with. The
    // refresh names the changed parts and updates the state in place.
    FileStateStore store;
    UserState state = store.load();
    writeText(file(), R"({"/a": ["x"]})");
    EXPECT_TRUE(has(store.refresh(state), StatePart::aliases));
    EXPECT_EQ(state.aliases, (Aliases::Map { { "/a", { "x" } } }));
}

} // namespace
} // namespace veyra
