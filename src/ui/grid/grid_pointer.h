#pragma once
// Clicks and the wheel, for whatever arranging leaves alone. A left press that stays within the lift
// distance until its release is a click: on the tile it began on, that tile opens or launches; on a
// page dot, its page turns; on the open folder's panel or title, nothing; anywhere else it closes the
// open folder, or tells the owner the background was clicked. A burst of wheel or two-finger scroll
// events turns one page, while no folder is open.
//
// Main thread. Asks the grid for what it needs through its Surface; the dots and the scroller are the
// grid's.

#include "core/grid/grid_hit.h"
#include "core/grid/tile.h"

#include <QtCore/QPointF>

#include <optional>
#include <string>

class QMouseEvent;
class QWheelEvent;

namespace veyra {

class PageDots;
class PageScroller;

class GridPointer {
public:
    // What the pointer asks of the grid.
    class Surface {
    public:
        // Whether the loading overlay hides the tiles.
        virtual bool isCovered() const = 0;
        // What a point of the view is over, as the last pass laid things out.
        virtual GridHit hitTest(QPointF point) const = 0;
        // The tile of a band, grid or badge hit; null for any other.
        virtual const Tile* tileAt(const GridHit& hit) const = 0;
        // The tile (main grid or recents band) under a point of the view, if any.
        virtual std::optional<std::string> tileKeyAt(QPointF point) const = 0;
        // Turns to `page` with the spring.
        virtual void turnTo(long page) = 0;
        // Launches the app tile or opens the folder tile of `key`.
        virtual void activate(const std::string& key) = 0;
        // Whether a folder's panel shows (also while a search stands in for its members).
        virtual bool isFolderShown() const = 0;
        // Closes the open folder unless a search stands in for its members; whether it did.
        virtual bool closeFolder() = 0;
        // Tells the owner the background was clicked.
        virtual void backgroundClicked() = 0;
        // Seconds on the grid's monotonic clock.
        virtual double now() const = 0;

    protected:
        ~Surface() = default;
    };

    GridPointer(Surface& grid, const PageDots& dots, PageScroller& pages);

    // Each returns whether the event was taken (accepted); the view passes on the others.
    bool press(QMouseEvent* event);
    void move(QMouseEvent* event);
    bool release(QMouseEvent* event);
    void wheel(QWheelEvent* event);
    // Forgets a press under way and the wheel gesture.
    void reset();

private:
    Surface& grid;
    const PageDots& dots;
    PageScroller& pages;
    std::optional<QPointF> pressPoint;
    std::optional<std::string> pressKey; // the tile the press began on
};

} // namespace veyra
