#pragma once

#include "fcitx5/setup/environment.h"
#include "support/desktopsession.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

// What the set-up offers outside the user's files: installing Fcitx5, and the desktop's own settings pages.
namespace Fcitx5Integration {

/// Asks for the administrator password, then runs a command as root. Under the system root, as detection sees it.
inline constexpr QLatin1StringView pkexecPath("/usr/bin/pkexec");

/// The distribution's command that installs Fcitx5 and its configuration tool.
struct PackageCommand
{
    QStringList command;    ///< For "/usr/bin/pkexec", program path first; empty for an unknown distribution.
    QString manualCommand;  ///< For a terminal.
    bool available = false; ///< pkexec and the package manager are there.
};

PackageCommand packageInstall(const Environment &env);

/// Opens the page where the user chooses the virtual keyboard. KDE only; false when nothing could be started.
bool openInputMethodSettings(Desktop desktop);
/// Opens the page where the user manages keyboard layouts. False when nothing could be started.
bool openLayoutSettings(Desktop desktop);

} // namespace Fcitx5Integration
