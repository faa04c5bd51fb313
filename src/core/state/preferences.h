#pragma once
// Every setting of the program, each backed by one "vorela." key of the settings store. Nothing is
// cached: each read asks the store, each write goes straight into it. Main thread.

#include "core/geometry/grid_density.h"
#include "core/state/appearance_mode.h"
#include "core/state/defaults_store.h"

#include <cstdint>
#include <memory>

namespace veyra::Preferences {

enum class ScreenPlacement { mouse, main, last };

namespace Keys {
inline constexpr const char* didShowWelcome = "vorela.didShowWelcome";
inline constexpr const char* showRecents = "vorela.showRecents";
inline constexpr const char* recentsMaxCount = "vorela.recentsMaxCount";
inline constexpr const char* gridDensity = "vorela.gridDensity";
inline constexpr const char* screenPlacement = "vorela.screenPlacement";
inline constexpr const char* lastScreenNumber = "vorela.lastScreenNumber";
inline constexpr const char* appearanceMode = "vorela.appearanceMode";
inline constexpr const char* showInDock = "vorela.showInDock";
inline constexpr const char* includeDesktopEntries = "vorela.includeDesktopEntries";
inline constexpr const char* densityMigrated = "vorela.gridDensityAutoMigrated.v1";
} // namespace Keys

// The store behind every setting: the settings file unless a test installed another. Installing a
// store also starts a fresh registration, as a new process would.
DefaultsStore& store();
void useStore(std::shared_ptr<DefaultsStore> store);

// Registers the defaults and runs the one-time density migration; only the first call does anything.
void registerDefaults();

bool didShowWelcome();
void setDidShowWelcome(bool value);
bool showRecents();
void setShowRecents(bool value);
// 0 means as many as the grid has columns.
std::int64_t recentsMaxCount();
void setRecentsMaxCount(std::int64_t value); // values below 1 are stored as 0
GridDensity gridDensity();
void setGridDensity(GridDensity value);
ScreenPlacement screenPlacement();
void setScreenPlacement(ScreenPlacement value);
// The screen the launcher was last shown on; 0 means none (also for stored values out of range).
std::uint32_t lastScreenNumber();
void setLastScreenNumber(std::uint32_t value);
AppearanceMode appearanceMode();
void setAppearanceMode(AppearanceMode value);
bool showInDock();
void setShowInDock(bool value);
// Whether desktop entries join the bundles. Read without registering, so the check mode may use it.
bool includeDesktopEntries();
void setIncludeDesktopEntries(bool value);

} // namespace veyra::Preferences

namespace veyra {
template <> struct EnumTraits<Preferences::ScreenPlacement> {
    static constexpr std::array<EnumCase<Preferences::ScreenPlacement>, 3> cases { {
        { Preferences::ScreenPlacement::mouse, "mouse", "鼠标所在屏幕" },
        { Preferences::ScreenPlacement::main, "main", "主屏幕" },
        { Preferences::ScreenPlacement::last, "last", "上次打开的屏幕" },
    } };
};
} // namespace veyra
