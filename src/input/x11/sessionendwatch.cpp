#include "input/x11/sessionendwatch.h"

#include <QDebug>

#include <cstdlib>

#include <X11/Xlib.h>

namespace {

const SessionEndWatch::Callback *armedCallback = nullptr;
XIOErrorHandler previousHandler = nullptr;

int onDisplayLost(Display *display)
{
    if (armedCallback && *armedCallback)
        (*armedCallback)(SessionEndWatch::Reason::X11ConnectionLost);
    if (previousHandler)
        return previousHandler(display);
    std::exit(1);
}

} // namespace

SessionEndWatch::SessionEndWatch(Callback callback)
    : m_callback(std::move(callback))
{
    Q_ASSERT(!armedCallback);
    armedCallback = &m_callback;
    previousHandler = XSetIOErrorHandler(onDisplayLost);
    qInfo("Session-end watch armed.");
}

SessionEndWatch::~SessionEndWatch()
{
    XSetIOErrorHandler(std::exchange(previousHandler, nullptr));
    armedCallback = nullptr;
}
