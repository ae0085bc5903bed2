#pragma once

#include "fcitx5/setup/environment.h"
#include "support/desktopsession.h"

#include <QString>

namespace Fcitx5Integration {

/// The next thing the user has to do, in the order in which the set-up goes.
enum class Step {
    InstallFcitx5,
    NotApplicable, ///< The set-up does not support this desktop and session.
    NoAddonForFcitx5,
    ChooseFcitx5,
    InstallAddon,
    LogInAgain,
    WaitForConnection,
    Ready,
};

/// How far the user's account is on the way to working through Fcitx5, as detection saw it at one moment.
struct Status
{
    Desktop desktop = Desktop::Other;
    bool fcitx5Installed = false;
    int fcitx5CoreVersion = 0;
    QString fcitx5AddonDir; ///< Fcitx5's own addon folder, without the system root.
    qint64 fcitx5Pid = 0;
    bool fcitx5Chosen = false;
    bool imConfigPresent = false;
    bool imConfigSelectsFcitx5 = false;
    bool ibusUnitPresent = false;
    bool ibusUnitMasked = false;
    bool fcitx5Autostart = false;
    qint64 ibusPid = 0; ///< Probed on GNOME only.
    bool x11Session = false;
    bool layoutsHandedOver = true; ///< The desktop keeps at most one keyboard source of its own.
    bool addonShipped = false;
    bool addonInstalled = false;
    bool addonCurrent = false;
    bool fcitx5SeesAddonDir = false;
    bool addonLoaded = false;
    bool bridgeConnected = false; ///< The caller's view; not probed.

    bool isSupported() const;
    Step step() const;
    /// Nothing is left for the user but to log in again or to wait.
    bool isSetUp() const;
    /// The number that the set-up window gives its next step: from 1, to install Fcitx5, to 5, the connection; 6 once
    /// connected, where the window goes on with Fcitx5's layouts; 0 where the set-up does not apply and it shows none.
    int nextStepNumber() const;
    /// 0 nothing, 1 open the set-up because Fcitx5 runs without the addon, 2 offer the set-up once.
    int x11Offer(Desktop desktop, bool declined, bool offered) const;

    bool operator==(const Status &) const = default;
};

/// Probes files, folders, processes and desktop settings; changes nothing. Runs gsettings at most once.
Status detect(const Environment &env, bool bridgeConnected);

/// Fills imConfigPresent and imConfigSelectsFcitx5.
void probeImConfig(const Environment &env, Status &status);

/// The system library folders that may hold Fcitx5, the one of this build's architecture first.
QStringList libraryFolders();

/// One line for the log.
QString statusText(const Status &status);

} // namespace Fcitx5Integration
