#pragma once

#include "input/layoutswitchbackoff.h"
#include "input/layoutswitcher.h"

#include <QObject>

/// The one road by which the program switches layouts: one switch at a time, and none where they keep failing.
class SwitchController : public QObject
{
    Q_OBJECT

public:
    /// Makes the window the one that the next switch is meant for.
    void setTarget(quintptr window);
    quintptr switchTargetWindow() const { return m_switchTargetWindow; }

    bool canSwitchLayout() const;
    /// Takes a layout code or a language code. \a done may run before this returns. While another switch is being
    /// made, the request is dropped and \a done never runs.
    void switchKeyboardLayout(const QString &layout, const std::function<void(LayoutSwitcher::Outcome)> &done);

    /// Finds out whether the window still answers after its layout has changed. One window at a time.
    void watchLayoutTargetLiveness(quintptr window, const QString &exe, bool requestedByUs);

Q_SIGNALS:
    /// After a switch that this program asked for.
    void targetStoppedAnswering();

private:
    struct LivenessWatch
    {
        quintptr window = 0;
        QString exe;
        bool requestedByUs = false;
        quint64 generation = 0;
    };

    void endLivenessWatch(LayoutSwitcher::Liveness liveness, int elapsedMs);

    quintptr m_switchTargetWindow = 0;
    QString m_switchTargetExe;
    bool m_switchInProgress = false;
    LayoutSwitchBackoff m_layoutSwitchBackoff;
    LivenessWatch m_watch;
    quint64 m_watchesStarted = 0;
};
