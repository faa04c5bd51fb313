#include "core/launcher/held_requests.h"

namespace veyra {

void HeldRequests::hold(Request request)
{
    // Only the sum is kept: a burst of requests costs nothing, and carrying each out in turn at the
    // end would only flash the window.
    switch (request) {
    case Request::show:
        shown = true;
        break;
    case Request::hide:
        shown = false;
        break;
    case Request::toggle:
        shown = !shown;
        break;
    }
}

bool HeldRequests::takeShown()
{
    const bool result = shown;
    shown = false;
    return result;
}

} // namespace veyra
