// Waits for the X server to go away: in Qt's event loop ("qt"), or in Xlib with a SessionEndWatch that is armed
// ("xlib") or has come and gone ("disarmed"). With "exit" it leaves by itself while the server is still there.

#include "input/x11/sessionendwatch.h"
#include "support/sessionlog.h"

#include <QGuiApplication>

#include <cstdio>
#include <optional>

#include <X11/Xlib.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    const QGuiApplication application(argc, argv);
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

    Display *display = XOpenDisplay(nullptr);
    if (mode == "exit" || !display)
        std::exit(0);
    std::puts("connected");
    if (mode == "qt")
        return QCoreApplication::exec();
    for (XEvent event;;)
        XNextEvent(display, &event);
}
