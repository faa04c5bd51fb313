#pragma once
// Paging arithmetic of the grid: where a page turn settles, how a burst of wheel events becomes one
// page turn, and the spring that carries the strip there. Pure values; any thread. Times are seconds
// on any monotonic clock the caller chooses.

#include <optional>

namespace veyra::Paging {

inline constexpr double wheelThreshold = 24; // accumulated pixels (or 1/5 notch) before a gesture turns
inline constexpr double wheelQuiet = 0.22; // a pause this long ends a wheel gesture
inline constexpr double springStiffness = 400; // per second squared
inline constexpr double springDamping = 38; // per second; slightly under critical for a small overshoot
inline constexpr double springRestDistance = 0.5; // points
inline constexpr double springRestSpeed = 8; // points per second
inline constexpr double springMaxStep = 1.0 / 30; // longer frame gaps are integrated as this

// `page` clamped to 0 … pageCount − 1 (0 when there are no pages).
long clampPage(long page, long pageCount);
// The strip offset of a page.
double pageOffset(long page, double pageWidth);
// The page whose boundary is nearest to `scrollX`, clamped.
long nearestPage(double scrollX, double pageWidth, long pageCount);

// Turns a stream of wheel or two-finger scroll events into page turns: the first event of a gesture
// whose accumulated movement passes the threshold turns one page; the rest of the gesture (every
// event until a quiet gap) turns nothing more.
class WheelDebounce {
public:
    // `delta` is the horizontal movement of one event, positive towards the next page. Returns +1 or
    // −1 when this event turns a page.
    std::optional<int> feed(double delta, double now);
    // Whether a gesture is still considered under way at `now`.
    bool inGesture(double now) const;
    void reset();

private:
    double accumulated = 0;
    double lastEvent = 0;
    bool active = false;
    bool turned = false;
};

// A damped spring from the current offset to a target, integrated in steps. `settled()` becomes true
// once it is within half a point and nearly still, and the position is then exactly the target.
class Spring {
public:
    void start(double from, double target, double velocity = 0);
    // Advances by `dt` seconds (longer gaps are integrated as several bounded steps) and returns the
    // new position.
    double step(double dt);
    double position() const { return x; }
    double target() const { return goal; }
    double velocity() const { return v; }
    bool settled() const { return done; }

private:
    double x = 0;
    double v = 0;
    double goal = 0;
    bool done = true;
};

} // namespace veyra::Paging
