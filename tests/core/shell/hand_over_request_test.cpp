/*
 * Checks the one-line request that one running copy sends to another, and the time limit it
 * carries. A line is parsed into an action and an optional deadline, and line() must write it back
 * unchanged. The receiver asks isDueAt() whether the request still counts at the moment it is
 * read. HandOverDeadline works out, from the sender's waiting time, both that deadline and the
 * later moment at which the sender gives up.
 */
#include "core/shell/hand_over_request.h"

#include <gtest/gtest.h>

#include <limits>

namespace veyra {
namespace {

using Action = HandOverRequest::Action;
using Clock = HandOverRequest::Clock;
using namespace std::chrono_literals;

// A moment of the clock, from the nanoseconds the wire carries.
Clock::time_point at(std::int64_t nanoseconds)
{
    return HandOverRequest::fromWire(nanoseconds);
}

TEST(HandOverRequestTest, LinesReadAsTheirRequestAndNothingElseDoes)
{
    struct LineCase {
        const char* line;
        bool parsed;
        // Filled in for refused lines as well, but not looked at there, since the loop moves on
        // before comparing it.
        Action action;
        std::optional<std::int64_t> deadline;
    };
    // The form is strict: the action in small letters, then nothing more, or one space and decimal
    // digits without a sign. The largest 64-bit number, 9223372036854775807, is accepted, and the
    // next one up is refused and not wrapped into a negative time.
    const LineCase cases[] = {
        { "show", true, Action::show, std::nullopt }, // an older Veyra's
        { "toggle", true, Action::toggle, std::nullopt },
        { "show 1500000000", true, Action::show, 1500000000 },
        { "toggle 0", true, Action::toggle, 0 },
        { "toggle 9223372036854775807", true, Action::toggle, std::numeric_limits<std::int64_t>::max() },
        { "toggle 9223372036854775808", false, Action::show, std::nullopt }, // beyond the wire's range
        { "toggle -5", false, Action::show, std::nullopt },
        { "toggle +5", false, Action::show, std::nullopt },
        { "toggle ", false, Action::show, std::nullopt },
        { "toggle 12 ", false, Action::show, std::nullopt },
        { "toggle  12", false, Action::show, std::nullopt },
        { "toggle 12x", false, Action::show, std::nullopt },
        { "toggle soon", false, Action::show, std::nullopt },
        { "Toggle", false, Action::show, std::nullopt },
        { "hide", false, Action::show, std::nullopt },
        { "", false, Action::show, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto request = HandOverRequest::parse(c.line);
        // A failed assertion ends the whole test, not just this row; the trace above then tells
        // which line it was.
        ASSERT_EQ(request.has_value(), c.parsed);
        if (!request)
            continue;
        EXPECT_EQ(request->action, c.action);
        // Both sides must agree on having a deadline before it is read, so the dereference below
        // finds a value.
        ASSERT_EQ(request->deadline.has_value(), c.deadline.has_value());
        if (c.deadline) {
            EXPECT_EQ(HandOverRequest::wireTime(*request->deadline), *c.deadline);
        }
        // Writing must give the same text again. For "toggle 0" this means that a deadline of zero
        // is still written out and not taken for a missing one.
        EXPECT_EQ(request->line(), c.line) << "written as it was read";
    }
}

TEST(HandOverRequestTest, ARequestIsDueUntilItsDeadlineAndOneWithoutIsAlwaysDue)
{
    struct DueCase {
        std::optional<Clock::time_point> deadline;
        Clock::time_point readAt;
        bool due;
    };
    // The deadline itself still counts: with 5 seconds, a request read at exactly 5 seconds is due
    // and one read a nanosecond later is not. The hour in the last two rows stands for a receiver
    // that was asleep; without a deadline even that is not too late.
    const DueCase cases[] = {
        { at(5'000'000'000), at(4'999'999'999), true },
        { at(5'000'000'000), at(5'000'000'000), true },
        { at(5'000'000'000), at(5'000'000'001), false },
        { at(5'000'000'000), at(3'600'000'000'000), false }, // woken an hour later
        { std::nullopt, at(3'600'000'000'000), true },
    };
    for (const auto& c : cases) {
        const HandOverRequest request { Action::toggle, c.deadline };
        EXPECT_EQ(request.isDueAt(c.readAt), c.due)
            << request.line() << " read at " << HandOverRequest::wireTime(c.readAt);
    }
}

TEST(HandOverRequestTest, TheRequestsDeadlineComesAGraceBeforeTheSenderGivesUp)
{
    // The start is 7 seconds on the clock and the default wait is 3, so the sender gives up at 10.
    // The request runs out before that by the grace, which keeps a receiver from acting on it
    // after the sender has given up.
    const Clock::time_point now = at(7'000'000'000);
    const auto d = HandOverDeadline::after(now, HandOverDeadline::defaultWait);
    EXPECT_EQ(d.giveUp, now + 3s);
    EXPECT_EQ(d.request, now + 3s - HandOverDeadline::grace);
    EXPECT_LT(d.request, d.giveUp);
    // Together with the line before, this holds the grace above zero and below the 3 seconds of
    // the default wait.
    EXPECT_GT(d.request, now);
    // A wait shorter than the grace leaves the request no time of its own, never one in the past.
    const auto brief = HandOverDeadline::after(now, 10ms);
    // Taking the grace off would put the deadline before now, so it is held at now, while the
    // sender still waits its full 10 milliseconds.
    EXPECT_EQ(brief.giveUp, now + 10ms);
    EXPECT_EQ(brief.request, now);
}

} // namespace
} // namespace veyra
