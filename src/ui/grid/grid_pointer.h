#pragma once
// Clicks and the wheel, for whatever arranging leaves alone. A left press that stays within the lift
// distance until its release is a click: on the tile it began on, that tile opens or launches; on a
// page dot, its page turns; on the open folder's panel or title, nothing; anywhere else it closes the
// open folder, or tells the owner the background was clicked. A burst of wheel or two-finger scroll
// events turns one page, while no folder is open.
//
// Main thread. Works through the grid's public surface; the dots and the scroller are the grid's.

#include <QtCore/QPointF>

#include <optional>
#include <string>

class QMouseEvent;
class QWheelEvent;

namespace veyra {

class GridView;
class PageDots;
class PageScroller;

class GridPointer {
public:
    GridPointer(GridView& grid, const PageDots& dots, PageScroller& pages);

    // Each returns whether the event was taken (accepted); the view passes on the others.
    bool press(QMouseEvent* event);
    void move(QMouseEvent* event);
    bool release(QMouseEvent* event);
    void wheel(QWheelEvent* event);
    // Forgets a press under way and the wheel gesture.
    void reset();

private:
    GridView& grid;
    const PageDots& dots;
    PageScroller& pages;
    std::optional<QPointF> pressPoint;
    std::optional<std::string> pressKey; // the tile the press began on
};

} // namespace veyra
