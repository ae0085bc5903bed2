#pragma once

#include "testing/childprocess.h"
#include "testing/environment.h"

#include <QTemporaryDir>

#include <optional>

/// A Wayland session of the test's own: sway inside the test desktop's X server, with Xwayland, and a panel with a
/// tray.
///
/// Sway refuses to run as root, so it runs as "nobody"; the test's own processes may still use it. Meanwhile the
/// environment names it for programs started from here: WAYLAND_DISPLAY, and DISPLAY for its Xwayland. Keys typed on
/// the test desktop's keyboard reach the Wayland window that has the focus.
class SwaySession
{
public:
    /// Returns once sway and its Xwayland take clients.
    SwaySession();
    ~SwaySession();

private:
    Q_DISABLE_COPY_MOVE(SwaySession)

    QTemporaryDir m_folder;
    std::optional<ChildProcess> m_process;
    ScopedEnvironment m_environment;
    std::optional<ChildProcess> m_panel;
};
