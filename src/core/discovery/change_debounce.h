#pragma once
// When the install watcher tells its owner that a burst of file changes has settled: the decisions
// only, over times in seconds on any monotonic clock, so they are tested without waiting.
//
// The settled-change call runs `debounce` seconds after the newest event of a burst. The pending call
// is not made anew for every event: events that come while it is pending are only gathered, and when
// it comes due it looks at them and, if there were any, waits on until `debounce` seconds after the
// newest. So a package install of hundreds of events re-arms the owner's timer about once per
// `debounce` seconds and ends in one call, and with nothing happening nothing is pending.
//
// A stream that never goes quiet (a program rewriting one file every few milliseconds) would put the
// call off for good, and with it every app installed meanwhile: the call comes no later than
// `maxDelay` seconds after the first event that made it pending, and the events after that start the
// next one.
//
// A plain value; one owner, one thread.

#include <optional>

namespace veyra {

class ChangeDebounce {
public:
    static constexpr double debounceSeconds = 1.5;
    static constexpr double maxDelaySeconds = 5.0;

    // A `maxDelay` shorter than the debounce waits the debounce.
    explicit ChangeDebounce(double debounce = debounceSeconds, double maxDelay = maxDelaySeconds);

    // Events came in at `now`. When no call was pending, one is now, and the result is its time: the
    // owner schedules it. When one was pending the events are gathered and the result is absent.
    std::optional<double> eventsArrived(double now);

    // The pending call's time came, at `now`. True: the call runs now and nothing is pending any more.
    // False: either nothing was pending, or events came after the call was made and it is pending
    // again, due at `dueTime()`, which the owner schedules.
    bool cameDue(double now);

    // Forgets the pending call and the gathered events.
    void cancel();

    bool isPending() const { return due.has_value(); }
    // The time the pending call is due, when one is.
    std::optional<double> dueTime() const { return due; }
    double debounceInterval() const { return debounce; }
    double maxDelay() const { return longest; }

private:
    double debounce;
    double longest;
    std::optional<double> due;
    double started = 0; // the event that made the pending call
    std::optional<double> newestGathered; // the newest event after the pending call was made
};

} // namespace veyra
