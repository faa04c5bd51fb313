#pragma once
// Waiting in tests for something the event loop brings, without sleeping for a fixed time: runs the
// event loop until the condition holds and fails the test when it never does.

#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace veyra::testing {

inline constexpr int defaultWaitMs = 5000;

// Use as ASSERT_TRUE(eventually([&] { return ...; })).
template <class Condition>
::testing::AssertionResult eventually(Condition condition, int timeoutMs = defaultWaitMs)
{
    if (QTest::qWaitFor(condition, timeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the condition did not hold within " << timeoutMs << " ms";
}

} // namespace veyra::testing
