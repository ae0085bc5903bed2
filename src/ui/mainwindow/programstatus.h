#pragma once

#include "ui/settings/settingshost.h"

/// What the rest of the program has last told the main window.
struct ProgramStatus
{
    /// Whether keys are being heard. Stopped is on purpose: for a pause, or for an excluded application.
    enum class Capture { Running, Stopped, Failed };

    static constexpr QLatin1StringView unknownLanguage{"unknown"};

    QString language = unknownLanguage;
    double confidence = 0;
    QString layoutCode = QStringLiteral("US");
    QString layoutName = QStringLiteral("US");
    QString foregroundExe;
    QString foregroundDisplayName;

    Capture capture = Capture::Running;
    bool paused = false;
    int minutesRemaining = 0; ///< 0 or less for a pause without an end.

    bool hookAlive = false;
    qint64 lastHookEventAgeMs = -1; ///< Negative before the first.
    int hookReinstalls = 0;
    int injectedKeystrokes = 0; ///< Since the report before.
    bool layoutMapsEnabled = true;
    bool layoutMapsBuilt = false;
};

StatusSnapshot describeStatus(const ProgramStatus &status, const SettingsStore &settings);
