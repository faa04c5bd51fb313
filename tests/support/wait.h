#pragma once
// Waiting in tests: Qt's event loop runs until a condition holds, and the test fails (and returns)
// when it does not hold within the time. Qt's own QTRY_* macros only report to QTest, which a
// GoogleTest program never hears from.

#include <QtTest/QTest>
#include <gtest/gtest.h>

// ASSERT_WAIT(condition) or ASSERT_WAIT(condition, milliseconds); 5 seconds unless given.
#define ASSERT_WAIT(condition, ...)                                                                          \
    ASSERT_TRUE(QTest::qWaitFor([&]() -> bool { return (condition); } __VA_OPT__(, ) __VA_ARGS__))           \
        << "still not true: " #condition
