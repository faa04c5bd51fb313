/*
 * Moves the strip's offset from one page position to another. An animated turn starts the spring
 * and a repeating timer, and each timeout advances the spring by the time that really passed, then
 * reports through onScroll until the spring settles. An active timer is what marks a turn as under
 * way, so each way of ending a turn stops it.
 */
#include "ui/grid/page_scroller.h"

#include <QtCore/QTimer>

#include <algorithm>
#include <cmath>

namespace veyra {

namespace {
constexpr int springIntervalMs = 16;
} // namespace

PageScroller::PageScroller(QObject* owner)
    : timer(new QTimer(owner))
{
    timer->setInterval(springIntervalMs);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, owner, [this] { step(); });
}

bool PageScroller::isTurning() const
{
    return timer->isActive();
}

bool PageScroller::turnTo(long page, double target, bool animated)
{
    current = page;
    if (animated && std::abs(target - offset) >= Paging::springRestDistance) {
        const bool running = timer->isActive();
        // Keep the current velocity when a turn retargets one already under way.
        const double velocity = running ? spring.velocity() : 0;
        spring.start(offset, target, velocity);
        clock.restart();
        if (!running)
            timer->start();
        return false;
    }
    jumpTo(page, target);
    return true;
}

void PageScroller::jumpTo(long page, double target)
{
    timer->stop();
    spring.start(target, target);
    current = page;
    offset = target;
}

void PageScroller::stop()
{
    timer->stop();
    spring.start(offset, offset);
}

bool PageScroller::finish()
{
    if (!timer->isActive())
        return false;
    // onScroll is not called here: the true result tells the caller that the offset has changed.
    timer->stop();
    offset = spring.target();
    return true;
}

void PageScroller::clampTo(long pages, double width)
{
    if (isTurning())
        return;
    const long last = std::max(pages - 1, 0L);
    // With 3 pages 1000 wide the offset stays within 0 to 2000; with 0 pages both offset and page
    // become 0.
    offset = std::clamp(offset, 0.0, width * static_cast<double>(last));
    current = std::clamp(current, 0L, last);
}

void PageScroller::step()
{
    const double dt = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    clock.restart();
    offset = spring.step(dt);
    if (spring.settled()) {
        timer->stop();
        // Lands exactly on the target before the last onScroll.
        offset = spring.target();
    }
    if (onScroll)
        onScroll();
}

} // namespace veyra
