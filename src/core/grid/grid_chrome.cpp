/*
 * Turns view sizes, icon frames and panel rectangles into frames for the decorations around the
 * tiles. Both dot functions take their height and unshrunk width from the same two helpers, so the
 * plain row and the fitted indicator agree. Bottom-anchored frames are built as distances from the
 * bottom and flipped last. Nothing is stored between calls, so order does not matter.
 */
#include "core/grid/grid_chrome.h"

#include <algorithm>
#include <cmath>

namespace veyra::GridChrome {

namespace {

double dotRowBottom(Size view, const std::optional<Rect>& folderPanel)
{
    // In an 800-point view, a panel ending at y 600 gives 800 - 600 + 8 = 208; one ending below
    // 780 falls back to 28.
    if (folderPanel && !folderPanel->isEmpty())
        return std::max(view.height - folderPanel->maxY() + dotBelowPanel, dotBottom);
    return dotBottom;
}

} // namespace

double dotRowWidth(long pageCount)
{
    const double n = static_cast<double>(std::max(pageCount, 0L));
    // Zero pages need their own case, since the formula would give -11; three pages give 2 * 11 +
    // 3 * 9 = 49.
    return n <= 0 ? 0 : (n - 1) * dotGap + n * dotSize;
}

std::vector<Rect> pageDots(long pageCount, Size view, const std::optional<Rect>& folderPanel)
{
    if (pageCount < 2)
        return {};
    const double bottom = dotRowBottom(view, folderPanel);
    double x = (view.width - dotRowWidth(pageCount)) * 0.5;
    std::vector<Rect> dots;
    dots.reserve(static_cast<std::size_t>(pageCount));
    for (long i = 0; i < pageCount; ++i) {
        dots.push_back(fromBottom({ x, bottom, dotSize, dotSize }, view.height));
        x += dotSize + dotGap;
    }
    return dots;
}

PageIndicator pageIndicator(
    long pageCount, long currentPage, Size view, const std::optional<Rect>& folderPanel)
{
    PageIndicator out;
    if (pageCount < 2)
        return out;
    const double bottom = dotRowBottom(view, folderPanel);
    const double room = view.width - 2 * dotMargin;
    const double fullWidth = dotRowWidth(pageCount);
    // For 100 pages the full row is 1989 wide: a 1280-point view leaves 1200, so the scale is
    // about 0.6; a 1000-point view leaves 920, less than half the row, and gets the compact form.
    if (fullWidth <= room || fullWidth * minDotScale <= room) {
        const double scale = fullWidth <= room ? 1.0 : room / fullWidth;
        const double size = dotSize * scale;
        const double pitch = (dotSize + dotGap) * scale;
        // The shrunk row keeps its bottom edge where the full row has it.
        double x = (view.width - fullWidth * scale) * 0.5;
        out.dotDiameter = size;
        out.dots.reserve(static_cast<std::size_t>(pageCount));
        for (long i = 0; i < pageCount; ++i) {
            out.dots.push_back({ i, fromBottom({ x, bottom, size, size }, view.height) });
            x += pitch;
        }
        return out;
    }
    const long shown = std::min(pageCount, compactDots);
    const long current = std::clamp(currentPage, 0L, pageCount - 1);
    // With 300 pages and nine dots, page 150 starts the window at 146 and page 299 at 291, not
    // 295, so it never runs past the last page.
    const long first = std::clamp(current - shown / 2, 0L, pageCount - shown);
    const double rowWidth = dotRowWidth(shown);
    double x = (view.width - (rowWidth + counterGap + counterWidth)) * 0.5;
    for (long i = 0; i < shown; ++i) {
        out.dots.push_back({ first + i, fromBottom({ x, bottom, dotSize, dotSize }, view.height) });
        x += dotSize + dotGap;
    }
    // The counter's line is centred on the dots' middle.
    const Rect lastDot = out.dots.back().frame;
    out.counter = Rect { lastDot.maxX() + counterGap, lastDot.midY() - counterHeight / 2, counterWidth,
        counterHeight };
    return out;
}

Rect badgeFrame(const Rect& icon)
{
    // Work in a frame whose origin is the icon's bottom edge, where the badge's placement is stated.
    const Rect iconUp { icon.x, 0, icon.width, icon.height };
    // For a 100-point icon the badge's bottom is at 86, which flips to a top of 100 - 86 - 22 =
    // -8, above the icon.
    const Rect badgeUp { iconUp.minX() - badgeLeft, iconUp.maxY() - badgeDrop, badgeSize, badgeSize };
    const Rect badge = fromBottom(badgeUp, icon.height);
    return { badge.x, badge.y + icon.y, badge.width, badge.height };
}

Rect emptyFrame(Size view)
{
    return fromBottom({ 0, view.height / 2 - emptyBelowMiddle, view.width, emptyHeight }, view.height);
}

Rect recentCaptionFrame(double viewWidth)
{
    return { 0, recentCaptionTop, viewWidth, recentCaptionHeight };
}

GridMetrics recentMetrics(long count, double viewWidth, const GridMetrics& grid)
{
    GridMetrics band;
    // Clamping before the cast keeps any count within int, and at least one column.
    band.columns = static_cast<int>(std::clamp(count, 1L, 1000L));
    band.rows = 1;
    band.pageSize = { viewWidth, recentBand };
    band.cellSize = { grid.cellSize.width, recentBand - recentRowTop };
    band.iconSize = std::min(grid.iconSize, recentMaxIcon);
    // Negative when the row is wider than the view, so it overhangs both sides equally.
    band.insetX = (viewWidth - band.columns * band.cellSize.width) / 2;
    band.insetTop = recentRowTop;
    return band;
}

Rect folderTitleFrame(const Rect& panel)
{
    return { panel.x + 16, panel.y + folderTitleTop, std::max(panel.width - 32, 0.0), folderTitleHeight };
}

bool hitsTile(const GridMetrics& metrics, const Rect& cell, Point p)
{
    // The outset covers 4 of the 10 points between icon and title; the other 6 miss.
    return metrics.iconFrame(cell).grown(hitOutset).contains(p) || metrics.labelFrame(cell).contains(p);
}

} // namespace veyra::GridChrome
