/*
 * Checks that requests held back one after another fold into a single shown or hidden result,
 * starting from hidden, and that takeShown() hands it out once and then falls back to hidden.
 */
#include "core/launcher/held_requests.h"

#include <gtest/gtest.h>

#include <vector>

namespace veyra {
namespace {

using Request = HeldRequests::Request;

TEST(HeldRequestsTest, RequestsAddUpFromAHiddenLauncher)
{
    struct Case {
        const char* name;
        std::vector<Request> requests;
        bool shown;
    };
    // A show sets the state and a toggle flips it, so show, show, toggle runs shown, shown,
    // hidden; a repeated show does not count twice.
    const Case cases[] = {
        { "nothing", {}, false },
        { "a show", { Request::show }, true },
        { "a toggle", { Request::toggle }, true },
        { "two toggles", { Request::toggle, Request::toggle }, false },
        { "the start's show, then a toggle", { Request::show, Request::toggle }, false },
        { "shows twice, then a toggle", { Request::show, Request::show, Request::toggle }, false },
        { "a hide, then a toggle", { Request::hide, Request::toggle }, true },
        { "a show, then a hide", { Request::show, Request::hide }, false },
    };
    for (const auto& c : cases) {
        HeldRequests held;
        for (Request r : c.requests)
            held.hold(r);
        EXPECT_EQ(held.takeShown(), c.shown) << c.name;
        EXPECT_FALSE(held.takeShown()) << c.name << ": taken once";
    }
}

} // namespace
} // namespace veyra
