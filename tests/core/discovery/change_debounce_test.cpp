#include "core/discovery/change_debounce.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace veyra;

namespace {
// Drives the decisions the way the watcher's timer does: events at the given times (ascending), the
// pending call firing whenever its time comes before the next event. Returns the times of the calls.
struct Driven {
    std::vector<double> calls;
    int timerArms = 0; // how often the owner had to schedule its timer
};

Driven drive(
    const std::vector<double>& events, double until = 1e9, ChangeDebounce debounce = ChangeDebounce())
{
    Driven run;
    auto fireUntil = [&](double limit) {
        while (debounce.dueTime() && *debounce.dueTime() <= limit) {
            const double at = *debounce.dueTime();
            if (debounce.cameDue(at))
                run.calls.push_back(at);
            else if (debounce.isPending())
                ++run.timerArms;
        }
    };
    for (double t : events) {
        fireUntil(t);
        if (debounce.eventsArrived(t))
            ++run.timerArms;
    }
    fireUntil(until);
    return run;
}

// Events every `step` seconds from 0 to `last`, both included.
std::vector<double> steady(double step, double last)
{
    std::vector<double> times;
    for (int i = 0; step * i <= last; ++i)
        times.push_back(step * i);
    return times;
}

std::vector<double> tenBatches()
{
    std::vector<double> times;
    for (int i = 0; i < 10; ++i)
        times.push_back(100 + 0.5 * i);
    return times;
}

void expectTimes(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << "call " << i;
}
} // namespace

TEST(ChangeDebounce, CallsOnceTheDebounceAfterTheNewestEventOfEachBurst)
{
    std::vector<double> install;
    for (int i = 0; i < 300; ++i)
        install.push_back(10 + 0.0001 * i);
    struct Case {
        const char* what;
        std::vector<double> events;
        std::vector<double> calls;
    } cases[] = {
        { "nothing happens", {}, {} },
        { "one event", { 3 }, { 4.5 } },
        // Still one call; the maximum delay after the first batch comes before the debounce after the last.
        { "ten batches 0.5 s apart", tenBatches(), { 100 + 5 } },
        { "an install of 300 events in 30 ms", install, { 10.0299 + 1.5 } },
        { "an event just before the call was due", { 0, 1.4999 }, { 2.9999 } },
        { "an event exactly when the call is due comes after it", { 0, 1.5 }, { 1.5, 3.0 } },
        { "two bursts with a quiet gap", { 0, 0.2, 5, 5.1 }, { 1.7, 6.6 } },
        // Never quiet: a call at most the maximum delay after the first event of each stretch, and the
        // events after it start the next; the last one waits out the debounce as usual.
        { "a steady stream for ten seconds", steady(0.25, 10), { 5, 10, 10 + 1.5 } },
        { "a stream that stops just before the maximum delay", steady(0.25, 3.25), { 3.25 + 1.5 } },
        { "a stream that stops just after it", steady(0.25, 5.25), { 5, 5.25 + 1.5 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectTimes(drive(c.events).calls, c.calls);
    }
}

TEST(ChangeDebounce, ABurstReArmsTheTimerAboutOncePerDebounceNotOncePerEvent)
{
    // 400 events over four seconds, within the maximum delay.
    const Driven run = drive(steady(0.01, 3.99));
    ASSERT_EQ(run.calls.size(), 1u);
    EXPECT_LE(run.timerArms, 4);
}

// One desktop file rewritten every 10 ms for a minute must not keep an install made meanwhile from
// being listed: a call comes at least every maximum delay, however the stream goes on.
TEST(ChangeDebounce, AStreamThatNeverSettlesStillGivesACallEveryMaximumDelay)
{
    const std::vector<double> stream = steady(0.01, 60);
    for (double maxDelay : { ChangeDebounce::maxDelaySeconds, 2.0 }) {
        SCOPED_TRACE(maxDelay);
        const Driven run = drive(stream, 1e9, ChangeDebounce(ChangeDebounce::debounceSeconds, maxDelay));
        ASSERT_GE(run.calls.size(), 2u);
        EXPECT_NEAR(run.calls.front(), maxDelay, 1e-9);
        // Each call comes at most the maximum delay after the event that followed the one before.
        for (std::size_t i = 1; i + 1 < run.calls.size(); ++i)
            EXPECT_LE(run.calls[i] - run.calls[i - 1], maxDelay + 0.01 + 1e-9) << "call " << i;
        EXPECT_NEAR(run.calls.back(), 60 + ChangeDebounce::debounceSeconds, 1e-6);
    }
}

TEST(ChangeDebounce, TheMaximumDelayIsNeverShorterThanTheDebounce)
{
    struct Case {
        double debounce, maxDelay, expected;
    } cases[] = {
        { 1.5, 5, 5 },
        { 1.5, 0.5, 1.5 },
        { 1.5, -1, 1.5 },
        { 1.5, std::nan(""), ChangeDebounce::maxDelaySeconds },
        { 8, std::nan(""), 8 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChangeDebounce(c.debounce, c.maxDelay).maxDelay(), c.expected)
            << c.debounce << " " << c.maxDelay;
    }
    // Without a bound a stream is one call after it ends, as before.
    const Driven unbounded = drive(steady(0.25, 20), 1e9, ChangeDebounce(1.5, HUGE_VAL));
    expectTimes(unbounded.calls, { 20 + 1.5 });
}

TEST(ChangeDebounce, CancelForgetsThePendingCallAndWhatWasGathered)
{
    ChangeDebounce debounce;
    ASSERT_TRUE(debounce.eventsArrived(0));
    EXPECT_FALSE(debounce.eventsArrived(1));
    debounce.cancel();
    EXPECT_FALSE(debounce.isPending());
    // A timer that fires anyway after the cancel calls nothing.
    EXPECT_FALSE(debounce.cameDue(1.5));
    // The next event starts afresh, not from the forgotten one.
    EXPECT_EQ(debounce.eventsArrived(4), 5.5);
    EXPECT_TRUE(debounce.cameDue(5.5));
}

TEST(ChangeDebounce, ANonsenseIntervalNeverSchedulesBeforeTheEvent)
{
    for (double interval : { -1.0, std::nan(""), 0.0 }) {
        ChangeDebounce debounce(interval);
        EXPECT_EQ(debounce.eventsArrived(7), 7.0) << interval;
    }
}
