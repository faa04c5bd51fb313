#pragma once
// Which screen the launcher opens on, and the stable number a screen is remembered by between runs.
// Pure; any thread.

#include "core/state/preferences.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veyra {

// What the desktop tells about one connected screen. Any field may be empty.
struct ScreenIdentity {
    std::string name; // the connector, such as "DP-1"
    std::string manufacturer;
    std::string model;
    std::string serialNumber;
};

namespace ScreenChoice {

// A 32-bit number for the screen that stays the same across runs and reconnections, never 0
// (0 means "no screen remembered").
std::uint32_t screenNumber(const ScreenIdentity& screen);

// The index of the screen to open on, among `numbers` (the screens' numbers, in the desktop's
// order): the one under the mouse, the primary one, or the one remembered as `lastNumber`. Falls back
// to the primary screen when the mouse is on none or the remembered screen is gone. Absent only when
// there are no screens.
std::optional<std::size_t> choose(Preferences::ScreenPlacement placement,
    const std::vector<std::uint32_t>& numbers, std::optional<std::size_t> underMouse, std::size_t primary,
    std::uint32_t lastNumber);

} // namespace ScreenChoice

} // namespace veyra
