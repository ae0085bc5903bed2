#include "ui/mainwindow/programstatus.h"

#include "support/applicationnames.h"
#include "support/settingsstore.h"
#include "ui/mainwindow/mainwindowtext.h"

namespace {

using Capture = ProgramStatus::Capture;

QString pauseLine(int minutesRemaining)
{
    if (minutesRemaining > 1)
        return MainWindowText::tr("Paused. Resumes in %1 minutes.").arg(minutesRemaining);
    return minutesRemaining == 1 ? MainWindowText::tr("Paused. Resumes in a minute.")
                                 : MainWindowText::tr("Paused until you resume it from the tray menu.");
}

QString statusLine(const ProgramStatus &status, const SettingsStore &settings)
{
    if (status.paused)
        return pauseLine(status.minutesRemaining);
    if (status.capture == Capture::Failed)
        return MainWindowText::tr("Detection inactive: key capture failed to start (see log).");
    if (isOwnApplication(status.foregroundExe))
        return MainWindowText::tr("Detection paused while Settings is open.");
    if (settings.isAppExcluded(status.foregroundExe))
        return MainWindowText::tr("Detection paused for this application.");
    if (status.language != ProgramStatus::unknownLanguage)
        return MainWindowText::tr("Detecting %1").arg(status.language);
    if (status.injectedKeystrokes > 0) {
        return MainWindowText::tr("Ignoring %1 keystrokes from remote-control or automation software. Only physical "
                                  "typing on this machine is detected.")
            .arg(status.injectedKeystrokes);
    }
    return MainWindowText::tr("Waiting for text…");
}

QString hookState(const ProgramStatus &status)
{
    if (status.paused)
        return MainWindowText::tr("Paused");
    return status.hookAlive && status.capture == Capture::Running ? MainWindowText::tr("Alive")
                                                                  : MainWindowText::tr("Inactive");
}

QString lastHookEvent(qint64 ageMs)
{
    return ageMs < 0 ? MainWindowText::tr("No event observed yet") : MainWindowText::tr("%1 seconds").arg(ageMs / 1000);
}

QString layoutMaps(const ProgramStatus &status)
{
    if (!status.layoutMapsEnabled)
        return MainWindowText::tr("Disabled (static tables only)");
    return status.layoutMapsBuilt ? MainWindowText::tr("Generated from installed layouts")
                                  : MainWindowText::tr("Unavailable (static tables only, see log)");
}

} // namespace

StatusSnapshot describeStatus(const ProgramStatus &status, const SettingsStore &settings)
{
    return {
        .language = status.language.left(1).toUpper() + status.language.mid(1),
        .confidencePercent = int(status.confidence * 100),
        .layout = status.layoutName,
        .statusLine = statusLine(status, settings),
        .hookState = hookState(status),
        .lastHookEvent = lastHookEvent(status.lastHookEventAgeMs),
        .hookReinstalls = QString::number(status.hookReinstalls),
        .layoutMaps = layoutMaps(status),
    };
}
