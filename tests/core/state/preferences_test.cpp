/*
 * Checks the typed settings on top of a defaults store: their starting values, the one-time change
 * of an old density value, and what is returned for stored values that make no sense. Defaults are
 * registered by the first read that needs them, and the density change runs along with that, so
 * the order of reads matters in several tests. The fixture keeps the store in reach to look at the
 * raw values behind the typed ones.
 */
#include "core/state/preferences.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

using Preferences::ScreenPlacement;

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { Preferences::useStore(store); }
    void TearDown() override { Preferences::useStore(nullptr); }
    // A new process on the same account: the user's values stay, the registration starts over.
    void restart()
    {
        auto next = std::make_shared<MemoryDefaultsStore>();
        // userValue leaves registered defaults out, so just what was really stored is carried
        // over. Without the migration flag the next start would convert the density once more.
        for (const char* key : { Preferences::Keys::gridDensity, Preferences::Keys::densityMigrated })
            if (auto v = store->userValue(key))
                next->setUserValue(key, *v);
        store = next;
        Preferences::useStore(store);
    }
    std::shared_ptr<MemoryDefaultsStore> store = std::make_shared<MemoryDefaultsStore>();
};

TEST_F(PreferencesTest, FreshAccount)
{
    // Has to come first: the reads below register the defaults, and the count of 0 could not be
    // checked after them.
    EXPECT_FALSE(Preferences::didShowWelcome());
    EXPECT_EQ(store->registrationCount(), 0) << "the welcome flag does not register";
    EXPECT_TRUE(Preferences::showRecents());
    EXPECT_TRUE(Preferences::showInDock());
    EXPECT_TRUE(Preferences::includeDesktopEntries());
    EXPECT_EQ(Preferences::recentsMaxCount(), 0);
    EXPECT_EQ(Preferences::gridDensity(), GridDensity::automatic);
    EXPECT_EQ(Preferences::screenPlacement(), ScreenPlacement::mouse);
    EXPECT_EQ(Preferences::appearanceMode(), AppearanceMode::system);
    EXPECT_EQ(Preferences::lastScreenNumber(), 0u);
    EXPECT_EQ(store->userValue(Preferences::Keys::densityMigrated), DefaultsStore::Value(true));
    // The migration stores its result even on a fresh account, so these two are the user's values
    // now and not just registered ones.
    EXPECT_EQ(store->userValue(Preferences::Keys::gridDensity), DefaultsStore::Value("automatic"));
    EXPECT_EQ(store->registrationCount(), 1);
}

TEST_F(PreferencesTest, RegistrationRunsOnce)
{
    Preferences::registerDefaults();
    Preferences::registerDefaults();
    Preferences::showRecents();
    EXPECT_EQ(store->registrationCount(), 1);
}

TEST_F(PreferencesTest, DensityMigration)
{
    // Stored without the migration flag, "standard" is taken for the old default and becomes
    // automatic. Once the flag is set, the same word counts as a choice and survives the restart.
    store->setString(Preferences::Keys::gridDensity, "standard");
    EXPECT_EQ(Preferences::gridDensity(), GridDensity::automatic);
    EXPECT_TRUE(store->boolForKey(Preferences::Keys::densityMigrated));
    Preferences::setGridDensity(GridDensity::standard);
    restart();
    EXPECT_EQ(Preferences::gridDensity(), GridDensity::standard) << "an explicit choice stays";

    store = std::make_shared<MemoryDefaultsStore>();
    Preferences::useStore(store);
    // Other densities pass through the migration unchanged, yet the flag is set, so a later
    // "standard" is kept.
    store->setString(Preferences::Keys::gridDensity, "compact");
    EXPECT_EQ(Preferences::gridDensity(), GridDensity::compact);
    EXPECT_TRUE(store->boolForKey(Preferences::Keys::densityMigrated));
}

TEST_F(PreferencesTest, StoredTextThatNamesNoCaseFallsBack)
{
    struct Case {
        const char* placement;
        ScreenPlacement expected;
    };
    // Names are matched exactly, with case: "Main" is not "main" and falls back to the default,
    // mouse.
    for (auto [text, expected] :
        { Case { "Main", ScreenPlacement::mouse }, Case { "main", ScreenPlacement::main },
            Case { "last", ScreenPlacement::last }, Case { "", ScreenPlacement::mouse } }) {
        store->setString(Preferences::Keys::screenPlacement, text);
        EXPECT_EQ(Preferences::screenPlacement(), expected) << text;
    }
    store->setString(Preferences::Keys::appearanceMode, "Dark");
    EXPECT_EQ(Preferences::appearanceMode(), AppearanceMode::system);
    store->setString(Preferences::Keys::gridDensity, "huge");
    EXPECT_EQ(Preferences::gridDensity(), GridDensity::automatic);
    Preferences::setAppearanceMode(AppearanceMode::light);
    EXPECT_EQ(store->stringForKey(Preferences::Keys::appearanceMode), "light");
}

TEST_F(PreferencesTest, SetterRules)
{
    Preferences::setRecentsMaxCount(-3);
    // The setter itself raises -3 to 0; the raw value shows that the negative number was not
    // stored.
    EXPECT_EQ(store->integerForKey(Preferences::Keys::recentsMaxCount), 0);
    Preferences::setRecentsMaxCount(6);
    EXPECT_EQ(Preferences::recentsMaxCount(), 6);
    Preferences::setLastScreenNumber(4294967295u);
    EXPECT_EQ(Preferences::lastScreenNumber(), 4294967295u);
    // 4294967295 is the largest 32-bit number and is read back whole. One outside the range gives
    // 0 and does not wrap: -1 would otherwise come back as 4294967295.
    store->setInteger(Preferences::Keys::lastScreenNumber, -1);
    EXPECT_EQ(Preferences::lastScreenNumber(), 0u);
    store->setInteger(Preferences::Keys::lastScreenNumber, 4294967296);
    EXPECT_EQ(Preferences::lastScreenNumber(), 0u);
}

TEST(EnumStringsTest, RawValuesTitlesAndOrder)
{
    // Fixes the order of the cases by position. Raw values are the words that get stored, so a
    // changed one would make settings already saved fall back to the default.
    EXPECT_EQ(allCases<GridDensity>()[3], GridDensity::spacious);
    EXPECT_EQ(title(GridDensity::automatic), "自动（按屏幕）");
    EXPECT_EQ(rawValue(ScreenPlacement::last), "last");
    EXPECT_EQ(title(ScreenPlacement::main), "主屏幕");
    EXPECT_EQ(title(AppearanceMode::light), "浅色");
    EXPECT_EQ(fromRaw<AppearanceMode>("dark"), AppearanceMode::dark);
    EXPECT_EQ(fromRaw<AppearanceMode>("DARK"), std::nullopt);
}

} // namespace
} // namespace veyra
