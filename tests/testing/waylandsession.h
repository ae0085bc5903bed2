#pragma once

#include "testing/childprocess.h"
#include "testing/environment.h"
#include "testing/nestedscreen.h"
#include "testing/xclient.h"

#include <QTemporaryDir>

#include <optional>

/// A Wayland compositor of the test's own in a window of the test desktop's X server, with Xwayland.
///
/// Compositors refuse to run as root: then it runs as "nobody", and otherwise as this process's user. While it runs,
/// the environment names it for programs started from here: WAYLAND_DISPLAY, DISPLAY for its Xwayland, which lets
/// every local client in, and its runtime folder, which the session's programs share. Keys typed on the test desktop's
/// keyboard reach the Wayland window that has the focus.
class WaylandSession : public NestedScreen
{
public:
    ~WaylandSession() override;

    qint64 processAt(QPoint position) const override;
    void click(QPoint position) const override;
    QPoint onDesktop(QPoint position) const override;
    /// Returns once the compositor has handled what its clients had sent it before.
    void roundTrip() const;

protected:
    /// \a name tells the session's folder apart.
    explicit WaylandSession(const char *name);

    QString filePath(const QString &name) const { return m_folder.filePath(name); }
    QString runtimeFolder() const { return filePath("run"); }
    /// A shell command for the compositor to run once it takes clients: it opens Xwayland and says so.
    QString readyCommand() const;

    /// Starts the compositor with these variables set, and returns once its readyCommand() has run.
    void start(const QString &program, const QStringList &arguments,
               const QList<std::pair<const char *, QString>> &variables);
    /// Ends the compositor, and waits for the end.
    void stop();

    /// Whether the session has a tray that shows items, whose watcher is on the session bus.
    static bool hasTray();

private:
    Q_DISABLE_COPY_MOVE(WaylandSession)

    QTemporaryDir m_folder;
    std::optional<ChildProcess> m_process;
    std::optional<ScopedEnvironment> m_environment;
    XClient &xwayland() const;

    mutable std::optional<XClient> m_xwayland;
    mutable QPoint m_origin{-1, -1}; ///< Of the compositor's window on the test desktop, once asked for.
};
