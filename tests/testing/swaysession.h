#pragma once

#include "testing/waylandsession.h"

/// A Wayland session of the test's own: sway, with Xwayland, and a panel with a tray.
class SwaySession : public WaylandSession
{
public:
    /// Returns once sway and its Xwayland take clients, and the panel shows a tray.
    SwaySession();
    ~SwaySession() override;

private:
    Q_DISABLE_COPY_MOVE(SwaySession)

    std::optional<ChildProcess> m_panel;
};
