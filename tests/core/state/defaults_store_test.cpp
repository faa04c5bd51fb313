/*
 * Checks how typed reads are derived from the JSON value held under a key, first in a store kept
 * in memory and then in one backed by a settings file. A read takes the user's own value and falls
 * back to the registered default where there is none of a usable shape. The file tests change the
 * file behind a live store and read through it again, so they rely on a read noticing the change.
 * A broken file costs neither its text, which is copied aside, nor the values read before it
 * broke.
 */
#include "core/state/defaults_store.h"

#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace veyra {
namespace {

using testing::readText;
using testing::writeText;
using Value = DefaultsStore::Value;

TEST(DefaultsStoreTest, CoercesLikeADefaultsStore)
{
    MemoryDefaultsStore s;
    struct Case {
        Value stored;
        bool asBool;
        std::int64_t asInteger;
        std::optional<std::string> asString;
    };
    // The three readers may disagree on one value: 2.9 is cut to 2 as an integer but stays "2.9"
    // as text, and "YES" is true while its integer is 0.
    const Case cases[] = {
        { true, true, 1, "1" },
        { false, false, 0, "0" },
        { 0, false, 0, "0" },
        { 7, true, 7, "7" },
        { 2.9, true, 2, "2.9" },
        { "YES", true, 0, "YES" },
        { "true", true, 0, "true" },
        { "1", true, 1, "1" },
        { "42", true, 42, "42" },
        { "no", false, 0, "no" },
        { "", false, 0, "" },
    };
    for (const auto& c : cases) {
        s.setUserValue("k", c.stored);
        EXPECT_EQ(s.boolForKey("k"), c.asBool) << c.stored.dump();
        EXPECT_EQ(s.integerForKey("k"), c.asInteger) << c.stored.dump();
        EXPECT_EQ(s.stringForKey("k"), c.asString) << c.stored.dump();
    }
}

TEST(DefaultsStoreTest, AbsentKeysFallThroughToTheRegistration)
{
    MemoryDefaultsStore s;
    EXPECT_FALSE(s.boolForKey("k"));
    EXPECT_EQ(s.stringForKey("k"), std::nullopt);
    s.registerDefaults({ { "k", true } });
    EXPECT_TRUE(s.boolForKey("k"));
    // A stored false has to beat the registered true. A store that took false for "not set" would
    // still answer true here.
    s.setBool("k", false);
    EXPECT_FALSE(s.boolForKey("k"));
}

class JsonDefaultsStoreTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    std::filesystem::path file = dir / "Vorela" / "settings.json";
};

TEST_F(JsonDefaultsStoreTest, PersistsAndSeesOwnAndOtherWrites)
{
    JsonDefaultsStore a(file);
    a.setString("vorela.gridDensity", "compact");
    EXPECT_EQ(a.stringForKey("vorela.gridDensity"), "compact");
    JsonDefaultsStore b(file);
    EXPECT_EQ(b.stringForKey("vorela.gridDensity"), "compact");
    b.setBool("vorela.showRecents", false);
    EXPECT_FALSE(a.boolForKey("vorela.showRecents")) << "another writer's change is seen";
    EXPECT_EQ(a.stringForKey("vorela.gridDensity"), "compact");
}

TEST_F(JsonDefaultsStoreTest, ANonsenseFileReadsAsEmptyAndIsKeptAside)
{
    // Valid JSON that is no object, an object cut off in the middle, a byte that is not UTF-8, and
    // a bare null: these four are handled alike.
    for (const char* text : { "[1,2,3]", "{\"vorela.showRecents\":", "\xff", "null" }) {
        writeText(file, text);
        JsonDefaultsStore s(file);
        s.registerDefaults({ { "vorela.showRecents", true } });
        EXPECT_TRUE(s.boolForKey("vorela.showRecents")) << text;
        s.setInteger("vorela.recentsMaxCount", 4);
        // The copy is overwritten on each pass, so it holds the text of this pass and not that of
        // the first.
        EXPECT_EQ(readText(dir / "Vorela" / "settings.json.unreadable"), text);
        EXPECT_EQ(JsonDefaultsStore(file).integerForKey("vorela.recentsMaxCount"), 4);
    }
}

