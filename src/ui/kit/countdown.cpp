#include "ui/kit/countdown.h"

using namespace std::chrono_literals;

namespace {

constexpr auto tickInterval = 40ms;

} // namespace

Countdown::Countdown(QObject *parent)
    : QObject(parent)
    , m_endTimer(this)
    , m_tickTimer(this)
{
    m_tickTimer.setInterval(tickInterval);
    connect(&m_tickTimer, &QTimer::timeout, this, &Countdown::ticked);

    m_endTimer.setSingleShot(true);
    // A coarse timer may be a twentieth early or late, which shows against the bar.
    m_endTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_endTimer, &QTimer::timeout, this, [this] {
        hold();
        Q_EMIT expired();
    });
}

void Countdown::reset(int durationMs)
{
    hold();
    m_durationMs = durationMs;
    m_accumulatedMs = 0;
}

void Countdown::run()
{
    if (m_durationMs <= 0 || m_clock.isValid())
        return;
    m_clock.start();
    m_endTimer.start(remainingMs());
    m_tickTimer.start();
}

void Countdown::hold()
{
    if (m_clock.isValid())
        m_accumulatedMs += m_clock.elapsed();
    m_clock.invalidate();
    m_endTimer.stop();
    m_tickTimer.stop();
}

double Countdown::shareLeft() const
{
    return m_durationMs > 0 ? double(remainingMs()) / m_durationMs : 0;
}

int Countdown::remainingMs() const
{
    const qint64 spentMs = m_accumulatedMs + (m_clock.isValid() ? m_clock.elapsed() : 0);
    return int(std::max<qint64>(m_durationMs - spentMs, 0));
}
