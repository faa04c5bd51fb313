#pragma once
// Waiting inside GoogleTest tests that run a Qt event loop. QtTest's QTRY_* macros report a timeout to
// QtTest's own result log, which a GoogleTest program never reads: the test returns and passes. These
// wait through QTest::qWaitFor and fail the test with ASSERT semantics (the test body is left) on timeout.
// Use them in functions returning void, as any ASSERT_*.

#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace veyra::testing {

// Long enough for a loaded machine that stalls for seconds at a time; a passing wait returns as soon
// as its condition holds, so only a failing one waits this long.
inline constexpr int waitTimeoutMs = 20000;

} // namespace veyra::testing

// Runs the event loop until `condition` holds; on timeout fails with the condition's text.
#define VEYRA_WAIT_UNTIL(condition)                                                                          \
    ASSERT_TRUE(QTest::qWaitFor(                                                                             \
        [&]() -> bool { return static_cast<bool>(condition); }, ::veyra::testing::waitTimeoutMs))            \
        << "timed out after " << ::veyra::testing::waitTimeoutMs << " ms waiting for: " #condition

// Runs the event loop until `actual == expected`; on timeout fails showing both values.
#define VEYRA_WAIT_EQ(actual, expected)                                                                      \
    do {                                                                                                     \
        (void)QTest::qWaitFor(                                                                               \
            [&]() -> bool { return (actual) == (expected); }, ::veyra::testing::waitTimeoutMs);              \
        ASSERT_EQ(actual, expected) << "still different after " << ::veyra::testing::waitTimeoutMs << " ms"; \
    } while (false)
