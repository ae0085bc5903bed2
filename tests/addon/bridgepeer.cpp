#include "bridgepeer.h"

#include "fcitx5/protocol/codec.h"
#include "fcitx5/protocol/socketpath.h"
#include "testing/waiting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tolvane_bridge;

namespace {

void require(bool succeeded, const char *what)
{
    if (!succeeded)
        qFatal("%s failed: %s", what, qPrintable(qt_error_string()));
}

} // namespace

QString valueOf(const Message &message, const char *key)
{
    return QString::fromStdString(message.get(key));
}

BridgePeer::BridgePeer()
    : m_path(QString::fromStdString(defaultSocketPath()))
{
    require(!m_path.isEmpty(), "Finding the runtime folder");
    const QByteArray folder = QFile::encodeName(QFileInfo(m_path).path());
    require(::mkdir(folder, 0700) == 0 || errno == EEXIST, "mkdir");
    ::unlink(QFile::encodeName(m_path));

    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    require(m_listener >= 0, "socket");
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(m_path);
    qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
    require(::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0, "bind");
    require(::listen(m_listener, 4) == 0, "listen");
    m_acceptNotifier = std::make_unique<QSocketNotifier>(m_listener, QSocketNotifier::Read);
    QObject::connect(m_acceptNotifier.get(), &QSocketNotifier::activated, [this] { acceptClient(); });
}

BridgePeer::~BridgePeer()
{
    stopListening();
}

void BridgePeer::stopListening()
{
    dropClient();
    if (m_listener < 0)
        return;
    m_acceptNotifier.reset();
    ::close(m_listener);
    m_listener = -1;
    ::unlink(QFile::encodeName(m_path));
}

void BridgePeer::acceptClient()
{
    const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0)
        return;
    dropClient();
    m_client = client;
    ++m_connections;
    m_cutter.reset();
    m_received.clear();
    m_nextIndex = 0;
    m_readNotifier = std::make_unique<QSocketNotifier>(m_client, QSocketNotifier::Read);
    QObject::connect(m_readNotifier.get(), &QSocketNotifier::activated, [this] { readClient(); });
}

void BridgePeer::readClient()
{
    char chunk[4096];
    const ssize_t received = ::recv(m_client, chunk, sizeof(chunk), 0);
    if (received <= 0) {
        if (received == 0 || (errno != EAGAIN && errno != EINTR))
            dropClient();
        return;
    }
    m_cutter.append(chunk, std::size_t(received));
    Message message;
    FrameCutter::Result result;
    while ((result = m_cutter.next(&message)) == FrameCutter::Result::Message) {
        m_received.push_back(message);
    }
    if (result == FrameCutter::Result::Broken) {
        ++m_brokenFrames;
        dropClient();
    }
}

void BridgePeer::stopReading()
{
    m_readNotifier.reset();
}

void BridgePeer::dropClient()
{
    if (m_client < 0)
        return;
    m_readNotifier.reset();
    ::close(m_client);
    m_client = -1;
}

QStringList BridgePeer::receivedTypes() const
{
    QStringList types;
    for (const Message &message : m_received)
        types.append(QString::fromStdString(message.type));
    return types;
}

QStringList BridgePeer::keyTexts() const
{
    QStringList texts;
    for (const Message &message : m_received) {
        if (message.type == kKey)
            texts.append(valueOf(message, "text"));
    }
    return texts;
}

std::optional<BridgePeer::Message> BridgePeer::next(const char *type)
{
    std::optional<Message> found;
    const bool arrived = eventually([&] {
        for (std::size_t i = m_nextIndex; i < m_received.size(); ++i) {
            if (m_received[i].type == type) {
                found = m_received[i];
                m_nextIndex = i + 1;
                return true;
            }
        }
        return false;
    });
    return arrived ? found : std::nullopt;
}

void BridgePeer::waitForHello()
{
    waitUntil("the addon says HELLO", [this] { return isConnected() && !m_received.empty(); });
    if (m_received.front().type != kHello)
        qFatal("The addon began with %s", m_received.front().type.c_str());
}

void BridgePeer::send(const Message &message)
{
    const std::string frame = encode(message);
    require(!frame.empty(), "Encoding a message");
    sendBytes(QByteArray::fromStdString(frame));
}

void BridgePeer::sendBytes(const QByteArray &bytes)
{
    require(m_client >= 0, "Sending without a connection");
    // The addon reads at once, and a test sends little: the socket's buffer takes it all.
    require(::send(m_client, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size(), "send");
}

BridgePeer::Message BridgePeer::request(Message message, const char *replyType)
{
    m_lastRequest = nextRequestId(m_lastRequest);
    const std::string id = std::to_string(m_lastRequest);
    message.set("req", id);
    send(message);
    std::optional<Message> reply;
    waitUntil("the addon replies", [&] {
        for (std::size_t i = m_nextIndex; i < m_received.size(); ++i) {
            if (m_received[i].type == replyType && m_received[i].get("req") == id) {
                reply = m_received[i];
                m_nextIndex = i + 1;
                return true;
            }
        }
        return false;
    });
    return *reply;
}
