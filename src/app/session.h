#pragma once

#include "app/activationprotocol.h"
#include "input/x11/sessionendwatch.h"

#include <QObject>

class ActivationChannel;
class AppCoordinator;
class MainWindow;

/// One run of the program, from taking the single-instance lock to the last line of the log.
class Session : public QObject
{
public:
    /// Needs the application object.
    Session();

    /// Gives the exit code. After a termination signal it ends the process itself.
    int run();

private:
    int passRequestOn(const QString &serverName) const;
    int runAsOnlyCopy(ActivationChannel &channel);
    bool openManualOnly() const;
    /// False if the user has declined.
    bool obtainConsent();
    int runCoordinator(ActivationChannel &channel);
    void serveExplicitRequest(MainWindow &mainWindow) const;
    int runEventLoop(AppCoordinator &coordinator) const;

    void handleSessionEnd(SessionEndWatch::Reason reason);
    void requestQuit();

    const ActivationProtocol::Action m_action;
    const bool m_explicitRequest;
    QString m_acceptedEulaVersion; ///< If it was accepted in this start.
    bool m_quitRequested = false;
    bool m_terminatedBySignal = false;
};
