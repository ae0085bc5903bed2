#pragma once

#include <QTest>

#include <chrono>
#include <functional>

/// How long a test waits for anything before it gives up: longer than even a crowded machine needs.
inline constexpr std::chrono::seconds waitingTime{30};

/// Runs the event loop, if there is one, until the condition holds. False if it does not within the waiting time.
[[nodiscard]] bool eventually(const std::function<bool()> &condition);

/// The same for what a test cannot do without: a failure ends the test program, and says what it waited for.
void waitUntil(const char *what, const std::function<bool()> &condition);

/// The same for a wait that leaves the event loop to others, as one for a box that the test's next call opens and
/// runs a loop of its own for: the event loop checks the condition now and then, and runs \a then once it holds.
void whenTrue(const QString &what, const std::function<bool()> &condition, const std::function<void()> &then = {});

/// Ends the test program, which waited for \a what in vain.
[[noreturn]] void giveUpWaitingUntil(const QString &what);

#define VERIFY_EVENTUALLY(condition) QVERIFY2(eventually([&] { return bool(condition); }), #condition)

#define COMPARE_EVENTUALLY(actual, expected)                                                                           \
    do {                                                                                                               \
        if (!eventually([&] { return (actual) == (expected); })) {                                                     \
            QCOMPARE(actual, expected);                                                                                \
            QFAIL("Equal only after the deadline");                                                                    \
        }                                                                                                              \
    } while (false)
