/*
 * Gives typed access to the settings over one shared key-value store, which is created on first
 * use unless useStore supplied another. Getters that depend on registered defaults call
 * registerDefaults first, which does its work once per store and also runs the density migration.
 * Enum settings are stored as text and numbers are brought into range, so an unexpected stored
 * value reads as a usable one.
 */
#include "core/state/preferences.h"

#include <limits>

namespace veyra::Preferences {
namespace {

struct Registry {
    std::shared_ptr<DefaultsStore> store;
    bool didRegisterDefaults = false;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// Absent or unknown text gives the first case, so reordering the cases of an enum changes its
// fallback.
template <class E> E parsedOrFirst(const std::optional<std::string>& text)
{
    if (text)
        if (auto value = fromRaw<E>(*text))
            return *value;
    return allCases<E>()[0];
}

} // namespace

DefaultsStore& store()
{
    auto& r = registry();
    if (!r.store)
        r.store = std::make_shared<JsonDefaultsStore>(JsonDefaultsStore::defaultFile());
    // The reference does not share ownership, so it should not be held across a call to useStore.
    return *r.store;
}

void useStore(std::shared_ptr<DefaultsStore> replacement)
{
    // A null replacement is allowed: the next call to store() then creates the file-backed one
    // again.
    registry().store = std::move(replacement);
    // Cleared so that the new store gets its own defaults and migration check.
    registry().didRegisterDefaults = false;
}

void registerDefaults()
{
    auto& r = registry();
    if (r.didRegisterDefaults)
        return;
    r.didRegisterDefaults = true;
    auto& s = store();
    s.registerDefaults({
        { Keys::showRecents, true },
        { Keys::recentsMaxCount, 0 },
        { Keys::gridDensity, "automatic" },
        { Keys::screenPlacement, "mouse" },
        { Keys::appearanceMode, "system" },
        { Keys::showInDock, true },
        { Keys::includeDesktopEntries, true },
    });

    // Users of the earlier default "standard" move once to "automatic"; the marker is written first so
    // a later explicit choice of "standard" stays.
    if (s.boolForKey(Keys::densityMigrated))
        return;
    s.setBool(Keys::densityMigrated, true);
    // Looked up apart from the text below, to tell a value the user has from a registered default.
    // A missing value, or one that does not read as text, is written as "automatic" too; other
    // stored text stays.
    auto stored = s.userValue(Keys::gridDensity);
    auto text = s.stringForKey(Keys::gridDensity);
    if (text == std::optional<std::string>("standard") || !stored || !text)
        s.setString(Keys::gridDensity, "automatic");
}

bool didShowWelcome()
{
    return store().boolForKey(Keys::didShowWelcome);
}
void setDidShowWelcome(bool value)
{
    store().setBool(Keys::didShowWelcome, value);
}

bool showRecents()
{
    registerDefaults();
    return store().boolForKey(Keys::showRecents);
}
void setShowRecents(bool value)
{
    store().setBool(Keys::showRecents, value);
}

std::int64_t recentsMaxCount()
{
    registerDefaults();
    return store().integerForKey(Keys::recentsMaxCount);
}
void setRecentsMaxCount(std::int64_t value)
{
    // Anything below 1 is stored as 0, so -5 and 0 leave the same value.
    store().setInteger(Keys::recentsMaxCount, value < 1 ? 0 : value);
}

GridDensity gridDensity()
{
    registerDefaults();
    return parsedOrFirst<GridDensity>(store().stringForKey(Keys::gridDensity));
}
void setGridDensity(GridDensity value)
{
    store().setString(Keys::gridDensity, std::string(rawValue(value)));
}

ScreenPlacement screenPlacement()
{
    registerDefaults();
    // Compared by hand, so unknown text means mouse whatever the order of the enum's cases.
    const auto text = store().stringForKey(Keys::screenPlacement).value_or("mouse");
    if (text == "main")
        return ScreenPlacement::main;
    if (text == "last")
        return ScreenPlacement::last;
    return ScreenPlacement::mouse;
}
void setScreenPlacement(ScreenPlacement value)
{
    store().setString(Keys::screenPlacement, std::string(rawValue(value)));
}

std::uint32_t lastScreenNumber()
{
    registerDefaults();
    const auto n = store().integerForKey(Keys::lastScreenNumber);
    // Checked before narrowing, which would wrap: -1 would become 4294967295 instead of 0.
    if (n < 0 || n > static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max()))
        return 0;
    return static_cast<std::uint32_t>(n);
}
void setLastScreenNumber(std::uint32_t value)
{
    store().setInteger(Keys::lastScreenNumber, static_cast<std::int64_t>(value));
}

AppearanceMode appearanceMode()
{
    registerDefaults();
    return parsedOrFirst<AppearanceMode>(store().stringForKey(Keys::appearanceMode));
}
void setAppearanceMode(AppearanceMode value)
{
    store().setString(Keys::appearanceMode, std::string(rawValue(value)));
}

bool showInDock()
{
    registerDefaults();
    return store().boolForKey(Keys::showInDock);
}
void setShowInDock(bool value)
{
    store().setBool(Keys::showInDock, value);
}

bool includeDesktopEntries()
{
    auto& s = store();
    // A missing key counts as true here, so this getter works without registerDefaults and does
    // not set off the migration.
    return s.object(Keys::includeDesktopEntries) ? s.boolForKey(Keys::includeDesktopEntries) : true;
}
void setIncludeDesktopEntries(bool value)
{
    store().setBool(Keys::includeDesktopEntries, value);
}

} // namespace veyra::Preferences
