/*
 * Pins down the page arithmetic, the wheel filter that turns a stream of deltas into single page
 * turns, and the spring that carries a position to a target. WheelDebounce and Spring keep state
 * from call to call, so the tests build their own objects. Time goes in as plain numbers, a
 * timestamp for feed() and a duration for step(), so no test waits for a real clock.
 */
#include "core/grid/paging.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace veyra::Paging;

TEST(Paging, PagesAndOffsetsClamp)
{
    EXPECT_EQ(clampPage(5, 3), 2);
    EXPECT_EQ(clampPage(-1, 3), 0);
    EXPECT_EQ(clampPage(2, 0), 0);
    EXPECT_EQ(pageOffset(2, 1200), 2400);
    // 1799 / 1200 is just under 1.5 and stays on page 1, while 1800 / 1200 is exactly 1.5 and goes
    // up to page 2.
    EXPECT_EQ(nearestPage(1799, 1200, 3), 1);
    EXPECT_EQ(nearestPage(1800, 1200, 3), 2);
    EXPECT_EQ(nearestPage(99999, 1200, 3), 2);
    EXPECT_EQ(nearestPage(-500, 1200, 3), 0);
    EXPECT_EQ(nearestPage(std::numeric_limits<double>::quiet_NaN(), 1200, 3), 0);
    EXPECT_EQ(nearestPage(100, 0, 3), 0);
}

TEST(WheelDebounce, OneGestureTurnsOnePageHoweverManyEventsItSends)
{
    WheelDebounce wheel;
    int turns = 0;
    double t = 0;
    for (int i = 0; i < 200; ++i, t += 0.01) {
        if (auto turn = wheel.feed(6, t)) {
            EXPECT_EQ(*turn, 1);
            ++turns;
        }
    }
    EXPECT_EQ(turns, 1);
    // Still inside the gesture: even a reversal does not turn.
    EXPECT_FALSE(wheel.feed(-120, t + 0.1));
    // After a quiet gap the next gesture turns again, backwards.
    EXPECT_EQ(wheel.feed(-120, t + 0.1 + wheelQuiet), -1);
}

TEST(WheelDebounce, SmallMovementsBelowTheThresholdTurnNothing)
{
    WheelDebounce wheel;
    EXPECT_FALSE(wheel.feed(wheelThreshold / 3, 0));
    EXPECT_FALSE(wheel.feed(-wheelThreshold / 3, 0.01));
    EXPECT_FALSE(wheel.feed(std::numeric_limits<double>::infinity(), 0.02));
    // Small movements of separate gestures do not add up.
    EXPECT_FALSE(wheel.feed(wheelThreshold * 0.9, 1));
    // Added up, these would be 1.8 thresholds and turn a page, but the second between them drops
    // the first. The next event comes 10 ms later and joins: 0.9 + 0.2 = 1.1 thresholds, one turn.
    EXPECT_FALSE(wheel.feed(wheelThreshold * 0.9, 2));
    EXPECT_EQ(wheel.feed(wheelThreshold * 0.2, 2.01), 1);
}

TEST(Spring, SettlesExactlyOnTheTarget)
{
    for (const auto& [from, to, velocity] : { std::tuple { 0.0, 1920.0, 0.0 },
             std::tuple { 2400.0, 1200.0, -3000.0 }, std::tuple { 700.0, 1200.0, 5000.0 } }) {
        Spring spring;
        spring.start(from, to, velocity);
        EXPECT_FALSE(spring.settled());
        int frames = 0;
        // The cap of 600 frames ends the loop for a spring that never settles, so the test fails
        // instead of hanging.
        while (!spring.settled() && frames < 600) {
            spring.step(1.0 / 60);
            ++frames;
        }
        EXPECT_TRUE(spring.settled());
        EXPECT_EQ(spring.position(), to);
        EXPECT_LT(frames, 60) << "from " << from; // well under a second at 60 frames a second
    }
}

TEST(Spring, StartingAtTheTargetIsAlreadySettledAndLongGapsStayBounded)
{
    Spring spring;
    // A start 0.2 away from the target counts as arrived, and the position reads exactly 1200
    // without any step().
    spring.start(1200.2, 1200);
    EXPECT_TRUE(spring.settled());
    EXPECT_EQ(spring.position(), 1200);

    spring.start(0, 1000);
    const double x = spring.step(10); // a stalled frame counts as a few bounded steps
    EXPECT_TRUE(std::isfinite(x));
    EXPECT_LT(std::abs(x), 2000);
}

TEST(Spring, KeepsItsVelocityWhenRetargetedMidFlight)
{
    Spring spring;
    spring.start(0, 1200);
    for (int i = 0; i < 5; ++i)
        spring.step(1.0 / 60);
    const double speed = spring.velocity();
    EXPECT_GT(speed, 0);
    spring.start(spring.position(), 2400, spring.velocity());
    EXPECT_EQ(spring.velocity(), speed);
    for (int frame = 0; frame < 600 && !spring.settled(); ++frame)
        spring.step(1.0 / 60);
    EXPECT_EQ(spring.position(), 2400);
}
