#include "app/displaycheck.h"

#include "app/commandline.h"

DisplayStatus checkDisplay(const QByteArray &display, const QByteArray &waylandDisplay, const QByteArray &qpaPlatform)
{
    const bool needsX11 = qpaPlatform.isEmpty() || qpaPlatform.contains("xcb");
    if (!display.isEmpty() || !needsX11)
        return DisplayStatus::Usable;
    return waylandDisplay.isEmpty() ? DisplayStatus::Missing : DisplayStatus::WaylandWithoutXwayland;
}

QString xwaylandNeededTitle()
{
    return CommandLineText::tr("zemto Tolvane needs Xwayland in this session");
}

QString xwaylandNeededText()
{
    return CommandLineText::tr(
        "zemto Tolvane opens its windows through X11 (directly, or on a Wayland desktop through Xwayland, its X11 "
        "compatibility layer), and this session has neither (DISPLAY is not set). KDE Plasma and GNOME provide "
        "Xwayland by default; install your distribution's xwayland package if it is missing, then start Tolvane "
        "again.");
}
