#pragma once

#include "input/layoutswitcher.h"
#include "support/clock.h"

#include <QHash>

/// Per-application memory of layout switches that did not hold.
///
/// Applications go by name, whatever its case and the blanks around it. One without a name is never remembered.
class LayoutSwitchBackoff
{
public:
    enum class Verdict { Offer, Skip, Never };

    explicit LayoutSwitchBackoff(Clock clock = {});

    /// Skip lasts two minutes from the latest of two or more refusals in a row.
    Verdict verdict(const QString &application) const;
    bool shouldOffer(const QString &application) const { return verdict(application) == Verdict::Offer; }

    /// One switch that holds makes up for everything before it.
    void record(const QString &application, LayoutSwitcher::Outcome outcome);
    void forget(const QString &application);

private:
    struct Entry
    {
        int refusals = 0;
        qint64 lastRefusalMs = 0;
        bool stoppedAnswering = false;
    };

    void recordRefusal(Entry &entry) const;

    Clock m_clock;
    QHash<QString, Entry> m_entries;
};
