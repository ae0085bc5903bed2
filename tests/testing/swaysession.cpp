#include "testing/swaysession.h"

#include "testing/files.h"
#include "testing/waiting.h"

namespace {

/// A panel with nothing but a tray, whose watcher of tray items is on the session bus.
constexpr auto panelConfig = R"({"layer": "top", "position": "bottom", "modules-right": ["tray"]})";

} // namespace

SwaySession::SwaySession()
    : WaylandSession("sway")
{
    const QString config = filePath("config");
    // Xwayland lets in only its own user unless told otherwise; the program and its peers may run as another.
    writeFile(config, QString("xwayland force\nexec %1\n").arg(readyCommand()).toUtf8());
    start("sway", {"-c", config}, {{"HOME", filePath({})}, {"WLR_BACKENDS", "x11"}, {"WLR_RENDERER", "pixman"}});

    // Without a tray the program opens its settings window after a while, which takes the keyboard from the field.
    const QString panel = filePath("panel.json");
    writeFile(panel, panelConfig);
    m_panel.emplace("waybar", QStringList{"--config", panel});
    if (!eventually(hasTray))
        qFatal("The panel shows no tray: %s", qPrintable(m_panel->errorOutputSoFar()));
}

SwaySession::~SwaySession()
{
    m_panel.reset();
    stop();
}
