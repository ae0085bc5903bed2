#pragma once

#include <QByteArray>

enum class DisplayStatus { Usable, WaylandWithoutXwayland, Missing };

/// Takes the values of DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM.
DisplayStatus checkDisplay(const QByteArray &display, const QByteArray &waylandDisplay, const QByteArray &qpaPlatform);

QString xwaylandNeededTitle();
QString xwaylandNeededText();
