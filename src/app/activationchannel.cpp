#include "app/activationchannel.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

namespace {

constexpr int mostPendingConnections = 8;
constexpr int readDelayMs = 250;

constexpr int connectAttempts = 10;
constexpr int connectTimeoutMs = 100;
constexpr int retryDelayMs = 50;
constexpr int writeTimeoutMs = 500;

} // namespace

ActivationChannel::ActivationChannel(const QString &serverName, const QString &identity, QObject *parent)
    : QObject(parent)
    , m_serverName(serverName)
    , m_ownIdentity(QFileInfo(identity).canonicalFilePath())
{
    m_clock.start();
}

bool ActivationChannel::listen()
{
    if (m_server)
        return m_server->isListening();

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(mostPendingConnections);
    connect(m_server, &QLocalServer::newConnection, this, &ActivationChannel::acceptConnections);
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
}

void ActivationChannel::acceptConnections()
{
    while (QLocalSocket *socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        auto *deadline = new QTimer(socket);
        const auto readOnce = [this, socket, deadline] {
            deadline->stop();
            socket->disconnect(this);
            const QByteArray message = socket->readAll();
            socket->disconnectFromServer();
            socket->deleteLater();
            handleMessage(message);
        };
        // Enough to tell that a message is too long.
        socket->setReadBufferSize(2 * ActivationProtocol::longestPayload);
        connect(socket, &QLocalSocket::disconnected, this, readOnce);
        connect(deadline, &QTimer::timeout, this, readOnce);
        deadline->start(readDelayMs);
    }
}

bool ActivationChannel::send(const QString &serverName, const QByteArray &message)
{
    // The other copy may have the lock and not be listening yet.
    QLocalSocket socket;
    for (int attempt = 1;; ++attempt) {
        socket.abort();
        socket.connectToServer(serverName);
        if (socket.waitForConnected(connectTimeoutMs))
            break;
        if (attempt == connectAttempts)
            return false;
        QThread::msleep(retryDelayMs);
    }
    socket.write(message);
    socket.waitForBytesWritten(writeTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

void ActivationChannel::handleMessage(const QByteArray &message)
{
    const qint64 now = m_clock.elapsed();
    if (!ActivationProtocol::outsideCoalescingWindow(now, m_lastAcceptedMs)) {
        qInfo("Activation request coalesced with the previous one.");
        return;
    }
    m_lastAcceptedMs = now;

    const QString sender = QFileInfo(ActivationProtocol::identityOf(message)).canonicalFilePath();
    Q_EMIT requested(ActivationProtocol::isOtherCopy(sender, m_ownIdentity), ActivationProtocol::actionOf(message));
}
