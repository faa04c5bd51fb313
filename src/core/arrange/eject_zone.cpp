/*
 * Computes the eject bar's frame and tests whether a point lies off the panel.
 */
#include "core/arrange/eject_zone.h"

#include <algorithm>

namespace veyra::EjectZone {

Rect barFrame(const Rect& panel, Size view)
{
    const double width = std::clamp(barWidth, 0.0, std::max(view.width - 2 * barMargin, 0.0));
    const double x = panel.midX() - width / 2;
    const double lowest = view.height - barMargin - barHeight;
    // With a view 800 high and a panel ending at 740, 756 is capped to 748.
    const double y = std::max(std::min(panel.maxY() + barGap, lowest), 0.0);
    return { std::clamp(x, 0.0, std::max(view.width - width, 0.0)), y, width, barHeight };
}

bool contains(const Rect& panel, Point point)
{
    return !panel.contains(point);
}

} // namespace veyra::EjectZone
