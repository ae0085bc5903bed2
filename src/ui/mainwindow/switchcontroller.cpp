#include "ui/mainwindow/switchcontroller.h"

#include "input/layoutdetector.h"
#include "layouts/languages.h"

#include <QDebug>

using LayoutSwitcher::Liveness;
using LayoutSwitcher::Outcome;

void SwitchController::setTarget(quintptr window)
{
    m_switchTargetWindow = window;
    m_switchTargetExe = LayoutDetector::exeNameForWindow(window);
}

bool SwitchController::canSwitchLayout() const
{
    return !LayoutSwitcher::isSwitchingOverridden() && m_layoutSwitchBackoff.shouldOffer(m_switchTargetExe);
}

void SwitchController::switchKeyboardLayout(const QString &layout, const std::function<void(Outcome)> &done)
{
    if (std::exchange(m_switchInProgress, true)) {
        qInfo("Layout switch: a switch is already being made; this request is dropped.");
        return;
    }

    const quintptr window = m_switchTargetWindow;
    const QString exe = m_switchTargetExe;
    watchLayoutTargetLiveness(window, exe, true);
    LayoutSwitcher::switchToAsync(Languages::layoutCode(layout), window, this, [=, this](Outcome outcome) {
        m_switchInProgress = false;
        m_layoutSwitchBackoff.record(exe, outcome);
        if (outcome == Outcome::Switched)
            watchLayoutTargetLiveness(window, exe, true);
        if (done)
            done(outcome);
    });
}

void SwitchController::watchLayoutTargetLiveness(quintptr window, const QString &exe, bool requestedByUs)
{
    if (window == 0)
        return;
    if (window == m_watch.window) {
        if (requestedByUs && !std::exchange(m_watch.requestedByUs, true))
            m_watch.exe = exe;
        return;
    }

    const quint64 generation = ++m_watchesStarted;
    m_watch = {window, exe, requestedByUs, generation};
    LayoutSwitcher::watchTargetLiveness(window, this, [this, generation](Liveness liveness, int elapsedMs) {
        if (m_watch.generation == generation)
            endLivenessWatch(liveness, elapsedMs);
    });
}

void SwitchController::endLivenessWatch(Liveness liveness, int elapsedMs)
{
    const LivenessWatch watch = std::exchange(m_watch, {});
    const char *origin = watch.requestedByUs ? "requested by Tolvane" : "observed, not ours";
    if (liveness == Liveness::StillAnswering) {
        qInfo("Layout change (%s): the target was still answering after %dms", origin, elapsedMs);
    } else if (liveness == Liveness::StoppedAnswering) {
        qWarning("Layout change (%s): the target stopped answering %dms after the change", origin, elapsedMs);
        m_layoutSwitchBackoff.record(watch.exe, Outcome::TargetStoppedAnswering);
        if (watch.requestedByUs)
            Q_EMIT targetStoppedAnswering();
    }
}
