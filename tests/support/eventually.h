#pragma once
// Waiting for work that finishes on another thread and reports through the Qt event loop. QtTest's
// QTRY_* macros report a timeout to QtTest's own log, which GoogleTest never reads; this one fails
// the test (ASSERT semantics: use it in functions returning void).

#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace veyra::testing {

// Long enough for a loaded machine; a passing wait returns as soon as its condition holds.
inline constexpr int eventuallyTimeoutMs = 5000;

} // namespace veyra::testing

// Runs the event loop until `condition` holds; on timeout fails with the condition's text.
#define VEYRA_ASSERT_EVENTUALLY(condition)                                                                   \
    ASSERT_TRUE(QTest::qWaitFor(                                                                             \
        [&]() -> bool { return static_cast<bool>(condition); }, ::veyra::testing::eventuallyTimeoutMs))      \
        << "still not true after " << ::veyra::testing::eventuallyTimeoutMs << " ms: " #condition
