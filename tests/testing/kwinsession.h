#pragma once

#include "testing/waylandsession.h"

/// A Plasma session of the test's own: KWin, with Xwayland and a tray along the top of its screen (the bottom of its
/// window may be off the test desktop's screen), reading its settings from the present home.
///
/// KWin starts the input method that its settings name, as its own user: programs that must be that input method's
/// peers run as this process's user, so the test runs as KWin's, not as root.
class KWinSession : public WaylandSession
{
public:
    /// Why KWin cannot run here; empty if it can.
    static QString unavailableReason();

    /// Returns once KWin and its Xwayland take clients. Its screen locker is off: it locks after some minutes, and
    /// nothing could unlock it.
    ///
    /// The variables stand for the system's settings at every login, such as XKB_DEFAULT_LAYOUT for its keyboard
    /// layouts, which KWin takes where kxkbrc names none.
    explicit KWinSession(const QList<std::pair<const char *, QString>> &systemVariables = {});
    ~KWinSession() override;

    /// As a new login does: KWin ends, and starts again with the variables of ~/.config/environment.d/ set.
    void logInAgain();

private:
    Q_DISABLE_COPY_MOVE(KWinSession)

    void startKWin(const QList<std::pair<const char *, QString>> &variables);

    QList<std::pair<const char *, QString>> m_systemVariables;
    std::optional<ChildProcess> m_tray;
};
