#include "input/x11/sessionendwatch.h"

#include <QDebug>
#include <QGuiApplication>

#include <cstdlib>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace {

const SessionEndWatch::Callback *armedCallback = nullptr;
XIOErrorHandler previousHandler = nullptr;
xcb_connection_t *qtConnection = nullptr;

void reportLossOnce()
{
    if (const auto *callback = std::exchange(armedCallback, nullptr); callback && *callback)
        (*callback)(SessionEndWatch::Reason::X11ConnectionLost);
}

int onDisplayLost(Display *display)
{
    reportLossOnce();
    if (previousHandler)
        return previousHandler(display);
    std::exit(1);
}

/// Qt reads its own connection past Xlib, is usually the first to find it broken, and then simply calls exit().
void onExit()
{
    if (qtConnection && xcb_connection_has_error(qtConnection))
        reportLossOnce();
}

xcb_connection_t *connectionOfQt()
{
    const auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    const auto *x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

SessionEndWatch::SessionEndWatch(Callback callback)
    : m_callback(std::move(callback))
{
    Q_ASSERT(!armedCallback);
    armedCallback = &m_callback;
    qtConnection = connectionOfQt();
    previousHandler = XSetIOErrorHandler(onDisplayLost);
    [[maybe_unused]] static const int exitHookRegistered = std::atexit(onExit);
    qInfo("Session-end watch armed.");
}

SessionEndWatch::~SessionEndWatch()
{
    XSetIOErrorHandler(std::exchange(previousHandler, nullptr));
    qtConnection = nullptr;
    armedCallback = nullptr;
}
