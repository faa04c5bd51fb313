#pragma once
// Fixed geometry of the launcher's root view and its edge vignette, in Qt's coordinates (origin at the
// top left, y downwards). The frames are first stated from the bottom of the view, the way the layout
// was drawn up, and turned over once by `flipped`. Pure values; any thread.

#include "core/geometry/rect.h"

#include <array>

namespace veyra {

namespace RootGeometry {

inline constexpr double searchWidth = 240;
inline constexpr double searchHeight = 38;
// From the top edge of the view to the bottom of the search field.
inline constexpr double searchBottomFromTop = 68;
// Gap between the bottom of the search field and the top of the grid.
inline constexpr double gridGap = 10;
inline constexpr double hintInset = 40;
inline constexpr double hintBottom = 12;
inline constexpr double hintHeight = 16;
inline constexpr double panelCornerRadius = 18;

// A frame measured from the bottom of a view `height` high, as the same frame measured from its top.
constexpr Rect flipped(Rect bottomOrigin, double height)
{
    return { bottomOrigin.x, height - bottomOrigin.y - bottomOrigin.height, bottomOrigin.width,
        bottomOrigin.height };
}

// Where the launcher's window goes on a screen of geometry `screen` whose part free of panels is
// `available`: the whole screen (`fullScreen`), else a window of `preview` size centred on the free
// part. A screen that reports no size falls back to its available geometry, then to the preview size
// at the screen's origin, so the window is never empty.
Rect windowFrame(Rect screen, Rect available, Size preview, bool fullScreen);

struct Frames {
    Rect search;
    Rect grid;
    Rect hint;
    bool operator==(const Frames&) const = default;
};

// The frames of the search field, the grid and the hint in a view of this size. The grid never has a
// negative height, however small the view.
Frames layout(Size bounds);

} // namespace RootGeometry

namespace VignetteGeometry {

inline constexpr double bandFraction = 0.32;
inline constexpr double minimumBand = 120;

// One gradient band along an edge. `start` and `end` are in the band's unit square (0…1 on each
// axis, y downwards); the colour at `locations[i]` along start→end is black at `alphas[i]`.
struct Band {
    Rect frame;
    std::array<double, 3> alphas;
    std::array<double, 3> locations;
    Point start;
    Point end;
    bool operator==(const Band&) const = default;
};

struct Bands {
    Band top, bottom, left, right;
};

// The width of every band in a view of this size.
double bandWidth(Size bounds);

// Whether a view of this size gets bands at all: not when either side is 1 or less.
bool isLaidOut(Size bounds);
// The four bands, darkest at their own edge; four empty bands when the view is not laid out.
Bands bands(Size bounds, double edgeAlpha, double midAlpha);

} // namespace VignetteGeometry

} // namespace veyra
