#pragma once

#include "fcitx5/protocol/framecutter.h"
#include "fcitx5/protocol/message.h"

#include <QObject>
#include <QSocketNotifier>

#include <memory>
#include <optional>
#include <vector>

/// Stands in for the program at the bridge socket, so that the addon can be tested without it: listens, accepts one
/// connection at a time, keeps every message it receives and sends what a test gives it.
class BridgePeer
{
public:
    using Message = tolvane_bridge::Message;

    /// Listens at the bridge socket path of the current runtime folder.
    BridgePeer();
    ~BridgePeer();

    bool isConnected() const { return m_client >= 0; }
    /// Connections accepted so far.
    int connections() const { return m_connections; }
    /// The messages of the current (or last) connection, in order.
    const std::vector<Message> &received() const { return m_received; }
    QStringList receivedTypes() const;
    /// Received frames that the frame cutter refused; the connection was dropped for each.
    int brokenFrames() const { return m_brokenFrames; }

    /// Waits for the next message of the type, after the last one that a wait returned. None at the deadline.
    std::optional<Message> next(const char *type);
    /// The texts of the KEY messages of this connection.
    QStringList keyTexts() const;
    /// Waits for a connection whose HELLO came.
    void waitForHello();

    void send(const Message &message);
    void sendBytes(const QByteArray &bytes);
    /// Sends a request with a fresh req and waits for its reply.
    Message request(Message message, const char *replyType);
    /// Stops listening for the client's bytes, as a program that is stuck would.
    void stopReading();
    void dropClient();
    /// Ends listening, and removes the socket file.
    void stopListening();

private:
    Q_DISABLE_COPY_MOVE(BridgePeer)

    void acceptClient();
    void readClient();

    QString m_path;
    int m_listener = -1;
    int m_client = -1;
    std::unique_ptr<QSocketNotifier> m_acceptNotifier;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    tolvane_bridge::FrameCutter m_cutter;
    std::vector<Message> m_received;
    std::size_t m_nextIndex = 0;
    int m_connections = 0;
    int m_brokenFrames = 0;
    std::uint32_t m_lastRequest = 0;
};

/// Its text, for comparisons in tests.
QString valueOf(const tolvane_bridge::Message &message, const char *key);
