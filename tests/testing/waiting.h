#pragma once

#include <QTest>

#include <functional>

/// Runs the event loop, if there is one, until the condition holds. False if it does not within a time that even a
/// crowded machine does not need.
[[nodiscard]] bool eventually(const std::function<bool()> &condition);

/// The same for what a test cannot do without: a failure ends the test program.
void waitUntil(const char *what, const std::function<bool()> &condition);

#define VERIFY_EVENTUALLY(condition) QVERIFY2(eventually([&] { return bool(condition); }), #condition)

#define COMPARE_EVENTUALLY(actual, expected)                                                                           \
    do {                                                                                                               \
        if (!eventually([&] { return (actual) == (expected); })) {                                                     \
            QCOMPARE(actual, expected);                                                                                \
            QFAIL("Equal only after the deadline");                                                                    \
        }                                                                                                              \
    } while (false)
