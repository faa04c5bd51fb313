#pragma once
// The bar shown while a member of an open folder is dragged, and where dropping takes the member out
// of the folder: anywhere outside the panel. Pure geometry in view points, origin at the top left,
// y downwards; any thread.

#include "core/geometry/rect.h"

namespace veyra::EjectZone {

inline constexpr const char* idleText = "拖到文件夹外移出";
inline constexpr const char* armedText = "松开即可移出";
inline constexpr double barWidth = 240;
inline constexpr double barHeight = 36;
inline constexpr double barGap = 16; // between the panel's bottom edge and the bar
inline constexpr double barMargin = 16; // the bar never comes closer to the view's bottom edge

// The bar: centred under the panel, kept inside the view (never narrower than the view allows).
Rect barFrame(const Rect& panel, Size view);

// Whether a drop at `point` takes the member out: the point lies outside the panel.
bool contains(const Rect& panel, Point point);

// The bar's text: the armed text while the pointer is in the zone.
inline const char* text(bool inZone)
{
    return inZone ? armedText : idleText;
}

} // namespace veyra::EjectZone
