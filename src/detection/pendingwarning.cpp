#include "detection/pendingwarning.h"

#include <utility>

namespace {

/// The time to notice a warning, however fast the user types on.
constexpr qint64 graceMs = 1500;
/// A key this early was already on its way down when the warning appeared.
constexpr qint64 keyInFlightMs = 150;

} // namespace

PendingWarning::PendingWarning(Clock clock)
    : m_clock(std::move(clock))
{
}

void PendingWarning::begin(const QString &target, const QString &sample)
{
    m_target = target;
    m_sample = sample;
    m_shownAtMs = m_clock.now();
    m_graceArmed = false;
}

void PendingWarning::clear()
{
    m_target.clear();
    m_sample.clear();
    m_shownAtMs = -1;
    m_graceArmed = false;
}

bool PendingWarning::isActive() const
{
    return wasShown() && !m_target.isEmpty() && hasSample();
}

bool PendingWarning::isWithin(qint64 windowMs) const
{
    return isActive() && elapsedMs() <= std::max<qint64>(shortestWindowMs, windowMs);
}

bool PendingWarning::expireAfter(qint64 windowMs)
{
    if (!wasShown() || isWithin(windowMs))
        return false;
    clear();
    return true;
}

PendingWarning::TypingResult PendingWarning::noteTyping(bool /*reachedBoundary*/, qint64 windowMs, bool cardVisible)
{
    if (!cardVisible)
        expireAfter(windowMs);
    if (!isActive())
        return TypingResult::Ignore;

    const qint64 elapsed = elapsedMs();
    if (elapsed <= keyInFlightMs)
        return TypingResult::Ignore;
    if (elapsed < graceMs)
        return std::exchange(m_graceArmed, true) ? TypingResult::Ignore : TypingResult::DismissAfterGrace;
    clear();
    return TypingResult::DismissNow;
}

qint64 PendingWarning::graceRemainingMs() const
{
    return wasShown() ? std::max<qint64>(graceMs - elapsedMs(), 0) : 0;
}

bool PendingWarning::dismissIfGraceOver()
{
    if (!m_graceArmed || !isActive() || graceRemainingMs() > 0)
        return false;
    clear();
    return true;
}
