#pragma once

#include "testing/childprocess.h"
#include "testing/environment.h"

#include <QSize>

/// A real X server of the test's own, on a free display that DISPLAY names meanwhile.
class XServer
{
public:
    /// Returns once the server accepts clients.
    explicit XServer(QSize screenSize = {1280, 800});

    /// Ends the server under its clients' feet.
    void kill();

private:
    ChildProcess m_process;
    ScopedEnvironment m_environment;
};
