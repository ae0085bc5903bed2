#pragma once

#include <QtGlobal>

#include <functional>

/// While it exists, tells its owner that the connection to the X server is gone. One at a time.
///
/// Neither Xlib nor Qt can go on after that: the process ends as soon as the callback returns. The loss of Qt's own
/// connection ends it with status 1, whether Qt or Xlib finds the loss first; that of another display goes on to the
/// I/O error handler that was in force before, or ends it with status 1 if there was none. Whichever way the loss is
/// found, the callback runs once. It may run as an exit hook, so create the watch after the application object and
/// after the session log has started.
class SessionEndWatch
{
public:
    enum class Reason { SignOut, ClosedForUpdate, X11ConnectionLost };
    using Callback = std::function<void(Reason)>;

    explicit SessionEndWatch(Callback callback);
    ~SessionEndWatch();

private:
    Q_DISABLE_COPY_MOVE(SessionEndWatch)

    Callback m_callback;
};
