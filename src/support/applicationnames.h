#pragma once

#include <QJsonArray>
#include <QString>

// What the name of a foreground application says about it. Names are compared without regard to case.

/// The executable's name in the target of a /proc/PID/exe link, also after an update has replaced the file.
QString exeNameFromLinkTarget(const QString &target);

/// Whether the executable name is this program's, here or as a settings file from the other platform names it.
bool isOwnApplication(const QString &exe);

/// Whether the name is this program's or the desktop's. Detection never runs in either.
bool isOwnOrDesktopApplication(const QString &exe);

/// The exclusion entries, in their order, without those that name this program or the desktop.
QJsonArray withoutOwnOrDesktopApps(const QJsonArray &entries);

/// Whether a desktop file id, or an executable's name or path, is that of a terminal emulator.
bool isTerminalApp(const QString &name);
