#pragma once

#include "fcitx5/protocol/framecutter.h"
#include "fcitx5/protocol/message.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <initializer_list>
#include <utility>

/// What the addon does on its end of the bridge socket, in the test's own thread: every wait runs the event loop, so
/// that the bridge under test gets to answer.
class AddonClient
{
public:
    using Fields = std::initializer_list<std::pair<const char *, std::string>>;

    AddonClient() = default;
    /// Connects at once; fails the test program if that cannot be done.
    explicit AddonClient(const QString &path);
    ~AddonClient();

    bool connectTo(const QString &path);
    void close();

    void sendRaw(const QByteArray &bytes);
    void send(const char *type, Fields fields = {});
    /// The field's text, as the addon answers a GET_SURROUNDING.
    void answerSurrounding(const tolvane_bridge::Message &request, const char *text, const char *cursor,
                           const char *anchor);
    /// HELLO as the addon says it, then waits for the program's MUTE and HOTKEYS, which it gives.
    std::pair<tolvane_bridge::Message, tolvane_bridge::Message> sayHello();

    /// The next message from the program; an empty type if none comes or the connection ends.
    tolvane_bridge::Message next();
    /// Whether the program sends anything within a short while; what it sent stays to be read.
    bool receivesWithin(int milliseconds);
    /// Waits for the program to end the connection; false if it does not.
    bool waitForClose();
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

private:
    Q_DISABLE_COPY_MOVE(AddonClient)

    /// Takes what the socket has; false at its end.
    bool receive();

    int m_fd = -1;
    bool m_ended = false;
    tolvane_bridge::FrameCutter m_cutter;
    std::deque<tolvane_bridge::Message> m_received;
};

/// The id of a request of the program's, to answer it with.
std::string req(const tolvane_bridge::Message &request);

/// A frame with the given payload, whatever it holds.
QByteArray rawFrame(const QByteArray &payload);
/// A frame whose announced length is \a length, with no payload after it.
QByteArray lengthOnly(quint32 length);
