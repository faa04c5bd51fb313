#pragma once
// The settings the launcher window and its controller go by, as one plain value: light or dark, whether
// the window shows in the taskbar, which screen it opens on and the screen it last opened on (0: none
// recorded). Any thread.

#include "core/state/appearance_mode.h"
#include "core/state/preferences.h"

#include <cstdint>

namespace veyra {

struct LauncherSettings {
    AppearanceMode appearance = AppearanceMode::system;
    bool showInDock = true;
    Preferences::ScreenPlacement placement = Preferences::ScreenPlacement::mouse;
    std::uint32_t lastScreen = 0;

    bool operator==(const LauncherSettings&) const = default;
};

} // namespace veyra
