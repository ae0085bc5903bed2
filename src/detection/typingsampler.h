#pragma once

#include "support/clock.h"

#include <QString>

#include <optional>

/// Collects typed text into samples of about twenty characters that hold enough letters to name their language.
class TypingSampler
{
public:
    /// Text that has lain this long is dropped by the next key.
    static constexpr qint64 idleLimitMs = 15'000;

    explicit TypingSampler(Clock clock = {});

    /// Takes the text of one key, and returns a sample if that completes one.
    std::optional<QString> add(const QString &keyText);
    /// Drops the text if nothing was added for that long, and tells whether it did.
    bool expireIfIdle(qint64 idleMs);
    void clear();

private:
    Clock m_clock;
    QString m_text;
    qint64 m_lastInputMs = -1;
};
