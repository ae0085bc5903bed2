#include "testing/swaysession.h"

#include "testing/dbuscall.h"
#include "testing/files.h"
#include "testing/waiting.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>

#include <chrono>

#include <unistd.h>

namespace {

constexpr uid_t nobody = 65534;
/// A panel with nothing but a tray, whose watcher of tray items is on the session bus.
constexpr auto panelConfig = R"({"layer": "top", "position": "bottom", "modules-right": ["tray"]})";
constexpr auto trayWatcher = "org.kde.StatusNotifierWatcher";

/// Whether the session has a tray that shows items.
bool hasTray()
{
    QDBusMessage get =
        QDBusMessage::createMethodCall(trayWatcher, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get");
    get << trayWatcher << "IsStatusNotifierHostRegistered";
    const QDBusMessage reply = callWithin(QDBusConnection::sessionBus(), get, std::chrono::seconds(2));
    return reply.type() == QDBusMessage::ReplyMessage
           && reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

void giveToNobody(const QString &path, int mode)
{
    if (::chown(QFile::encodeName(path), nobody, nobody) != 0)
        qFatal("Cannot give %s to nobody", qPrintable(path));
    setFileMode(path, mode);
}

} // namespace

SwaySession::SwaySession()
    : m_folder("/tmp/tolvane-sway-XXXXXX")
{
    const QString runtime = m_folder.filePath("run");
    const QString ready = m_folder.filePath("ready");
    QDir().mkdir(runtime);
    giveToNobody(m_folder.path(), 0755);
    giveToNobody(runtime, 0700);
    // Xwayland lets in only its own user unless told otherwise; the program and its peers run as this one.
    const QString config = m_folder.filePath("config");
    writeFile(config, QString("xwayland force\nexec sh -c '%1 && echo \"$DISPLAY $WAYLAND_DISPLAY\" > %2'\n")
                          .arg(XSERVER_OPENER, ready)
                          .toUtf8());

    {
        ScopedEnvironment environment;
        environment.set("HOME", m_folder.path());
        environment.set("XDG_RUNTIME_DIR", runtime);
        environment.set("WLR_BACKENDS", "x11");
        environment.set("WLR_RENDERER", "pixman");
        m_process.emplace("setpriv",
                          QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "sway", "-c", config});
    }
    waitUntil("sway is up", [&] { return readFile(ready).endsWith('\n'); });
    const QStringList names = QString::fromUtf8(readFile(ready)).split(' ');
    m_environment.set("DISPLAY", names.value(0));
    m_environment.set("WAYLAND_DISPLAY", runtime + '/' + names.value(1).trimmed());

    // Without a tray the program opens its settings window after a while, which takes the keyboard from the field.
    const QString panel = m_folder.filePath("panel.json");
    writeFile(panel, panelConfig);
    m_panel.emplace("waybar", QStringList{"--config", panel});
    if (!eventually(hasTray))
        qFatal("The panel shows no tray: %s", qPrintable(m_panel->errorOutputSoFar()));
}

SwaySession::~SwaySession() = default;
