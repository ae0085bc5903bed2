#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

/// The time that a card has left. It can be held, and then goes on from where it was.
class Countdown : public QObject
{
    Q_OBJECT

public:
    explicit Countdown(QObject *parent = nullptr);

    /// Sets the time without starting it. With 0 or less it never runs.
    void reset(int durationMs);
    void run();
    void hold();

    /// From 1 down to 0; always 0 for one that never runs.
    double shareLeft() const;

Q_SIGNALS:
    /// Often enough for a bar to shrink smoothly.
    void ticked();
    void expired();

private:
    int remainingMs() const;

    int m_durationMs = 0;
    qint64 m_accumulatedMs = 0; ///< Before the present run.
    QElapsedTimer m_clock;      ///< Valid while running.
    QTimer m_endTimer;
    QTimer m_tickTimer;
};
