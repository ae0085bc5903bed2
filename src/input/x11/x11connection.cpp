#include "input/x11/x11connection.h"

#include "support/owned.h"

#include <QScopeGuard>
#include <QSocketNotifier>

#include <span>

#include <X11/extensions/XInput2.h>

X11Connection::X11Connection()
    : m_display(XOpenDisplay(nullptr))
{
}

X11Connection::~X11Connection()
{
    m_notifier.reset();
    if (m_display)
        XCloseDisplay(m_display);
}

bool X11Connection::hasExtension(const char *name) const
{
    int unused = 0;
    return XQueryExtension(m_display, name, &unused, &unused, &unused);
}

X11Connection::XInputStatus X11Connection::initializeXInput()
{
    int unused = 0;
    if (!XQueryExtension(m_display, "XInputExtension", &m_xiOpcode, &unused, &unused))
        return XInputStatus::Missing;

    int major = 2;
    int minor = 2;
    const bool usable = XIQueryVersion(m_display, &major, &minor) == Success && major >= 2;
    return usable ? XInputStatus::Usable : XInputStatus::TooOld;
}

QList<X11Connection::Device> X11Connection::devices() const
{
    int count = 0;
    const Owned<XIDeviceInfo, XIFreeDeviceInfo> infos(XIQueryDevice(m_display, XIAllDevices, &count));
    QList<Device> devices;
    for (const XIDeviceInfo &info : std::span(infos.get(), infos ? count : 0))
        devices.append({info.deviceid, info.use, info.name});
    return devices;
}

void X11Connection::watch(const std::function<void()> &processEvents)
{
    m_processEvents = processEvents;
    m_notifier = std::make_unique<QSocketNotifier>(XConnectionNumber(m_display), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), m_processEvents);
}

void X11Connection::processQueuedEventsSoon()
{
    if (m_notifier && XPending(m_display) > 0)
        QMetaObject::invokeMethod(m_notifier.get(), m_processEvents, Qt::QueuedConnection);
}

bool X11Connection::nextEvent(XEvent *event)
{
    if (XPending(m_display) == 0)
        return false;
    XNextEvent(m_display, event);
    return true;
}

std::optional<X11Connection::KeyEvent> X11Connection::keyEvent(XEvent *event) const
{
    XGenericEventCookie &cookie = event->xcookie;
    if (cookie.type != GenericEvent || cookie.extension != m_xiOpcode || !XGetEventData(m_display, &cookie))
        return std::nullopt;
    const auto freeData = qScopeGuard([&] { XFreeEventData(m_display, &cookie); });

    if (cookie.evtype == XI_RawKeyPress) {
        const auto &raw = *static_cast<const XIRawEvent *>(cookie.data);
        // Servers older than XInput 2.1 leave the source out.
        const int deviceId = raw.sourceid != 0 ? raw.sourceid : raw.deviceid;
        return KeyEvent{KeyEvent::Type::RawPress, raw.detail, deviceId, (raw.flags & XIKeyRepeat) != 0, 0};
    }
    if (cookie.evtype == XI_RawButtonPress) {
        const auto &raw = *static_cast<const XIRawEvent *>(cookie.data);
        return KeyEvent{KeyEvent::Type::RawButtonPress, raw.detail, raw.sourceid, false, 0};
    }
    if (cookie.evtype == XI_KeyPress || cookie.evtype == XI_KeyRelease) {
        const auto &key = *static_cast<const XIDeviceEvent *>(cookie.data);
        const auto type = cookie.evtype == XI_KeyPress ? KeyEvent::Type::Press : KeyEvent::Type::Release;
        return KeyEvent{type, key.detail, key.sourceid, (key.flags & XIKeyRepeat) != 0, uint(key.mods.effective)};
    }
    return std::nullopt;
}
