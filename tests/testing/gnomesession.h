#pragma once

#include "testing/waylandsession.h"

#include <QDBusVirtualObject>
#include <QSize>

/// A GNOME session of the test's own: GNOME Shell nested in a window of the test desktop, with Xwayland, the tray of
/// its AppIndicator extension in the top bar, and the IBus that the shell starts, reading its settings from the
/// present home. The overview stays shut at start, so that a new window has the keyboard, and windows appear without
/// animation.
///
/// The shell needs a system bus, and gets one of the session's own. With no user manager, the session's programs are
/// what the shell starts and what this starts: a new login is the shell started again with the variables that a
/// login reads, and Fcitx5 started as its autostart entry would be. Programs that must be that Fcitx5's peers run as
/// this process's user, so the test runs as the shell's, not as root.
class GnomeSession : public WaylandSession, private QDBusVirtualObject
{
public:
    /// Why GNOME Shell cannot run nested here; empty if it can.
    static QString unavailableReason();

    /// Of a test desktop that has room for the shell's window, whose screen is 1280 by 800.
    static constexpr QSize desktopSize{1600, 1000};

    /// Returns once the shell takes clients and its tray shows items.
    GnomeSession();
    ~GnomeSession() override;

    /// As a new login does: the shell ends, and starts again with the variables of ~/.config/environment.d/ and of
    /// im-config set, which programs started from here then have too, and Fcitx5 starts if the user's autostart
    /// folder has its entry.
    void logInAgain();
    /// The id of the IBus daemon that runs in the session, or 0.
    qint64 ibusDaemon() const;
    /// Ends the Fcitx5 that the login started, as a signal to end does.
    void endFcitx5() { m_fcitx5.reset(); }

private:
    Q_DISABLE_COPY_MOVE(GnomeSession)

    QString introspect(const QString & /*path*/) const override { return {}; }
    /// As the session manager, which the shell tells where its displays are, and as the display manager, with which
    /// it registers once it has started.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

    /// Whether the IBus daemon of the session has written where its clients find it.
    bool ibusIsUp() const;
    /// Those that run with the session's runtime folder, as what the shell starts does.
    QList<qint64> sessionProcesses() const;
    void startShell(const QList<std::pair<QByteArray, QString>> &variables);
    void stopShell();

    std::optional<ChildProcess> m_systemBus;
    std::optional<ScopedEnvironment> m_loginEnvironment;
    std::optional<ScopedEnvironment> m_authority;
    std::optional<ChildProcess> m_fcitx5;
    QMap<QString, QString> m_shellVariables;
    bool m_started = false; ///< What the shell has told the session manager since it started.
};
