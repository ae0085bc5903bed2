#pragma once

#include "layouts/layouthandle.h"

#include <QList>

#include <functional>

class QObject;

/// Switches the keyboard layout through the DesktopPlatform, and checks that the switch holds. GUI thread only.
namespace LayoutSwitcher {

/// A desktop that takes a switch back has done so by then.
inline constexpr int settleMs = 150;

enum class Outcome {
    Switched,
    NotSwitched,
    TargetStoppedAnswering,
    TargetClosed,
    NotAttempted, ///< An unknown code, no such layout, or a platform that would not take the request.
};

enum class Liveness { StoppedAnswering, StillAnswering, NotWatched };

/// Calls \a done once, unless \a context is destroyed first: with NotAttempted before returning, with anything else
/// after the settle time. \a done may be empty.
void switchToAsync(const QString &layoutCode, quintptr targetWindow, QObject *context,
                   const std::function<void(Outcome)> &done);

/// The same, blocking for the settle time. True if the switch held.
bool switchTo(const QString &layoutCode);

/// Tells \a done whether a window still answers, and after how many milliseconds. Here a switch never waits for the
/// application, so that is NotWatched and told at once.
void watchTargetLiveness(quintptr targetWindow, QObject *context, const std::function<void(Liveness, int)> &done);

/// The first of the handles that serves the code, or 0.
LayoutHandle pickLayout(const QString &layoutCode, const QList<LayoutHandle> &installed);

/// Whether the desktop has been found to take switches back.
bool isSwitchingOverridden();
void setSwitchingOverridden(bool overridden);
void clearSwitchingOverridden();

/// Names the kind of session for which that finding can be remembered. Null on Wayland.
QString sessionKey();
QString sessionKeyFor(const QByteArray &sessionType, const QByteArray &waylandDisplay,
                      const QByteArray &currentDesktop);

} // namespace LayoutSwitcher
