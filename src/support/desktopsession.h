#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

// What kind of desktop the program runs on.

/// Takes the values of XDG_SESSION_TYPE and WAYLAND_DISPLAY.
bool sessionLooksLikeWayland(const QByteArray &xdgSessionType, const QByteArray &waylandDisplay);
bool isWaylandSession();

/// "top" or "bottom", whichever edge of the screen gives more room to a panel; empty if that cannot be told.
QString detectPanelEdge(const QRect &screen, const QRect &available);

namespace Fcitx5Integration {

enum class Desktop { Kde, Gnome, Cinnamon, Other };

/// Takes the value of XDG_CURRENT_DESKTOP. The first of its names that is known decides.
Desktop classifyDesktop(const QString &currentDesktop);

} // namespace Fcitx5Integration
