#pragma once

#include "input/x11/x11types.h"

#include <QtGlobal>

/// While it exists, an X error, such as that of a window that has just vanished, is noted and does no harm.
///
/// An error arrives only with a round trip to the server. It counts for the enclosing traps as well. GUI thread only.
class X11ErrorTrap
{
public:
    X11ErrorTrap();
    ~X11ErrorTrap();

    bool failed() const;
    /// Makes the round trip first.
    bool failedAfterSync(Display *display) const;

private:
    Q_DISABLE_COPY_MOVE(X11ErrorTrap)

    using Handler = void (*)();

    Handler m_previousHandler;
    quint64 m_errorsBefore;
};
