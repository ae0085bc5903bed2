// Waits on an X connection, with a SessionEndWatch that is either armed or has come and gone.

#include "input/x11/sessionendwatch.h"
#include "support/sessionlog.h"

#include <QCoreApplication>

#include <cstdio>
#include <optional>

#include <X11/Xlib.h>

int main(int argc, char **argv)
{
    const QCoreApplication application(argc, argv);
    setlinebuf(stdout);
    SessionLog::start();

    XSetIOErrorHandler([](Display *) -> int {
        std::puts("earlier handler");
        std::exit(3);
    });
    std::optional<SessionEndWatch> watch(std::in_place, [](SessionEndWatch::Reason reason) {
        if (reason == SessionEndWatch::Reason::X11ConnectionLost)
            SessionLog::endWithReason(QLatin1StringView("X11 connection lost"));
    });
    if (QCoreApplication::arguments().contains("disarmed"))
        watch.reset();

    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    std::puts("connected");
    for (XEvent event;;)
        XNextEvent(display, &event);
}