TEST_F(JsonDefaultsStoreTest, ValuesOfOtherShapesReadAsAbsent)
{
    // The file as a whole is a good object here, so the fallback is decided per key: an array or
    // an object is no string or bool, and null counts as no value even for userValue.
    writeText(file, R"({"vorela.gridDensity":["compact"],"vorela.showRecents":{"x":1},"vorela.n":null})");
    JsonDefaultsStore s(file);
    s.registerDefaults({ { "vorela.gridDensity", "automatic" } });
    EXPECT_EQ(s.stringForKey("vorela.gridDensity"), "automatic");
    EXPECT_FALSE(s.boolForKey("vorela.showRecents"));
    EXPECT_EQ(s.userValue("vorela.n"), std::nullopt);
}

TEST_F(JsonDefaultsStoreTest, AFailedWriteStillHoldsForTheRun)
{
    // A plain file in the folder's place makes the write fail whatever the permissions are.
    writeText(dir / "Vorela", "a file where the folder should be");
    JsonDefaultsStore s(dir / "Vorela" / "settings.json");
    s.setBool("vorela.showInDock", false);
    EXPECT_FALSE(s.boolForKey("vorela.showInDock"));
    EXPECT_EQ(readText(dir / "Vorela"), "a file where the folder should be");
}

// A settings.json broken while the program ran reset every setting without a word, and the next change
// wrote a file holding only that one key (the welcome came back at the next start).
TEST_F(JsonDefaultsStoreTest, AFileBrokenWhileRunningKeepsTheValuesReadBeforeAndTheNextWriteHoldsThemAll)
{
    const auto copy = dir / "Vorela" / "settings.json.unreadable";
    writeText(file, R"({"vorela.didShowWelcome":true,"vorela.gridDensity":"compact"})");
    JsonDefaultsStore s(file);
    // The registered density differs from the stored one, so a broken file wrongly read as empty
    // would show up as "automatic" instead of "compact".
    s.registerDefaults({ { "vorela.gridDensity", "automatic" }, { "vorela.showRecents", true } });
    ASSERT_EQ(s.stringForKey("vorela.gridDensity"), "compact");
    EXPECT_EQ(s.takeUnreadable(), std::nullopt);

    const std::string broken = R"({"vorela.didShowWelcome":true,"vorela.gridDensity":)";
    writeText(file, broken);
    EXPECT_TRUE(s.boolForKey("vorela.didShowWelcome"));
    EXPECT_EQ(s.stringForKey("vorela.gridDensity"), "compact");
    EXPECT_EQ(s.takeUnreadable(), (DefaultsStore::Unreadable { copy, true }));
    EXPECT_EQ(s.takeUnreadable(), std::nullopt) << "told once";

    s.setBool("vorela.showRecents", false);
    EXPECT_EQ(readText(copy), broken);
    EXPECT_EQ(nlohmann::json::parse(readText(file)),
        (nlohmann::json { { "vorela.didShowWelcome", true }, { "vorela.gridDensity", "compact" },
            { "vorela.showRecents", false } }));

    // Broken again after that write: told again. A start on a broken file has only the defaults.
    writeText(file, "nonsense");
    EXPECT_EQ(s.stringForKey("vorela.gridDensity"), "compact");
    EXPECT_EQ(s.takeUnreadable(), (DefaultsStore::Unreadable { copy, true }));
    JsonDefaultsStore started(file);
    started.registerDefaults({ { "vorela.gridDensity", "automatic" } });
    EXPECT_EQ(started.stringForKey("vorela.gridDensity"), "automatic");
    // The flag tells whether earlier values are still in use: true for s, which had read a good
    // file, false for a store that met the broken one first.
    EXPECT_EQ(started.takeUnreadable(), (DefaultsStore::Unreadable { copy, false }));
}

} // namespace
} // namespace veyra
