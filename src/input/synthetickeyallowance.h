#pragma once

#include "support/clock.h"

/// The key presses that the program itself is about to send, so that they are not taken for another program's.
class SyntheticKeyAllowance
{
public:
    explicit SyntheticKeyAllowance(Clock clock = {});

    static SyntheticKeyAllowance &instance();

    /// Adds to the presses still expected, and gives all of them a second to arrive.
    void expect(int presses);
    /// Whether an injected press was expected; if so, one fewer is from now on.
    bool consume();

private:
    void dropOverdue();

    Clock m_clock;
    int m_expected = 0;
    qint64 m_deadlineMs = -1;
};
