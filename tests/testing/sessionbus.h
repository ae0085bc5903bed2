#pragma once

#include "testing/childprocess.h"
#include "testing/environment.h"

/// Writes the configuration of a bus of this type ("session" or "system") that listens at the socket and lets every
/// client do anything.
void writeBusConfiguration(const QString &path, const QString &type, const QString &socket);

/// A session bus of the test's own, which DBUS_SESSION_BUS_ADDRESS names meanwhile. It starts no services.
class SessionBus
{
public:
    /// Returns once the bus accepts clients.
    SessionBus();

private:
    QTemporaryDir m_directory;
    ChildProcess m_process;
    ScopedEnvironment m_environment;
};
