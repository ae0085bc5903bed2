#include "testing/waylandsession.h"

#include "testing/dbuscall.h"
#include "testing/files.h"
#include "testing/testdesktop.h"
#include "testing/waiting.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>

#include <chrono>

#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

namespace {

constexpr uid_t nobody = 65534;

void giveToNobody(const QString &path, int mode)
{
    if (::chown(QFile::encodeName(path), nobody, nobody) != 0)
        qFatal("Cannot give %s to nobody", qPrintable(path));
    setFileMode(path, mode);
}

} // namespace

WaylandSession::WaylandSession(const char *name)
    : m_folder(QString("/tmp/tolvane-%1-XXXXXX").arg(name))
{
    QDir().mkdir(runtimeFolder());
    setFileMode(m_folder.path(), 0755);
    setFileMode(runtimeFolder(), 0700);
    if (::geteuid() == 0) {
        giveToNobody(m_folder.path(), 0755);
        giveToNobody(runtimeFolder(), 0700);
    }
}

WaylandSession::~WaylandSession() = default;

QString WaylandSession::readyCommand() const
{
    return QString("sh -c '%1 && echo \"$DISPLAY $WAYLAND_DISPLAY\" > %2'").arg(XSERVER_OPENER, filePath("ready"));
}

void WaylandSession::start(const QString &program, const QStringList &arguments,
                           const QList<std::pair<const char *, QString>> &variables)
{
    const QString ready = filePath("ready");
    QFile::remove(ready);
    {
        ScopedEnvironment environment;
        environment.set("XDG_RUNTIME_DIR", runtimeFolder());
        for (const auto &[name, value] : variables)
            environment.set(name, value);
        if (::geteuid() == 0)
            m_process.emplace("setpriv",
                              QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} + arguments);
        else
            m_process.emplace(program, arguments);
    }
    waitUntil("the compositor is up", [&] { return readFile(ready).endsWith('\n'); });
    const QStringList names = QString::fromUtf8(readFile(ready)).split(' ');
    m_environment.emplace();
    m_environment->set("XDG_RUNTIME_DIR", runtimeFolder());
    m_environment->set("DISPLAY", names.value(0));
    m_environment->set("WAYLAND_DISPLAY", runtimeFolder() + '/' + names.value(1).trimmed());
}

void WaylandSession::stop()
{
    m_xwayland.reset();
    m_origin = {-1, -1};
    m_environment.reset();
    m_process.reset();
}

XClient &WaylandSession::xwayland() const
{
    if (!m_xwayland)
        m_xwayland.emplace(qgetenv("DISPLAY").constData());
    return *m_xwayland;
}

qint64 WaylandSession::processAt(QPoint position) const
{
    return xwayland().processAt(position);
}

void WaylandSession::click(QPoint position) const
{
    // Xwayland learns where the pointer is only from the compositor, once that gives one of its windows the pointer,
    // and until then keeps it where it was, which may lie in a window that the compositor does not show yet. So the
    // click waits until Xwayland has had the pointer elsewhere and then at the point, in the window on top there. The
    // pointer steps aside and back now and then meanwhile, since a move to where it already is tells nothing.
    using namespace std::chrono_literals;
    const quintptr target = xwayland().windowAt(position);
    const QPoint aside = position + QPoint(1, 0);
    QPoint sent = position;
    desktop().movePointer(onDesktop(sent));
    auto lastMove = std::chrono::steady_clock::now();
    bool wasElsewhere = false;
    waitUntil("the window there has the pointer", [&] {
        const XClient::Pointer pointer = xwayland().pointer();
        if (wasElsewhere && pointer.position == position && pointer.window == target)
            return true;
        wasElsewhere = wasElsewhere || pointer.position != position;
        if (std::chrono::steady_clock::now() - lastMove >= 50ms) {
            sent = sent == position ? aside : position;
            desktop().movePointer(onDesktop(sent));
            lastMove = std::chrono::steady_clock::now();
        }
        return false;
    });
    desktop().click(onDesktop(position));
}

void WaylandSession::roundTrip() const
{
    // A compositor serves, in one pass of its event loop, every client that has requests waiting, and answers after
    // the pass.
    wl_display *display = wl_display_connect(qgetenv("WAYLAND_DISPLAY").constData());
    if (!display)
        qFatal("Cannot reach the compositor");
    bool answered = false;
    static constexpr wl_callback_listener listener = {
        [](void *data, wl_callback *callback, uint32_t) {
            *static_cast<bool *>(data) = true;
            wl_callback_destroy(callback);
        },
    };
    wl_callback_add_listener(wl_display_sync(display), &listener, &answered);
    bool broken = false;
    const bool ended = eventually([&] {
        // The display's own round trip would wait for good on a compositor that does not answer.
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        pollfd socket = {wl_display_get_fd(display), POLLIN, 0};
        wl_display_flush(display);
        if (::poll(&socket, 1, 0) == 1)
            broken = wl_display_read_events(display) < 0;
        else
            wl_display_cancel_read(display);
        broken = broken || wl_display_dispatch_pending(display) < 0;
        return answered || broken;
    });
    wl_display_disconnect(display);
    if (!ended)
        giveUpWaitingUntil("the compositor answers");
    if (broken)
        qFatal("The compositor did not answer");
}

QPoint WaylandSession::onDesktop(QPoint position) const
{
    if (m_origin == QPoint(-1, -1))
        m_origin = desktop().geometryOf(desktop().waitForWindowOf(m_process->id())).topLeft();
    return m_origin + position;
}

bool WaylandSession::hasTray()
{
    constexpr auto watcher = "org.kde.StatusNotifierWatcher";
    QDBusMessage get =
        QDBusMessage::createMethodCall(watcher, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get");
    get << watcher << "IsStatusNotifierHostRegistered";
    const QDBusMessage reply = callWithin(QDBusConnection::sessionBus(), get, std::chrono::seconds(2));
    return reply.type() == QDBusMessage::ReplyMessage
           && reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
}
