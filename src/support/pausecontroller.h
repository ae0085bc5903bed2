#pragma once

#include <QObject>
#include <QTimer>

/// The user's pause of detection: until resumed, or for a time.
class PauseController : public QObject
{
    Q_OBJECT

public:
    explicit PauseController(QObject *parent = nullptr);

    bool isPaused() const { return m_paused; }
    /// Rounded up; 0 when not paused, -1 when paused until resumed.
    int remainingMinutes() const;

Q_SIGNALS:
    void pausedChanged(bool paused);
    /// A timed pause ran out; pausedChanged(false) follows.
    void expired();

public Q_SLOTS:
    /// 0 or less pauses until resumed. A pause lasts at most 35791 minutes, the reach of a timer.
    void pauseFor(int minutes);
    void pauseForMs(int milliseconds);
    void resume();
    void toggle();

private:
    void setPaused(bool paused);

    bool m_paused = false;
    QTimer m_timer;
    int m_requestedMs = 0;
};
