#include "core/launcher/root_geometry.h"

#include <algorithm>

namespace veyra {

Rect RootGeometry::windowFrame(Rect screen, Rect available, Size preview, bool fullScreen)
{
    const Rect area = !available.isEmpty() ? available : screen;
    if (fullScreen && !screen.isEmpty())
        return screen;
    if (fullScreen && !available.isEmpty())
        return available;
    if (area.isEmpty())
        return { area.x, area.y, preview.width, preview.height };
    return { area.midX() - preview.width / 2, area.midY() - preview.height / 2, preview.width,
        preview.height };
}

RootGeometry::Frames RootGeometry::layout(Size bounds)
{
    const double w = bounds.width, h = bounds.height;
    // Stated from the bottom of the view, then turned over once.
    const Rect search { (w - searchWidth) / 2, h - searchBottomFromTop, searchWidth, searchHeight };
    const Rect grid { 0, 0, w, std::max(h - searchBottomFromTop - gridGap, 0.0) };
    const Rect hint { hintInset, hintBottom, w - 2 * hintInset, hintHeight };
    return { flipped(search, h), flipped(grid, h), flipped(hint, h) };
}

double VignetteGeometry::bandWidth(Size bounds)
{
    return std::max(bandFraction * std::min(bounds.width, bounds.height), minimumBand);
}

bool VignetteGeometry::isLaidOut(Size bounds)
{
    return bounds.width > 1 && bounds.height > 1;
}

VignetteGeometry::Bands VignetteGeometry::bands(Size bounds, double edgeAlpha, double midAlpha)
{
    if (!isLaidOut(bounds))
        return {};
    const double w = bounds.width, h = bounds.height, band = bandWidth(bounds);
    // Each band runs from its inner side (clear) to the screen edge (edgeAlpha). Top-down y makes the top
    // band's gradient run from the band's bottom (y = 1) to its top (y = 0), and the bottom band's the
    // other way round.
    using Stops = std::array<double, 3>;
    const Stops inward { 0, midAlpha, edgeAlpha };
    const Stops outward { edgeAlpha, midAlpha, 0 };
    const Stops towardsEdge { 0, 0.45, 1 };
    const Stops fromEdge { 0, 0.55, 1 };
    auto make = [h](Rect bottomOrigin, Stops alphas, Stops locations, Point start, Point end) {
        return Band { RootGeometry::flipped(bottomOrigin, h), alphas, locations, start, end };
    };
    Bands b;
    b.top = make({ 0, h - band, w, band }, inward, towardsEdge, { 0.5, 1 }, { 0.5, 0 });
    b.bottom = make({ 0, 0, w, band }, outward, fromEdge, { 0.5, 1 }, { 0.5, 0 });
    b.left = make({ 0, 0, band, h }, outward, fromEdge, { 0, 0.5 }, { 1, 0.5 });
    b.right = make({ w - band, 0, band, h }, inward, towardsEdge, { 0, 0.5 }, { 1, 0.5 });
    return b;
}

} // namespace veyra
