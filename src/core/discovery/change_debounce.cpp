#include "core/discovery/change_debounce.h"

#include <algorithm>
#include <cmath>

namespace veyra {

ChangeDebounce::ChangeDebounce(double d, double m)
    // A negative or NaN interval would make the call due before the events that caused it.
    : debounce(std::isfinite(d) && d > 0 ? d : 0)
    // NaN keeps the standard bound; an infinite one means none.
    , longest(std::max(std::isnan(m) ? maxDelaySeconds : m, debounce))
{
}

std::optional<double> ChangeDebounce::eventsArrived(double now)
{
    if (due) {
        newestGathered = newestGathered ? std::max(*newestGathered, now) : now;
        return std::nullopt;
    }
    due = now + debounce;
    started = now;
    return due;
}

bool ChangeDebounce::cameDue(double now)
{
    if (!due)
        return false;
    if (newestGathered) {
        const double next = std::min(*newestGathered + debounce, started + longest);
        newestGathered.reset();
        // Events of the last moment before the due time still get their full quiet interval.
        if (next > now) {
            due = next;
            return false;
        }
    }
    due.reset();
    return true;
}

void ChangeDebounce::cancel()
{
    due.reset();
    newestGathered.reset();
}

} // namespace veyra
