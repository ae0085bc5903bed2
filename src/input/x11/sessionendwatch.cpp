#include "input/x11/sessionendwatch.h"

#include <QDebug>
#include <QGuiApplication>

#include <atomic>
#include <cstdlib>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace {

/// What Qt ends the process with once it finds its connection broken.
constexpr int lostExitStatus = 1;

std::atomic<const SessionEndWatch::Callback *> armedCallback = nullptr;
XIOErrorHandler previousHandler = nullptr;
Display *qtDisplay = nullptr;
xcb_connection_t *qtConnection = nullptr;

void reportLossOnce()
{
    if (const auto *callback = armedCallback.exchange(nullptr); callback && *callback)
        (*callback)(SessionEndWatch::Reason::X11ConnectionLost);
}

int onDisplayLost(Display *display)
{
    reportLossOnce();
    // Qt looks at its connection before it handles a batch of events and has Xlib flush after it, so a loss during
    // the batch reaches Xlib first. Ending as Qt would keeps the end the same whichever of the two sees it.
    if (display == qtDisplay || !previousHandler)
        std::exit(lostExitStatus);
    return previousHandler(display);
}

/// Qt reads its own connection past Xlib, is usually the first to find it broken, and then simply calls exit().
void onExit()
{
    if (qtConnection && xcb_connection_has_error(qtConnection))
        reportLossOnce();
}

const QNativeInterface::QX11Application *x11OfQt()
{
    const auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

} // namespace

SessionEndWatch::SessionEndWatch(Callback callback)
    : m_callback(std::move(callback))
{
    Q_ASSERT(!armedCallback);
    armedCallback = &m_callback;
    if (const auto *x11 = x11OfQt()) {
        qtDisplay = x11->display();
        qtConnection = x11->connection();
    }
    previousHandler = XSetIOErrorHandler(onDisplayLost);
    [[maybe_unused]] static const int exitHookRegistered = std::atexit(onExit);
    qInfo("Session-end watch armed.");
}

SessionEndWatch::~SessionEndWatch()
{
    XSetIOErrorHandler(std::exchange(previousHandler, nullptr));
    qtConnection = nullptr;
    qtDisplay = nullptr;
    armedCallback = nullptr;
}
