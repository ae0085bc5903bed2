#include "input/layoutswitchbackoff.h"

#include <QDebug>

namespace {

constexpr int refusalThreshold = 2;
constexpr qint64 backOffSeconds = 120;

QString keyOf(const QString &application)
{
    return application.trimmed().toLower();
}

} // namespace

LayoutSwitchBackoff::LayoutSwitchBackoff(Clock clock)
    : m_clock(std::move(clock))
{
}

LayoutSwitchBackoff::Verdict LayoutSwitchBackoff::verdict(const QString &application) const
{
    const Entry entry = m_entries.value(keyOf(application));
    if (entry.stoppedAnswering)
        return Verdict::Never;
    const qint64 sinceRefusalMs = m_clock.now() - entry.lastRefusalMs;
    const bool recent = sinceRefusalMs >= 0 && sinceRefusalMs < backOffSeconds * 1000;
    return entry.refusals >= refusalThreshold && recent ? Verdict::Skip : Verdict::Offer;
}

void LayoutSwitchBackoff::record(const QString &application, LayoutSwitcher::Outcome outcome)
{
    using enum LayoutSwitcher::Outcome;

    const QString key = keyOf(application);
    if (key.isEmpty())
        return;

    switch (outcome) {
    case Switched:
        if (m_entries.remove(key))
            qInfo("Layout switching works again in the foreground application; the earlier failures are forgotten");
        break;
    case NotSwitched:
        recordRefusal(m_entries[key]);
        break;
    case TargetStoppedAnswering:
        if (!std::exchange(m_entries[key].stoppedAnswering, true)) {
            qWarning("The foreground application stopped answering while accepting a keyboard layout change; no longer "
                     "offering to switch the layout there this session");
        }
        break;
    case TargetClosed:
    case NotAttempted:
        break;
    }
}

void LayoutSwitchBackoff::forget(const QString &application)
{
    m_entries.remove(keyOf(application));
}

void LayoutSwitchBackoff::recordRefusal(Entry &entry) const
{
    if (entry.stoppedAnswering)
        return;
    entry.lastRefusalMs = m_clock.now();
    if (++entry.refusals >= refusalThreshold) {
        qInfo() << "Layout switching refused" << entry.refusals
                << "times in a row by the foreground application; not offering it there for the next" << backOffSeconds
                << "seconds";
    }
}
