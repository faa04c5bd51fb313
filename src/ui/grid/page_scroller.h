#pragma once
// Where the grid's strip of pages is scrolled to and which page is current: page turns ride a damped
// spring stepped by a precise timer, wheel bursts become single turns, and jumps land at once.
// Main thread only. The scroller moves no items: after each spring step it calls `onScroll`, and the
// view moves the strip.

#include "core/grid/paging.h"

#include <QtCore/QElapsedTimer>

#include <functional>
#include <optional>

class QObject;
class QTimer;

namespace veyra {

class PageScroller {
public:
    // The timer is a child of `owner`.
    explicit PageScroller(QObject* owner);

    double scroll() const { return offset; }
    long page() const { return current; }
    // Whether a spring turn is under way.
    bool isTurning() const;

    // Makes `page` current and carries the strip to `target`: with the spring when `animated` and the
    // distance is worth it (keeping the velocity of a turn already under way), else at once. Returns
    // whether the strip jumped (the caller then moves it).
    bool turnTo(long page, double target, bool animated);
    // Stops any turn and shows `page` at `target` at once.
    void jumpTo(long page, double target);
    // Stops any turn where the strip is.
    void stop();
    // Ends a turn under way at its target; returns whether there was one.
    bool finish();
    // Keeps the offset and the page inside a strip of `pages` pages `width` wide, unless turning.
    void clampTo(long pages, double width);
    // Feeds a wheel event's movement towards the next page at `now` seconds; the pages to turn, if any.
    std::optional<int> feedWheel(double towardsNext, double now) { return wheel.feed(towardsNext, now); }
    void resetWheel() { wheel.reset(); }

    // Called after each spring step, with the new offset already in scroll().
    std::function<void()> onScroll;

private:
    void step();

    double offset = 0;
    long current = 0;
    Paging::WheelDebounce wheel;
    Paging::Spring spring;
    QTimer* timer;
    QElapsedTimer clock;
};

} // namespace veyra
