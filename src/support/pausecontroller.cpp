#include "support/pausecontroller.h"

#include <limits>

namespace {

constexpr int msPerMinute = 60'000;
constexpr int longestPauseMinutes = std::numeric_limits<int>::max() / msPerMinute;

} // namespace

PauseController::PauseController(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        Q_EMIT expired();
        setPaused(false);
    });
}

int PauseController::remainingMinutes() const
{
    if (!m_paused)
        return 0;
    if (!m_timer.isActive())
        return -1;
    // A coarse timer may have a little more left than was asked for.
    const qint64 remainingMs = std::min(m_timer.remainingTime(), m_requestedMs);
    return int((remainingMs + msPerMinute - 1) / msPerMinute);
}

void PauseController::pauseFor(int minutes)
{
    pauseForMs(std::clamp(minutes, 0, longestPauseMinutes) * msPerMinute);
}

void PauseController::pauseForMs(int milliseconds)
{
    m_timer.stop();
    m_requestedMs = std::max(milliseconds, 0);
    if (m_requestedMs > 0)
        m_timer.start(m_requestedMs);
    setPaused(true);
}

void PauseController::resume()
{
    m_timer.stop();
    setPaused(false);
}

void PauseController::toggle()
{
    if (m_paused)
        resume();
    else
        pauseFor(0);
}

void PauseController::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    Q_EMIT pausedChanged(paused);
}
