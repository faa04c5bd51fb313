#pragma once
// The launcher draws its chrome in black or white at fixed opacities. A Theme holds one flag and
// derives every colour from it, so a light/dark switch is a new value handed to every view.

#include "core/state/appearance_mode.h"

namespace veyra {

// A colour with components in 0…1.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
    static constexpr Rgba white(double alpha) { return { 1, 1, 1, alpha }; }
    static constexpr Rgba black(double alpha) { return { 0, 0, 0, alpha }; }
    bool operator==(const Rgba&) const = default;
};

struct Theme {
    bool isDark = true;

    // The theme of a launcher window set to `mode` on a desktop that is dark or not.
    static constexpr Theme resolve(AppearanceMode mode, bool desktopIsDark)
    {
        switch (mode) {
        case AppearanceMode::dark:
            return { true };
        case AppearanceMode::light:
            return { false };
        case AppearanceMode::system:
            break;
        }
        return { desktopIsDark };
    }

    constexpr Rgba primaryLabel() const { return isDark ? Rgba::white(0.92) : Rgba::black(0.86); }
    constexpr Rgba secondaryLabel() const { return isDark ? Rgba::white(0.55) : Rgba::black(0.48); }
    constexpr Rgba tertiaryLabel() const { return isDark ? Rgba::white(0.35) : Rgba::black(0.32); }
    constexpr Rgba dimFill() const { return isDark ? Rgba::black(0.3) : Rgba::black(0.16); }
    constexpr Rgba searchPillFill() const { return isDark ? Rgba::white(0.14) : Rgba::black(0.06); }
    constexpr Rgba searchPillBorder() const { return isDark ? Rgba::white(0.18) : Rgba::black(0.1); }
    constexpr Rgba searchText() const { return isDark ? Rgba::white(1) : Rgba::black(0.88); }
    // The open folder is a light card in the light set.
    constexpr Rgba folderFill() const { return isDark ? Rgba::white(0.14) : Rgba::white(0.72); }
    constexpr Rgba folderBorder() const { return isDark ? Rgba::white(0.22) : Rgba::black(0.08); }
    constexpr Rgba folderFillDragging() const { return isDark ? Rgba::white(0.09) : Rgba::white(0.55); }
    constexpr Rgba folderBorderDragging() const { return isDark ? Rgba::white(0.42) : Rgba::black(0.18); }
    constexpr Rgba ejectFill() const { return isDark ? Rgba::white(0.16) : Rgba::black(0.08); }
    constexpr Rgba ejectFillHot() const { return isDark ? Rgba::white(0.32) : Rgba::black(0.14); }
    constexpr Rgba selectionFill() const { return isDark ? Rgba::white(0.1) : Rgba::black(0.06); }
    constexpr Rgba selectionBorder() const { return isDark ? Rgba::white(0.92) : Rgba::black(0.55); }
    constexpr Rgba selectionIdle() const { return isDark ? Rgba::white(0.16) : Rgba::black(0.1); }
    constexpr Rgba pageDotActive() const { return isDark ? Rgba::white(0.9) : Rgba::black(0.7); }
    constexpr Rgba pageDotIdle() const { return isDark ? Rgba::white(0.28) : Rgba::black(0.22); }
    // Plain opacities of the edge vignette.
    constexpr double vignetteEdge() const { return isDark ? 0.5 : 0.28; }
    constexpr double vignetteMid() const { return isDark ? 0.18 : 0.1; }

    bool operator==(const Theme&) const = default;
};

} // namespace veyra
