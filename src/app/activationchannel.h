#pragma once

#include "app/activationprotocol.h"

#include <QElapsedTimer>
#include <QObject>

class QLocalServer;

/// The socket on which the running copy hears from later ones of the same user.
class ActivationChannel : public QObject
{
    Q_OBJECT

public:
    ActivationChannel(const QString &serverName, const QString &identity, QObject *parent = nullptr);

    /// Only for the holder of the single-instance lock, since it takes the name from whoever had it. Tries once.
    bool listen();
    void acceptConnections();

    /// Blocks for up to two seconds. True if the message was handed to a connection.
    static bool send(const QString &serverName, const QByteArray &message);

Q_SIGNALS:
    /// \a otherCopy: the request came from a program at another path.
    void requested(bool otherCopy, ActivationProtocol::Action action);

private:
    void handleMessage(const QByteArray &message);

    const QString m_serverName;
    const QString m_ownIdentity;
    QLocalServer *m_server = nullptr;
    QElapsedTimer m_clock;
    qint64 m_lastAcceptedMs = -1;
};
