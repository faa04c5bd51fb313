/*
 * Turns mouse and wheel events into requests on the grid's Surface. A press stores its point and
 * the key of the tile there, a move past liftDistance drops both, and a release with a stored
 * point is taken as a click and routed by what lies under it. The wheel path shares no state with
 * these; it reduces an event to one signed distance and leaves it to the PageScroller to say when
 * that makes a turn.
 */
#include "ui/grid/grid_pointer.h"

#include "ui/grid/page_dots.h"
#include "ui/grid/page_scroller.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>

#include <cmath>

namespace veyra {

namespace {
constexpr double wheelNotch = 120; // angle units of one wheel notch
// A wheel event of 240 angle units counts as 240 * 30 / 120 = 60.
constexpr double wheelNotchPoints = 30; // what one notch counts as towards a page turn
} // namespace

GridPointer::GridPointer(Surface& grid, const PageDots& dots, PageScroller& pages)
    : grid(grid)
    , dots(dots)
    , pages(pages)
{
}

void GridPointer::reset()
{
    pages.resetWheel();
    pressPoint.reset();
    pressKey.reset();
}

bool GridPointer::press(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    pressPoint = event->position();
    pressKey = grid.tileKeyAt(event->position());
    event->accept();
    return true;
}

void GridPointer::move(QMouseEvent* event)
{
    if (pressPoint) {
        const QPointF d = event->position() - *pressPoint;
        if (std::hypot(d.x(), d.y()) > liftDistance) {
            pressPoint.reset();
            pressKey.reset();
        }
    }
    event->accept();
}

bool GridPointer::release(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressPoint) {
        pressPoint.reset();
        return false;
    }
    const QPointF at = event->position();
    // Copied because the members are cleared before the grid is asked to do anything.
    const std::optional<std::string> startKey = pressKey;
    pressPoint.reset();
    pressKey.reset();
    event->accept();
    if (grid.isCovered())
        return true;
    const GridHit hit = grid.hitTest(at);
    if (const Tile* tile = grid.tileAt(hit)) {
        // An empty startKey equals no key, so a press on bare background released over a tile
        // activates nothing.
        if (tile->key == startKey)
            grid.activate(tile->key);
        return true;
    }
    if (hit.area == GridHit::Area::dot) {
        if (const std::optional<long> page = dots.pageOf(hit.index))
            grid.turnTo(*page);
        return true;
    }
    if (hit.area == GridHit::Area::panel || hit.area == GridHit::Area::title)
        return true;
    if (grid.closeFolder())
        return true;
    grid.backgroundClicked();
    return true;
}

void GridPointer::wheel(QWheelEvent* event)
{
    event->accept();
    if (grid.isCovered() || grid.isFolderShown())
        return;
    const QPoint pixels = event->pixelDelta();
    const QPointF delta
        = !pixels.isNull() ? QPointF(pixels) : QPointF(event->angleDelta()) * (wheelNotchPoints / wheelNotch);
    // Right or down moves on to the next page; the larger axis decides.
    const double towardsNext = std::abs(delta.x()) >= std::abs(delta.y()) ? -delta.x() : -delta.y();
    // One notch down gives angle -120, so delta.y is -30 and towardsNext is +30.
    if (auto turn = pages.feedWheel(towardsNext, grid.now()))
        grid.turnTo(pages.page() + *turn);
}

} // namespace veyra
