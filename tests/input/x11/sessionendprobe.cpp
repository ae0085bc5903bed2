// Waits for the X server to go away: in Qt's event loop ("qt"), in Qt's event loop while it handles an X event
// ("qt busy"), or in Xlib with a SessionEndWatch that is armed ("xlib") or has come and gone ("disarmed"). With
// "exit" it leaves by itself while the server is still there.

#include "input/x11/sessionendwatch.h"
#include "support/sessionlog.h"

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>

#include <cstdio>
#include <optional>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace {

/// Keeps Qt in the midst of an X event until the server is gone. Qt looks at its connection before it handles its
/// events, and has Xlib flush after them: Xlib is then the first to find the connection broken.
class HeldEvent : public QAbstractNativeEventFilter
{
public:
    explicit HeldEvent(xcb_connection_t *connection)
        : m_connection(connection)
    {
        // An event of the probe's own making, on a window of its own.
        const xcb_window_t window = xcb_generate_id(connection);
        const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window,
                          xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(connection);
    }

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        if ((static_cast<xcb_generic_event_t *>(message)->response_type & 0x7f) != XCB_PROPERTY_NOTIFY || m_held)
            return false;
        m_held = true;
        // Qt's handlers send requests through xcb, which takes the socket away from Xlib until it flushes.
        xcb_no_operation(m_connection);
        xcb_flush(m_connection);
        std::puts("connected");
        // Events are not to be read here, or Qt would look at its connection first.
        const QDeadlineTimer deadline(30'000);
        while (!xcb_connection_has_error(m_connection) && !deadline.hasExpired())
            QThread::msleep(2);
        return true;
    }

private:
    xcb_connection_t *m_connection;
    bool m_held = false;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    const QString mode = QCoreApplication::arguments().value(1);
    setlinebuf(stdout);
    SessionLog::start();

    XSetIOErrorHandler([](Display *) -> int { std::exit(3); });
    std::optional<SessionEndWatch> watch(std::in_place, [](SessionEndWatch::Reason reason) {
        std::puts("callback");
        if (reason == SessionEndWatch::Reason::X11ConnectionLost)
            SessionLog::endWithReason(QLatin1StringView("X11 connection lost"));
    });
    if (mode == "disarmed")
        watch.reset();

    if (mode == "exit")
        std::exit(0);
    if (mode == "qt") {
        std::puts("connected");
        return QCoreApplication::exec();
    }
    if (mode == "qt busy") {
        HeldEvent heldEvent(application.nativeInterface<QNativeInterface::QX11Application>()->connection());
        application.installNativeEventFilter(&heldEvent);
        return QCoreApplication::exec();
    }

    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    std::puts("connected");
    for (XEvent event;;)
        XNextEvent(display, &event);
}
