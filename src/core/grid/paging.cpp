/*
 * Does the arithmetic of turning pages: offsets and page numbers are plain functions, while
 * WheelDebounce and Spring carry state from call to call. feed compares each time with the one
 * before, so its times must not run backwards. step leaves the position alone until start has
 * given it a goal away from rest.
 */
#include "core/grid/paging.h"

#include <algorithm>
#include <cmath>

namespace veyra::Paging {

long clampPage(long page, long pageCount)
{
    return std::clamp(page, 0L, std::max(pageCount - 1, 0L));
}

double pageOffset(long page, double pageWidth)
{
    return static_cast<double>(page) * std::max(pageWidth, 0.0);
}

long nearestPage(double scrollX, double pageWidth, long pageCount)
{
    // The negated test refuses a NaN width too, and lround needs a finite value.
    if (!(pageWidth > 0) || !std::isfinite(scrollX))
        return 0;
    return clampPage(std::lround(scrollX / pageWidth), pageCount);
}

std::optional<int> WheelDebounce::feed(double delta, double now)
{
    if (!inGesture(now)) {
        accumulated = 0;
        turned = false;
    }
    active = true;
    // Updated even after the turn, so the tail of a long scroll keeps its gesture alive and cannot
    // turn a second page.
    lastEvent = now;
    if (turned || !std::isfinite(delta))
        return std::nullopt;
    accumulated += delta;
    if (std::abs(accumulated) < wheelThreshold)
        return std::nullopt;
    turned = true;
    return accumulated > 0 ? 1 : -1;
}

bool WheelDebounce::inGesture(double now) const
{
    return active && now - lastEvent < wheelQuiet;
}

void WheelDebounce::reset()
{
    *this = WheelDebounce();
}

void Spring::start(double from, double target, double velocity)
{
    x = from;
    goal = target;
    v = std::isfinite(velocity) ? velocity : 0;
    done = std::abs(x - goal) < springRestDistance && std::abs(v) < springRestSpeed;
    if (done)
        x = goal;
}

double Spring::step(double dt)
{
    if (done)
        return x;
    // At most 4/30 s, about 32 sub-steps, is integrated per call; a longer stall slows the motion
    // instead of making it jump.
    double left = std::clamp(std::isfinite(dt) ? dt : 0.0, 0.0, 4 * springMaxStep);
    // Semi-implicit Euler in small sub-steps stays stable for these constants.
    constexpr double subStep = 1.0 / 240;
    while (left > 0) {
        const double h = std::min(left, subStep);
        const double accel = -springStiffness * (x - goal) - springDamping * v;
        v += accel * h;
        x += v * h;
        left -= h;
    }
    if (std::abs(x - goal) < springRestDistance && std::abs(v) < springRestSpeed) {
        x = goal;
        v = 0;
        done = true;
    }
    return x;
}

} // namespace veyra::Paging
