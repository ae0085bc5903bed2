#include "input/synthetickeyallowance.h"

namespace {

constexpr qint64 arrivalTimeMs = 1000;

} // namespace

SyntheticKeyAllowance::SyntheticKeyAllowance(Clock clock)
    : m_clock(std::move(clock))
{
}

SyntheticKeyAllowance &SyntheticKeyAllowance::instance()
{
    static SyntheticKeyAllowance allowance;
    return allowance;
}

void SyntheticKeyAllowance::expect(int presses)
{
    if (presses <= 0)
        return;
    dropOverdue();
    m_expected += presses;
    m_deadlineMs = m_clock.now() + arrivalTimeMs;
}

bool SyntheticKeyAllowance::consume()
{
    dropOverdue();
    if (m_expected == 0)
        return false;
    --m_expected;
    return true;
}

void SyntheticKeyAllowance::dropOverdue()
{
    if (m_clock.now() > m_deadlineMs)
        m_expected = 0;
}
