#pragma once
// Geometry of the grid's chrome around the tiles: the page dots, the tile ring and delete badge, the
// empty-state line, the recents band and the open folder's title. Pure arithmetic in points, origin at
// the top left of the view, y downwards (Qt's axes); any thread.
//
// Some of these frames are defined as distances from the bottom of the view (the dot row sits 28
// points above the bottom edge); `fromBottom` converts those, and is the only place that does.

#include "core/geometry/grid_metrics.h"
#include "core/geometry/rect.h"

#include <optional>
#include <vector>

namespace veyra::GridChrome {

inline constexpr double dotSize = 9;
inline constexpr double dotGap = 11; // between neighbouring dots, so dots are 20 apart
inline constexpr double dotBottom = 28; // from the bottom of the view to the bottom of the dot row
inline constexpr double dotBelowPanel = 8; // bottom of the dot row above the open panel's bottom edge
inline constexpr double dotMargin = 40; // kept clear at each end of the dot row
inline constexpr double minDotScale = 0.5; // dots and gaps shrink to half their size, no further
inline constexpr long compactDots = 9; // dots of the compact indicator, around the current page
inline constexpr double counterGap = 14; // from the compact row's last dot to its counter
inline constexpr double counterWidth = 96; // room for "300 / 300"
inline constexpr double counterHeight = 16;
inline constexpr double ringOutset = 6;
inline constexpr double hitOutset = 4; // points around the icon that still hit its tile
inline constexpr double ringRadiusFactor = 0.225;
inline constexpr double badgeSize = 22;
inline constexpr double badgeLeft = 8; // left of the icon's left edge
inline constexpr double badgeDrop = 14; // below the icon's top edge, to the badge's bottom edge
inline constexpr double emptyHeight = 28;
inline constexpr double emptyBelowMiddle = 12; // from the view's middle down to the line's bottom
inline constexpr double recentBand = 152; // room kept at the top for the recents band
inline constexpr double recentCaptionTop = 14;
inline constexpr double recentCaptionHeight = 16;
inline constexpr double recentRowTop = 36;
inline constexpr double recentMaxIcon = 72;
inline constexpr double folderTitleTop = 18; // from the panel's top edge
inline constexpr double folderTitleHeight = 26;

// A rectangle measured from the bottom edge of a view `height` points high (its y is the distance
// from that edge to the rectangle's bottom), in top-left coordinates: its top is height − y − h.
constexpr Rect fromBottom(const Rect& r, double height)
{
    return { r.x, height - r.y - r.height, r.width, r.height };
}

// The page dots for `pageCount` pages in a view of `view` size, left to right: none for fewer than two
// pages; a centred row 28 points above the bottom, or, with an open folder's panel, just above the
// panel's bottom edge (never lower than the plain row).
std::vector<Rect> pageDots(long pageCount, Size view, const std::optional<Rect>& folderPanel = std::nullopt);
// The width of the dot row: (n − 1) × 11 + n × 9.
double dotRowWidth(long pageCount);

// The page indicator that fits the view's width, for any number of pages:
//  - the dot row of pageDots while it fits between margins of dotMargin;
//  - else the same row with dots and gaps shrunk alike, down to minDotScale of their size;
//  - else a compact indicator: compactDots full-size dots for the pages around `currentPage` (the
//    window slides along, ending at the first and the last page) and, right of them, a counter line
//    for "current / total". The row and the counter are centred together.
// Every dot names the page it stands for, so a click on it turns to that page.
struct PageIndicator {
    struct Dot {
        long page = 0;
        Rect frame;
        friend bool operator==(const Dot&, const Dot&) = default;
    };
    std::vector<Dot> dots;
    std::optional<Rect> counter; // only in the compact form
    double dotDiameter = dotSize;
};
PageIndicator pageIndicator(
    long pageCount, long currentPage, Size view, const std::optional<Rect>& folderPanel = std::nullopt);

// The ring behind an icon: the icon grown by 6 points on every side, and its corner radius.
constexpr Rect ringFrame(const Rect& icon)
{
    return icon.grown(ringOutset);
}
constexpr double ringRadius(const Rect& ring)
{
    return ringRadiusFactor * ring.width;
}

// The delete badge over the icon's upper left corner: 22 × 22, 8 points left of the icon and 8 above
// it (its bottom edge 14 points below the icon's top edge).
Rect badgeFrame(const Rect& icon);

// The no-result line: the view's full width, 28 high, its bottom 12 points below the middle.
Rect emptyFrame(Size view);

// The recents band's caption and one row of `count` cells (at least one column), centred in a view
// `viewWidth` wide, with the cell width of the main grid and icons no larger than the grid's.
Rect recentCaptionFrame(double viewWidth);
GridMetrics recentMetrics(long count, double viewWidth, const GridMetrics& grid);

// The open folder's title line along the top of its panel.
Rect folderTitleFrame(const Rect& panel);

// Whether a point hits the tile in `cell`: its icon grown by hitOutset, or its title. The rest of the
// cell is empty space, so a click there dismisses rather than opens.
bool hitsTile(const GridMetrics& metrics, const Rect& cell, Point p);

} // namespace veyra::GridChrome
