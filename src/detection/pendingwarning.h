#pragma once

#include "support/clock.h"

#include <QString>

/// A warning that has just been shown, and the rules by which typing on dismisses it.
///
/// A window, in milliseconds, is how long the warning stays current; one below the shortest counts as that.
class PendingWarning
{
public:
    enum class TypingResult {
        Ignore,
        DismissNow,        ///< The warning is cleared already.
        DismissAfterGrace, ///< Call dismissIfGraceOver() once graceRemainingMs() have passed.
    };

    static constexpr int shortestWindowMs = 15'000;

    explicit PendingWarning(Clock clock = {});

    /// \a target is the layout to switch to or the input method's language, \a sample the word as typed.
    void begin(const QString &target, const QString &sample);
    void clear();

    QString target() const { return m_target; }
    QString sample() const { return m_sample; }
    bool hasSample() const { return !m_sample.isEmpty(); }

    bool isActive() const;
    bool isWithin(qint64 windowMs) const;
    /// Clears a warning that is no longer within the window, and tells whether it did.
    bool expireAfter(qint64 windowMs);

    TypingResult noteTyping(bool reachedBoundary, qint64 windowMs, bool cardVisible);
    bool graceArmed() const { return m_graceArmed; }
    qint64 graceRemainingMs() const;
    bool dismissIfGraceOver();

private:
    bool wasShown() const { return m_shownAtMs >= 0; }
    qint64 elapsedMs() const { return m_clock.now() - m_shownAtMs; }

    Clock m_clock;
    QString m_target;
    QString m_sample;
    qint64 m_shownAtMs = -1;
    bool m_graceArmed = false;
};
