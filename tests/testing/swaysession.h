#pragma once

#include "testing/waylandsession.h"

/// A Wayland session of the test's own: sway, with Xwayland.
class SwaySession : public WaylandSession
{
public:
    /// Returns once sway and its Xwayland take clients.
    SwaySession();
    ~SwaySession() override;

private:
    Q_DISABLE_COPY_MOVE(SwaySession)
};
