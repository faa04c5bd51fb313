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

Driven drive(const std::vector<double>& events, double until = 1e9)
{
    ChangeDebounce debounce;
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
        { "ten batches 0.5 s apart", tenBatches(), { 104.5 + 1.5 } },
        { "an install of 300 events in 30 ms", install, { 10.0299 + 1.5 } },
        { "an event just before the call was due", { 0, 1.4999 }, { 2.9999 } },
        { "an event exactly when the call is due comes after it", { 0, 1.5 }, { 1.5, 3.0 } },
        { "two bursts with a quiet gap", { 0, 0.2, 5, 5.1 }, { 1.7, 6.6 } },
        { "a steady stream for ten seconds",
            [] {
                std::vector<double> v;
                for (int i = 0; i <= 100; ++i)
                    v.push_back(0.1 * i);
                return v;
            }(),
            { 10 + 1.5 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectTimes(drive(c.events).calls, c.calls);
    }
}

TEST(ChangeDebounce, ABurstReArmsTheTimerAboutOncePerDebounceNotOncePerEvent)
{
    std::vector<double> stream;
    for (int i = 0; i <= 1000; ++i)
        stream.push_back(0.01 * i); // 1,000 events over ten seconds
    const Driven run = drive(stream);
    ASSERT_EQ(run.calls.size(), 1u);
    EXPECT_LE(run.timerArms, 10);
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
